// DiskFrameWindow: frame file names, loading and scaling, the window of cached frames and eviction, and every unusable folder or file.
#include "EditorTestSupport.h"

#include "ui/meter/ImageResampler.h"

using namespace ambrel;

using Window = TallowAudioProcessorEditor::DiskFrameWindow;

namespace
{
// Each test gets its own fixture object, so it starts with a window that has no folder set and a
// temporary folder no earlier test has used. The fresh path matters because JUCE's image cache
// looks files up by path and outlives a single test.
class DiskFrameWindowTest : public ::testing::Test
{
protected:
    // Indices count from zero, while the files on disk count from one. The default 40 x 30 is also
    // the size many tests request, so those loads involve no scaling and colours can be compared
    // exactly.
    void writeFrames (std::initializer_list<int> indices, int width = 40, int height = 30)
    {
        for (auto i : indices)
            test::writeSolidFrame (temp.folder, i, width, height, test::frameColour (i));
    }

    // Samples well inside the picture, since scaling may leave the outermost pixels slightly
    // translucent. A 40 x 30 frame is read at (20, 15).
    static juce::Colour centreColour (const juce::Image& image)
    {
        return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    }

    // Declared before the window, so it is destroyed after it: the folder is deleted only once the
    // window is gone.
    test::TemporaryFolder temp;
    Window window;
};
} // namespace

//==============================================================================
TEST_F (DiskFrameWindowTest, ReadsFrameIndexPlusOneAsAFourDigitFileName)
{
    // These indices become the numbers 1, 10 and 201, which need three, two and one leading zeros
    // to fill four digits.
    writeFrames ({ 0, 9, 200 });
    window.setFolder (temp.folder, 201);

    for (auto index : { 0, 9, 200 })
    {
        const auto frame = window.loadScaled (index, 40, 30);
        ASSERT_TRUE (frame.isValid()) << index;
        EXPECT_EQ (centreColour (frame), test::frameColour (index)) << index;
    }

    // The names are spelled out here because the test helper that writes the files uses its own
    // index + 1 formula; comparing with the helper alone would not pin down the literal name.
    EXPECT_TRUE (Window::frameFile (temp.folder, 0) == temp.folder.getChildFile ("0001.png"));
    EXPECT_TRUE (Window::frameFile (temp.folder, 9) == temp.folder.getChildFile ("0010.png"));
    EXPECT_TRUE (Window::frameFile (temp.folder, 200) == temp.folder.getChildFile ("0201.png"));

    // Neighbours whose files were not written stay unreadable.
    for (auto index : { 1, 8, 10, 199 })
        EXPECT_FALSE (window.loadScaled (index, 40, 30).isValid()) << index;
}

TEST_F (DiskFrameWindowTest, AFrameAlreadyAtTheSizeIsTheImageCacheEntryItself)
{
    writeFrames ({ 3 }, 64, 48);
    window.setFolder (temp.folder, 201);

    const auto frame = window.loadScaled (3, 64, 48);
    // The frame above is still held, so the cache entry for this path is still alive and the call
    // returns that entry rather than decoding the file again.
    const auto cached = juce::ImageCache::getFromFile (test::frameFile (temp.folder, 3));
    ASSERT_TRUE (frame.isValid());
    EXPECT_TRUE (frame == cached); // same pixel data, no copy

    const auto scaled = window.loadScaled (3, 32, 24);
    // Image equality compares the shared pixel object, not pixel values, so this shows that a
    // scaled frame has storage of its own.
    EXPECT_FALSE (scaled == cached);
    EXPECT_EQ (scaled.getBounds(), juce::Rectangle<int> (0, 0, 32, 24));
}

TEST_F (DiskFrameWindowTest, AFrameOfAnotherSizeIsTheResamplersFillOfTheDecodedFile)
{
    // The image is created uncleared; the loop below writes all 758 columns, so no undefined
    // pixels reach the file.
    juce::Image gradient (juce::Image::ARGB, 758, 540, false);

    for (int x = 0; x < 758; ++x)
        gradient.clear ({ x, 0, 1, 540 }, juce::Colour ((juce::uint8) (x & 0xff), (juce::uint8) (x >> 2), (juce::uint8) 90));

    test::writePng (gradient, test::frameFile (temp.folder, 4));
    window.setFolder (temp.folder, 201);

    // The expected picture starts from the decoded file rather than from the gradient in memory,
    // so both sides share the same decoding and only the scaling is compared.
    const auto decoded = juce::ImageCache::getFromFile (test::frameFile (temp.folder, 4));
    const auto expected = ambrel::ui::ImageResampler::fillAndCrop (decoded, 300, 300);
    const auto frame = window.loadScaled (4, 300, 300);
    ASSERT_TRUE (frame.isValid());
    // The comparison also fails when the two sizes differ, so it checks for 300 x 300 as well.
    EXPECT_TRUE (test::sameRegion (frame, expected, expected.getBounds()));
}

TEST_F (DiskFrameWindowTest, FillsTheSizeAndCropsTheLongerSideEqually)
{
    // Every column of the source has its own colour.
    juce::Image wide (juce::Image::ARGB, 800, 400, false);

    // Red repeats every 256 columns and green counts the repeats: column 31 is (31, 0, 90), column
    // 799 is (31, 3, 90). A crop that is off by any number of columns therefore shows.
    for (int x = 0; x < 800; ++x)
        wide.clear ({ x, 0, 1, 400 }, juce::Colour ((juce::uint8) (x & 0xff), (juce::uint8) (x >> 8), (juce::uint8) 90));

    test::writePng (wide, test::frameFile (temp.folder, 0));
    window.setFolder (temp.folder, 201);

    // max (400 / 800, 400 / 400) = 1: no scaling, shifted left by (800 - 400) / 2.
    const auto frame = window.loadScaled (0, 400, 400);
    ASSERT_EQ (frame.getBounds(), juce::Rectangle<int> (0, 0, 400, 400));

    // Target column 0 must be source column 200 and target column 399 source column 599, leaving
    // 200 columns cut from either side.
    for (int x = 0; x < 400; ++x)
        for (int y : { 0, 199, 399 })
            ASSERT_EQ (frame.getPixelAt (x, y), wide.getPixelAt (x + 200, y)) << x << ", " << y;
}

TEST_F (DiskFrameWindowTest, ScalesUniformlyToCoverTheTarget)
{
    // Left half red, right half blue.
    juce::Image source (juce::Image::ARGB, 100, 100, false);
    source.clear ({ 0, 0, 50, 100 }, juce::Colours::red);
    source.clear ({ 50, 0, 50, 100 }, juce::Colours::blue);
    test::writePng (source, test::frameFile (temp.folder, 0));
    window.setFolder (temp.folder, 201);

    // 100 x 100 into 300 x 100: scale 3, the middle third of the rows is kept.
    const auto frame = window.loadScaled (0, 300, 100);
    ASSERT_EQ (frame.getBounds(), juce::Rectangle<int> (0, 0, 300, 100));
    EXPECT_EQ (frame.getPixelAt (10, 50), juce::Colours::red);
    // The colour edge at source column 50 lands at 50 * 3 = 150. Probing 10 pixels to either side
    // avoids the columns where interpolation mixes red and blue.
    EXPECT_EQ (frame.getPixelAt (140, 50), juce::Colours::red);
    EXPECT_EQ (frame.getPixelAt (160, 50), juce::Colours::blue);
    EXPECT_EQ (frame.getPixelAt (290, 50), juce::Colours::blue);

    // Filled out to the edges (JUCE's resampler leaves the outermost pixels a shade translucent).
    for (auto corner : { juce::Point<int> (0, 0), juce::Point<int> (299, 0), juce::Point<int> (0, 99), juce::Point<int> (299, 99) })
        EXPECT_GT (frame.getPixelAt (corner.x, corner.y).getAlpha(), 240) << corner.toString();
}

TEST_F (DiskFrameWindowTest, ARequestedSizeOfZeroGivesOnePixel)
{
    writeFrames ({ 0 });
    window.setFolder (temp.folder, 201);

    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };

    // Each side is raised to at least 1 independently: -3 x 7 gives 1 x 7, so the valid side keeps
    // its value.
    for (const auto& c : { Case { 0, 50, 1, 50 }, Case { 50, 0, 50, 1 }, Case { 0, 0, 1, 1 }, Case { -3, 7, 1, 7 } })
    {
        const auto frame = window.loadScaled (0, c.width, c.height);
        ASSERT_TRUE (frame.isValid());
        EXPECT_EQ (frame.getWidth(), c.expectedWidth) << c.width << " x " << c.height;
        EXPECT_EQ (frame.getHeight(), c.expectedHeight) << c.width << " x " << c.height;
    }
}

TEST_F (DiskFrameWindowTest, UnreadableFramesGiveNullImages)
{
    window.setFolder (temp.folder, 201);
    EXPECT_FALSE (window.loadScaled (0, 40, 30).isValid()) << "missing file";

    // Each case uses a different index, so none depends on what an earlier one left at its path.
    temp.folder.getChildFile ("0002.png").createDirectory();
    EXPECT_FALSE (window.loadScaled (1, 40, 30).isValid()) << "a directory with a frame's name";

    temp.folder.getChildFile ("0003.png").replaceWithText ("not a picture");
    EXPECT_FALSE (window.loadScaled (2, 40, 30).isValid()) << "undecodable file";

    Window elsewhere;
    elsewhere.setFolder (temp.folder.getChildFile ("missing"), 201);
    EXPECT_FALSE (elsewhere.loadScaled (0, 40, 30).isValid()) << "missing folder";
}

//==============================================================================
TEST_F (DiskFrameWindowTest, WithRadiusZeroTheWindowHoldsOnlyTheCurrentFrame)
{
    // Frames 4 and 6 exist next to 5, so their absence from the cache after the first update is
    // due to the radius, not to missing files.
    writeFrames ({ 4, 5, 6, 200 });
    window.setFolder (temp.folder, 201);

    window.updateWindow (5, 20, 10);
    // This builds an array holding the single value 5, not an array of five elements.
    EXPECT_EQ (test::MeterTestAccess::cachedFrameIndices (window), juce::Array<int> (5));
    EXPECT_EQ (test::MeterTestAccess::cachedWidth (window), 20);
    EXPECT_EQ (test::MeterTestAccess::cachedHeight (window), 10);

    window.updateWindow (6, 20, 10);
    EXPECT_EQ (test::MeterTestAccess::cachedFrameIndices (window), juce::Array<int> (6));

    // A frame fetched by painting stays until the next update evicts it.
    EXPECT_TRUE (window.getFrame (4, 20, 10).isValid());
    // The indices are expected in ascending order, although frame 6 was cached before frame 4.
    EXPECT_EQ (test::MeterTestAccess::cachedFrameIndices (window), juce::Array<int> (4, 6));
    window.updateWindow (6, 20, 10);
    EXPECT_EQ (test::MeterTestAccess::cachedFrameIndices (window), juce::Array<int> (6));

    // A centre beyond the last frame is held at the last frame.
    window.updateWindow (250, 20, 10);
    // With 201 frames the last index is 200, so a centre of 250 becomes 200.
    EXPECT_EQ (test::MeterTestAccess::cachedFrameIndices (window), juce::Array<int> (200));
}

TEST_F (DiskFrameWindowTest, AnUpdateKeepsTheCachedImageWhileItsSizeHolds)
{
    writeFrames ({ 7 });
    window.setFolder (temp.folder, 201);

    window.updateWindow (7, 20, 10);
    const auto first = window.getCachedFrame (7);
    window.updateWindow (7, 20, 10);
    // Equality means the same pixel object, so a reload at the same size with identical pixels
    // would still fail here.
    EXPECT_TRUE (window.getCachedFrame (7) == first) << "reloaded although nothing changed";
}

TEST_F (DiskFrameWindowTest, ANewSizeEmptiesTheCacheAndReloads)
{
    writeFrames ({ 7 });
    window.setFolder (temp.folder, 201);
    window.updateWindow (7, 20, 10);

    // Until the next update, painting still gets the frame of the old size.
    EXPECT_EQ (window.getFrame (7, 30, 15).getBounds(), juce::Rectangle<int> (0, 0, 20, 10));

    // Only the update compares sizes: the fetch above asked for 30 x 15 and still got the cached
    // 20 x 10 image.
    window.updateWindow (7, 30, 15);
    EXPECT_EQ (window.getCachedFrame (7).getBounds(), juce::Rectangle<int> (0, 0, 30, 15));
    EXPECT_EQ (test::MeterTestAccess::cachedWidth (window), 30);
    EXPECT_EQ (test::MeterTestAccess::cachedHeight (window), 15);
}

TEST_F (DiskFrameWindowTest, GetFrameKeepsOnlyValidLoads)
{
    writeFrames ({ 2 });
    window.setFolder (temp.folder, 201);

    // A failed load must leave no entry behind; a stored null image would be returned again and
    // hide the file written later in this test.
    EXPECT_FALSE (window.getFrame (3, 20, 10).isValid());
    EXPECT_TRUE (test::MeterTestAccess::cachedFrameIndices (window).isEmpty());

    EXPECT_TRUE (window.getFrame (2, 20, 10).isValid());
    EXPECT_EQ (test::MeterTestAccess::cachedFrameIndices (window), juce::Array<int> (2));

    // The frame arriving later on disk is found by the next try.
    writeFrames ({ 3 });
    EXPECT_TRUE (window.getFrame (3, 20, 10).isValid());
}

TEST_F (DiskFrameWindowTest, SetFolderForgetsTheFramesButNotTheirSize)
{
    writeFrames ({ 1 });
    window.setFolder (temp.folder, 201);
    window.updateWindow (1, 20, 10);
    // Without a cached frame at this point, the empty cache checked below would prove nothing.
    ASSERT_EQ (test::MeterTestAccess::cachedFrameIndices (window).size(), 1);

    // The folder and count are the same as before, so even setting an unchanged folder drops the
    // cached frames.
    window.setFolder (temp.folder, 201);
    EXPECT_TRUE (test::MeterTestAccess::cachedFrameIndices (window).isEmpty());
    EXPECT_EQ (test::MeterTestAccess::cachedWidth (window), 20);
    EXPECT_EQ (test::MeterTestAccess::numFrames (window), 201);
}

TEST_F (DiskFrameWindowTest, UpdatesWithoutAUsableFolderChangeNothing)
{
    // Frame 1 really exists, so in the two cases that keep this folder only the frame count can
    // stop the update from loading it.
    writeFrames ({ 0, 1 });
    auto fileNotFolder = temp.folder.getChildFile ("plain-file");
    fileNotFolder.replaceWithText ("x");

    struct Case
    {
        const char* what;
        juce::File folder;
        int frames;
    };

    const Case cases[] {
        { "missing folder", temp.folder.getChildFile ("missing"), 201 },
        { "a file instead of a folder", fileNotFolder, 201 },
        { "no frames", temp.folder, 0 },
        { "negative frame count", temp.folder, -4 },
    };

    for (const auto& c : cases)
    {
        // A frame fetched before must survive the update untouched.
        Window w;
        w.setFolder (temp.folder, 201);
        ASSERT_TRUE (w.getFrame (0, 20, 10).isValid());
        w.setFolder (c.folder, c.frames);
        ASSERT_TRUE (test::MeterTestAccess::cachedFrameIndices (w).isEmpty());
        // The result is ignored on purpose: whether this fetch can supply a frame depends on the
        // case, and the snapshot below records whatever it left.
        w.getFrame (0, 20, 10);
        const auto before = test::MeterTestAccess::cachedFrameIndices (w);

        // Both the centre and the size differ from the fetch, so an update that went ahead could
        // evict frame 0, load frame 1 or record a new size.
        w.updateWindow (1, 30, 15);
        EXPECT_EQ (test::MeterTestAccess::cachedFrameIndices (w), before) << c.what;
        // The width is still -1 although frames were fetched at width 20: fetching does not record
        // a size, and no update of this window has taken effect.
        EXPECT_EQ (test::MeterTestAccess::cachedWidth (w), -1) << c.what;
    }
}

TEST_F (DiskFrameWindowTest, AnEmptyFolderLeavesTheCacheEmpty)
{
    // Unlike the cases above, this folder and count are usable, so the updates run and find no
    // file to load.
    window.setFolder (temp.folder, 201);

    for (int tick = 0; tick < 3; ++tick)
        window.updateWindow (tick, 20, 10);

    EXPECT_TRUE (test::MeterTestAccess::cachedFrameIndices (window).isEmpty());
    EXPECT_FALSE (window.getFrame (2, 20, 10).isValid());
}
