// Meter frame files on disk: the PNG reader's limits, and damaged, oversized or missing files.
#include "EditorTestSupport.h"
#include "ui/meter/FrameFileReader.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace ambrel;

using Window = TallowAudioProcessorEditor::DiskFrameWindow;

namespace
{
//==============================================================================
/** Builds PNG files chunk by chunk, so that tests can make exactly the damage they need. */
class PngBuilder
{
public:
    PngBuilder() { bytes.append ("\x89PNG\r\n\x1a\n", 8); }

    // The 13 data bytes of IHDR are not checked against each other or against the rows that
    // follow; the oversized and incomplete cases depend on that. Colour type 6 is RGBA and 0 is
    // greyscale, so at depth 8 a pixel takes four bytes or one.
    PngBuilder& header (juce::uint32 width, juce::uint32 height, juce::uint8 bitDepth, juce::uint8 colourType, bool interlaced = false)
    {
        juce::MemoryOutputStream data;
        data.writeIntBigEndian ((int) width);
        data.writeIntBigEndian ((int) height);
        data.writeByte ((char) bitDepth);
        data.writeByte ((char) colourType);
        data.writeByte (0);                  // deflate
        data.writeByte (0);                  // adaptive filtering
        data.writeByte (interlaced ? 1 : 0); // Adam7 or none
        return chunk ("IHDR", data.getMemoryBlock());
    }

    /** An image's pixels as straight 8-bit RGBA scanlines (filter type 0), compressed; in
        the order of Adam7's seven passes when interlaced. */
    PngBuilder& rgbaRows (const juce::Image& image, bool interlaced)
    {
        struct Pass
        {
            int x0, y0, dx, dy;
        };

        // Adam7 spreads an 8 x 8 tile over seven passes, from one pixel in the first to 32 in the
        // last. The plain list is a single pass with steps of 1, so the same loops serve both
        // layouts.
        const auto passes = interlaced ? std::vector<Pass> { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 }, { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } }
                                       : std::vector<Pass> { { 0, 0, 1, 1 } };

        juce::MemoryOutputStream compressed;
        {
            // The inner block matters: destroying the compressor flushes the last of its output,
            // so the data is complete only once the block has ended. With its default window
            // setting the stream has the zlib format that IDAT requires.
            juce::GZIPCompressorOutputStream zlib (compressed, 9);

            for (const auto& pass : passes)
            {
                // A pass without columns has no scanlines in the file, not even filter bytes. In a
                // 3 x 11 image the second pass starts at column 4; without this check its rows 0
                // and 8 would add two stray bytes and shift the passes after it.
                if (pass.x0 >= image.getWidth())
                    continue;

                for (int y = pass.y0; y < image.getHeight(); y += pass.dy)
                {
                    zlib.writeByte (0);

                    for (int x = pass.x0; x < image.getWidth(); x += pass.dx)
                    {
                        // getPixelAt undoes the premultiplication of an ARGB image, which suits
                        // PNG, whose colour values are stored straight.
                        const auto colour = image.getPixelAt (x, y);
                        const char rgba[] = { (char) colour.getRed(), (char) colour.getGreen(), (char) colour.getBlue(), (char) colour.getAlpha() };
                        zlib.write (rgba, 4);
                    }
                }
            }
        }
        return chunk ("IDAT", compressed.getMemoryBlock());
    }

    /** `rows` scanlines of rowBytes zero bytes each (filter type 0), compressed. */
    PngBuilder& zeroRows (juce::int64 rows, size_t rowBytes)
    {
        juce::MemoryOutputStream compressed;
        {
            juce::GZIPCompressorOutputStream zlib (compressed, 9);
            // One byte more than the pixels, zeroed like the rest, so that the row opens with
            // filter type 0. The one buffer is written repeatedly: 20000 rows of 2501 bytes make
            // about 50 MB of input, while the compressed result stays small.
            juce::HeapBlock<char> row (rowBytes + 1, true);

            for (juce::int64 y = 0; y < rows; ++y)
                zlib.write (row.get(), rowBytes + 1);
        }
        return chunk ("IDAT", compressed.getMemoryBlock());
    }

    PngBuilder& end() { return chunk ("IEND", {}); }

    // Appends data length, type, data and CRC. The length counts the data alone; the CRC covers
    // type and data but not the length. Damage in the built files thus lies in what the chunks
    // declare or lack, not in their framing.
    PngBuilder& chunk (const char* type, const juce::MemoryBlock& data)
    {
        // With true the stream adds to what bytes already holds instead of replacing it. It may
        // grow the block beyond the written data and trims it when destroyed, so bytes has its
        // proper size once this method has returned.
        juce::MemoryOutputStream out (bytes, true);
        out.writeIntBigEndian ((int) data.getSize());
        out.write (type, 4);
        out.write (data.getData(), data.getSize());

        auto crc = crc32 (0, reinterpret_cast<const Bytef*> (type), 4);
        // zlib answers a null buffer with its initial value, whatever crc was.
        if (! data.isEmpty())
            crc = crc32 (crc, static_cast<const Bytef*> (data.getData()), (uInt) data.getSize());
        out.writeIntBigEndian ((int) crc);
        return *this;
    }

    juce::MemoryBlock bytes;
};

/** A frame with detail everywhere, so that its compressed data is long. */
juce::Image noisyFrame (int width, int height, bool withAlpha)
{
    juce::Image image (withAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
    // A fixed seed gives the same picture for the same arguments, so a failure can be repeated and
    // the plain and interlaced cases hold the same pixels.
    juce::Random random (42);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256), (juce::uint8) (withAlpha ? random.nextInt (256) : 255)));

    return image;
}

juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    return out.getMemoryBlock();
}

// Takes the block by value, so the caller's copy keeps its length. The smaller size is used
// because setSize could otherwise lengthen a short block with bytes that were never in the file.
juce::MemoryBlock firstBytes (juce::MemoryBlock block, size_t count)
{
    block.setSize (juce::jmin (count, block.getSize()));
    return block;
}

void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << file.getFullPathName();
}

//==============================================================================
struct FrameFileCase
{
    // Also becomes the test's name once punctuation is dropped, so two cases must differ in their
    // letters or digits.
    const char* what;
    std::function<void (const juce::File& frame)> make;
    bool readable;
};

std::vector<FrameFileCase> frameFileCases()
{
    // Row lengths follow from the header: 64 RGBA pixels take 64 * 4 bytes, and 20000 one-bit
    // pixels take 20000 / 8 = 2500. The width limit is tried from both sides, 4096 and 4097. 2048
    // x 2048 is within that width and must still be refused for its 4,194,304 pixels.
    return {
        // Damaged PNGs crashed the host inside JUCE's loader on Debian's libpng.
        { "first 2,730 bytes of a frame", [] (auto& f)
          { writeBytes (f, firstBytes (pngOf (noisyFrame (120, 90, true)), 2730)); },
          false },
        { "image data for half the rows", [] (auto& f)
          { writeBytes (f, PngBuilder().header (64, 64, 8, 6).zeroRows (32, 64 * 4).end().bytes); },
          false },
        { "no image data at all", [] (auto& f)
          { writeBytes (f, PngBuilder().header (64, 64, 8, 6).end().bytes); },
          false },
        { "only the signature", [] (auto& f)
          { writeBytes (f, PngBuilder().bytes); },
          false },
        // Giant images took seconds and gigabytes, or wrote through a null pointer.
        { "20000 x 20000 in a small file", [] (auto& f)
          { writeBytes (f, PngBuilder().header (20000, 20000, 1, 0).zeroRows (20000, 2500).end().bytes); },
          false },
        { "header declaring 100000 x 100000", [] (auto& f)
          { writeBytes (f, PngBuilder().header (100000, 100000, 8, 6).zeroRows (1, 16).end().bytes); },
          false },
        { "4097 pixels wide", [] (auto& f)
          { writeBytes (f, PngBuilder().header (4097, 1, 8, 6).zeroRows (1, 4097 * 4).end().bytes); },
          false },
        { "4096 pixels wide", [] (auto& f)
          { writeBytes (f, PngBuilder().header (4096, 2, 8, 6).zeroRows (2, 4096 * 4).end().bytes); },
          true },
        // A set of 2048 x 2048 frames took gigabytes, and a 4096 x 4096 frame seconds to
        // decode on the message thread: no frame may have more pixels than the largest meter.
        { "2048 x 2048", [] (auto& f)
          { writeBytes (f, PngBuilder().header (2048, 2048, 8, 0).zeroRows (2048, 2048).end().bytes); },
          false },
        { "the largest meter and a row more", [] (auto& f)
          {
              using namespace ambrel::ui::MeterFrameBounds;
              // One row over the bound, with complete data at one greyscale byte per pixel, so the
              // size is the sole reason to refuse it. The next case drops that row and must be
              // read.
              writeBytes (f, PngBuilder().header (largestMeterWidth, largestMeterHeight + 1, 8, 0).zeroRows (largestMeterHeight + 1, largestMeterWidth).end().bytes); },
          false },
        { "the largest meter", [] (auto& f)
          {
              using namespace ambrel::ui::MeterFrameBounds;
              writeBytes (f, PngBuilder().header (largestMeterWidth, largestMeterHeight, 8, 0).zeroRows (largestMeterHeight, largestMeterWidth).end().bytes); },
          true },
        // A FIFO blocked the message thread for ever in open().
        { "FIFO", [] (auto& f)
          { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0644), 0); },
          false },
        { "link to a device", [] (auto& f)
          { ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (f, true)); },
          false },
        // These were already refused, and still are.
        { "missing", [] (auto&) {}, false },
        { "zero bytes", [] (auto& f)
          { ASSERT_TRUE (f.create()); },
          false },
        { "folder", [] (auto& f)
          { ASSERT_TRUE (f.createDirectory()); },
          false },
        { "symbolic link loop", [] (auto& f)
          { ASSERT_TRUE (f.createSymbolicLink (f, true)); },
          false },
        { "not a picture", [] (auto& f)
          { ASSERT_TRUE (f.replaceWithText ("not a picture")); },
          false },
        { "a good frame", [] (auto& f)
          { writeBytes (f, pngOf (noisyFrame (120, 90, true))); },
          true },
    };
}

class FrameFiles : public ::testing::TestWithParam<FrameFileCase>
{
protected:
    test::TemporaryFolder temp;
};

TEST_P (FrameFiles, ThroughTheDiskFrameWindow)
{
    const auto& c = GetParam();
    c.make (test::frameFile (temp.folder, 0));

    Window window;
    window.setFolder (temp.folder, 201);

    const auto frame = window.loadScaled (0, 40, 30);
    EXPECT_EQ (frame.isValid(), c.readable);

    // The second route to the same frame: updateWindow first, then getFrame with the same index
    // and size. It must accept and refuse the same files as loadScaled.
    window.updateWindow (0, 40, 30);
    EXPECT_EQ (window.getFrame (0, 40, 30).isValid(), c.readable);
}

INSTANTIATE_TEST_SUITE_P (Editor, FrameFiles, ::testing::ValuesIn (frameFileCases()), [] (const auto& caseInfo)
                          {
                              // GoogleTest names may hold letters, digits and underscores. The
                              // case "first 2,730 bytes of a frame" loses its comma here and
                              // becomes first_2730_bytes_of_a_frame on the next line.
                              auto name = juce::String (caseInfo.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
                              return juce::StringArray::fromTokens (name, " ", "").joinIntoString ("_").toStdString(); });

TEST (FrameFileReader, AnUnreadableFileGivesANullImage)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";

    test::TemporaryFolder temp;
    const auto file = test::frameFile (temp.folder, 0);
    writeBytes (file, pngOf (noisyFrame (20, 10, true)));
    ::chmod (file.getFullPathName().toRawUTF8(), 0);

    EXPECT_FALSE (ambrel::ui::FrameFileReader::read (file).isValid());
}

//==============================================================================
struct PixelCase
{
    const char* what;
    juce::MemoryBlock png;
};

/** A PNG of the image written by the builder, plain or interlaced (JUCE's writer cannot
    interlace). */
juce::MemoryBlock builtPng (const juce::Image& image, bool interlaced)
{
    // The interlaced flag must reach both the header and the rows, or a decoder would expect the
    // scanlines in another order than they were written. The bytes are copied into the result
    // before the temporary builder is destroyed.
    return PngBuilder().header ((juce::uint32) image.getWidth(), (juce::uint32) image.getHeight(), 8, 6, interlaced).rgbaRows (image, interlaced).end().bytes;
}

// The meter must look the same as when JUCE's own loader read the frames.
TEST (FrameFileReader, GivesTheSamePixelsAsJucesLoader)
{
    // Cleared, so the two rows below the edge values are fully transparent. Stored pixels are
    // premultiplied: white at alpha 0 becomes all zeros, and at alpha 1 a channel has just the
    // levels 0 and 1 left, where different rounding shows clearly.
    juce::Image edges (juce::Image::ARGB, 5, 3, true);
    edges.setPixelAt (0, 0, juce::Colour (0x00ffffff));
    edges.setPixelAt (1, 0, juce::Colour (0x01ff8040));
    edges.setPixelAt (2, 0, juce::Colour (0x80ff8040));
    edges.setPixelAt (3, 0, juce::Colour (0xfe123456));
    edges.setPixelAt (4, 0, juce::Colour (0xffffffff));

    const PixelCase cases[] = {
        { "noisy, with alpha", pngOf (noisyFrame (97, 61, true)) },
        { "noisy, opaque RGB", pngOf (noisyFrame (97, 61, false)) },
        { "alpha edge values", pngOf (edges) },
        { "interlaced, with alpha", builtPng (noisyFrame (97, 61, true), true) },
        { "interlaced, narrower than a pass", builtPng (noisyFrame (3, 11, true), true) },
        { "built, not interlaced", builtPng (noisyFrame (97, 61, true), false) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto& png = c.png;
        juce::MemoryInputStream stream (png, false);
        const auto expected = juce::PNGImageFormat().decodeImage (stream);
        const auto decoded = ambrel::ui::FrameFileReader::decodePng (png.getData(), png.getSize());

        ASSERT_TRUE (expected.isValid());
        ASSERT_TRUE (decoded.isValid());
        EXPECT_EQ (decoded.getFormat(), expected.getFormat());
        ASSERT_EQ (decoded.getBounds(), expected.getBounds());

        // The stored bytes are compared rather than Colour values, so a difference of one level in
        // a premultiplied channel counts. Tallying them gives one failure per picture instead of
        // up to 97 x 61 = 5917.
        const juce::Image::BitmapData a (decoded, juce::Image::BitmapData::readOnly), b (expected, juce::Image::BitmapData::readOnly);
        auto differing = 0;

        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                differing += std::memcmp (a.getPixelPointer (x, y), b.getPixelPointer (x, y), (size_t) a.pixelStride) != 0 ? 1 : 0;

        EXPECT_EQ (differing, 0);
    }
}

// A learning thread told to stop (the editor is closing) must stop within a row, not at
// the end of a frame that may take seconds to decode.
TEST (FrameFileReader, IsAskedBetweenRowsAndStopsWhenTold)
{
    for (const auto interlaced : { false, true })
    {
        SCOPED_TRACE (interlaced ? "interlaced" : "plain");
        const auto png = builtPng (noisyFrame (40, 64, true), interlaced);

        int asked = 0;
        // Returning true tells the decoder to stop. The counter climbs from 0 and is never below
        // it, so this callback counts the calls and lets the decode finish.
        const auto never = ambrel::ui::FrameFileReader::decodePng (png.getData(), png.getSize(), [&]
                                                                   { return ++asked < 0; });
        EXPECT_TRUE (never.isValid());
        // 64 is the image height. Interlaced, the same picture has 8 + 8 + 8 + 16 + 16 + 32 + 32 =
        // 120 scanlines over the seven passes, so the count may be higher and a lower bound is
        // used.
        EXPECT_GE (asked, 64) << "asked at least once a row";

        for (const auto stopAt : { 1, 2, 10, 40 })
        {
            asked = 0;
            const auto stopped = ambrel::ui::FrameFileReader::decodePng (png.getData(), png.getSize(), [&]
                                                                         { return ++asked >= stopAt; });
            // A stopped decode gives a null image, not the rows done so far. The equality after it
            // shows that the callback is not called again once it has returned true.
            EXPECT_FALSE (stopped.isValid()) << stopAt;
            EXPECT_EQ (asked, stopAt) << "nothing more decoded once told";
        }
    }
}

TEST (FrameFileReader, ReadsThroughJucesImageCache)
{
    test::TemporaryFolder temp;
    const auto file = test::frameFile (temp.folder, 0);
    writeBytes (file, pngOf (noisyFrame (20, 10, true)));

    const auto first = ambrel::ui::FrameFileReader::readCached (file);
    ASSERT_TRUE (first.isValid());
    // Comparing juce::Image objects with == asks whether they share the same pixel data, not
    // whether they look alike, so a separate decode of the file would fail here and on the next
    // line.
    EXPECT_TRUE (first == juce::ImageCache::getFromFile (file)) << "the same cache entry as JUCE's own";
    EXPECT_TRUE (ambrel::ui::FrameFileReader::readCached (file) == first);
}
} // namespace
