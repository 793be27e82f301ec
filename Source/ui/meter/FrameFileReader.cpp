// FrameFileReader: regular files only, a size bound, the header checked, decoded by libspng.
#include "FrameFileReader.h"

#include "../../platform/RegularFile.h"

#include <spng.h>

#include <memory>

namespace ambrel::ui::FrameFileReader
{
namespace
{
    struct ContextDeleter
    {
        void operator() (spng_ctx* context) const noexcept { spng_ctx_free (context); }
    };

    using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

    bool hasTransparency (spng_ctx* context, const spng_ihdr& header)
    {
        if (header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA || header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA)
            return true;

        spng_trns transparency {};
        return spng_get_trns (context, &transparency) == 0;
    }

    /** A straight-alpha channel premultiplied as juce::PixelARGB::premultiply does it. */
    inline juce::uint32 premultiplied (juce::uint32 channel, juce::uint32 alpha)
    {
        return alpha == 0xff ? channel : (channel * alpha + 0x7f) >> 8;
    }

    /** One row of straight RGBA as JUCE's PNG loader stores it: premultiplied ARGB, or
        RGB when the image has no alpha. The ARGB loop has no branches the compiler cannot
        turn into selects, so it runs on whole vectors: it is most of a frame's decode. */
    void convertRow (const juce::uint8* rgba, juce::uint8* dest, int width, int pixelStride, bool withAlpha)
    {
        if (withAlpha && pixelStride == (int) sizeof (juce::uint32))
        {
            for (int x = 0; x < width; ++x, rgba += 4, dest += 4)
            {
                const juce::uint32 alpha = rgba[3];

                // PixelARGB's 32-bit value is 0xAARRGGBB on every byte order.
                const auto pixel = (alpha << 24) | (premultiplied (rgba[0], alpha) << 16) | (premultiplied (rgba[1], alpha) << 8) | premultiplied (rgba[2], alpha);
                std::memcpy (dest, &pixel, sizeof (pixel));
            }

            return;
        }

        for (int x = 0; x < width; ++x, rgba += 4, dest += pixelStride)
            reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0, rgba[0], rgba[1], rgba[2]);
    }

    juce::Image emptyImageFor (const spng_ihdr& header, bool withAlpha)
    {
        juce::Image image (withAlpha ? juce::Image::ARGB : juce::Image::RGB, (int) header.width, (int) header.height, false);
        image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());
        return image;
    }

    /** Decodes row by row straight into the image: no second image-sized buffer to
        allocate, fault in and read back, which costs as much as the conversion itself. */
    juce::Image decodeRows (spng_ctx* ctx, const spng_ihdr& header, const ShouldStop& shouldStop)
    {
        if (spng_decode_image (ctx, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0)
            return {};

        auto image = emptyImageFor (header, hasTransparency (ctx, header));
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const auto rowBytes = (size_t) header.width * 4;
        juce::HeapBlock<juce::uint8> row (rowBytes);

        for (;;)
        {
            spng_row_info info {};

            if (stopRequested (shouldStop) || spng_get_row_info (ctx, &info) != 0 || info.row_num >= header.height)
                return {};

            const auto error = spng_decode_row (ctx, row.get(), rowBytes);

            if (error != 0 && error != SPNG_EOI)
                return {};

            convertRow (row.get(), pixels.getLinePointer ((int) info.row_num), pixels.width, pixels.pixelStride, image.hasAlphaChannel());

            if (error == SPNG_EOI)
                return image;
        }
    }

    /** Interlaced files come in passes, each filling some pixels of rows all over the
        image, so the whole image is decoded (row by row, into its place) and then converted. */
    juce::Image decodeWhole (spng_ctx* ctx, const spng_ihdr& header, size_t decodedSize, const ShouldStop& shouldStop)
    {
        juce::HeapBlock<juce::uint8> rgba;
        rgba.calloc (decodedSize);
        const auto rowBytes = (size_t) header.width * 4;

        if (rgba == nullptr || spng_decode_image (ctx, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0)
            return {};

        for (;;)
        {
            spng_row_info info {};

            if (stopRequested (shouldStop) || spng_get_row_info (ctx, &info) != 0 || info.row_num >= header.height)
                return {};

            const auto error = spng_decode_row (ctx, rgba.get() + (size_t) info.row_num * rowBytes, rowBytes);

            if (error == SPNG_EOI)
                break;

            if (error != 0)
                return {};
        }

        auto image = emptyImageFor (header, hasTransparency (ctx, header));
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < pixels.height; ++y)
            convertRow (rgba.get() + (size_t) y * rowBytes, pixels.getLinePointer (y), pixels.width, pixels.pixelStride, image.hasAlphaChannel());

        return image;
    }

} // namespace

juce::Image decodePng (const void* data, size_t size, const ShouldStop& shouldStop)
{
    if (data == nullptr || size == 0 || stopRequested (shouldStop))
        return {};

    Context context (spng_ctx_new (0));

    if (context == nullptr)
        return {};

    auto* ctx = context.get();

    // Damage to a chunk the picture needs is an error; damage elsewhere is ignored, as
    // libpng (and so JUCE's loader) does by default.
    spng_set_crc_action (ctx, SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    spng_set_image_limits (ctx, (uint32_t) maximumDimension, (uint32_t) maximumDimension);
    spng_set_chunk_limits (ctx, (size_t) maximumFileBytes, (size_t) maximumFileBytes);

    spng_ihdr header {};

    if (spng_set_png_buffer (ctx, data, size) != 0 || spng_get_ihdr (ctx, &header) != 0)
        return {};

    if (header.width == 0 || header.height == 0 || header.width > (uint32_t) maximumDimension || header.height > (uint32_t) maximumDimension)
        return {};

    if ((juce::int64) header.width * (juce::int64) header.height > maximumPixels)
        return {};

    size_t decodedSize = 0;

    if (spng_decoded_image_size (ctx, SPNG_FMT_RGBA8, &decodedSize) != 0 || decodedSize != (size_t) header.width * header.height * 4)
        return {};

    if (header.interlace_method == SPNG_INTERLACE_NONE)
        return decodeRows (ctx, header, shouldStop);

    return decodeWhole (ctx, header, decodedSize, shouldStop);
}

juce::Image read (const juce::File& file, const ShouldStop& shouldStop)
{
    juce::MemoryBlock bytes;

    // An empty file is no frame, and says nothing more than a missing one.
    if (stopRequested (shouldStop) || platform::readRegularFile (file, maximumFileBytes, bytes).isNotEmpty() || bytes.isEmpty())
        return {};

    return decodePng (bytes.getData(), bytes.getSize(), shouldStop);
}

juce::Image readCached (const juce::File& file)
{
    const auto key = file.hashCode64();
    auto image = juce::ImageCache::getFromHashCode (key);

    if (image.isNull())
    {
        image = read (file);

        if ((juce::int64) image.getWidth() * image.getHeight() <= MeterFrameBounds::maximumCachedPixels)
            juce::ImageCache::addImageToCache (image, key);
    }

    return image;
}
} // namespace ambrel::ui::FrameFileReader
