// The twelve images compiled into the plug-in: their format and sizes, the layout of the
// knob strips, and the properties the editor relies on when it cross-fades, overlays and
// picks frames from them.

#include "AmbrelArtwork.h"
#include "ui/PanelLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{
struct ImageCase
{
    const char* resource; // name in the binary-data table
    int width, height;
};

// These sizes are written out by hand, not taken from the panel table, so that the second test can
// compare two independent sources. The knob strips are whole grids of 11 by 10 cells: 2508 is 11 x
// 228, 2354 is 11 x 214 and 2260 is 10 x 226.
const ImageCase imageCases[] {
    { "faceplate_unlit_png", 942, 948 },
    { "faceplate_lit_png", 942, 948 },
    { "power_dim_png", 100, 100 },
    { "power_on_png", 100, 100 },
    { "power_off_png", 100, 100 },
    { "mode_comp_png", 252, 151 },
    { "mode_limit_png", 252, 151 },
    { "link_off_png", 232, 154 },
    { "link_on_png", 232, 154 },
    { "knob_peak_reduction_png", 2508, 2260 },
    { "knob_hf_emphasis_png", 2354, 2260 },
    { "knob_gain_png", 2508, 2260 },
};

// An unknown name gives an empty block, so a misspelt resource shows up as a failed size or
// validity check in the test and no null pointer is read.
juce::MemoryBlock resourceBytes (const char* resource)
{
    int size = 0;
    const auto* data = AmbrelArtwork::getNamedResource (resource, size);
    return data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
}

juce::Image decode (const char* resource)
{
    const auto bytes = resourceBytes (resource);
    // The stream refers to the bytes without copying them (the false argument), so the block must
    // outlive it. Data that cannot be decoded gives an invalid image, which is why callers assert
    // isValid() before they use the result.
    juce::MemoryInputStream stream (bytes, false);
    return juce::PNGImageFormat().decodeImage (stream);
}

// Weighs the stored colour components directly, without undoing their gamma, and ignores alpha.
// The weights add up to 1, so black gives 0, white gives 1 and pure green 0.7152. Callers that
// care about transparency have to bring alpha in themselves.
float luminance (juce::Colour c)
{
    return 0.2126f * c.getFloatRed() + 0.7152f * c.getFloatGreen() + 0.0722f * c.getFloatBlue();
}

// Calls visit with coordinates of the whole image, not relative to the area, so a caller can look
// up the same pixel in a second image. The area is not clipped here and must lie inside the image.
template <typename Visit>
void forEachPixel (const juce::Image& image, juce::Rectangle<int> area, Visit&& visit)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            visit (x, y, data.getPixelColour (x, y));
}

//==============================================================================
TEST (EmbeddedArtwork, EveryImageIsAnRgbaPngOfItsDesignSize)
{
    // An image added to the build without a row in imageCases fails here, before the loop could
    // pass while overlooking it.
    ASSERT_EQ (AmbrelArtwork::namedResourceListSize, (int) std::size (imageCases));

    for (const auto& c : imageCases)
    {
        SCOPED_TRACE (c.resource);
        const auto bytes = resourceBytes (c.resource);
        // The signature takes 8 bytes and the header chunk 25 (length 4, type 4, data 13, checksum
        // 4). Anything longer than these 33 bytes makes the fixed offsets below readable, and an
        // empty block from an unknown name stops here.
        ASSERT_GT (bytes.getSize(), 33u);

        // The PNG signature, then the header chunk: bit depth 8, colour type 6 (RGBA).
        const auto* b = static_cast<const juce::uint8*> (bytes.getData());
        const juce::uint8 signature[] { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        EXPECT_EQ (std::memcmp (b, signature, sizeof (signature)), 0);
        // Offset 24 follows the signature (8), the chunk's length and type (4 + 4) and the image's
        // width and height (4 + 4). The colour type is the byte after it.
        EXPECT_EQ (b[24], 8);
        EXPECT_EQ (b[25], 6);

        const auto image = decode (c.resource);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_TRUE (image.hasAlphaChannel());
    }
}

// The panel table is what the editor draws by and the generator draws to: every image the
// build embeds is one of its entries, in its order, at its size, with whole strip cells.
TEST (EmbeddedArtwork, EveryImageHasTheSizeThePanelTableGivesIt)
{
    ASSERT_EQ (AmbrelArtwork::namedResourceListSize, ambrel::ui::panel::numEmbeddedImages);

    for (int i = 0; i < ambrel::ui::panel::numEmbeddedImages; ++i)
    {
        const auto& entry = *ambrel::ui::panel::embeddedImages[i];
        SCOPED_TRACE (entry.name);
        const auto resource = juce::String (entry.name) + "_png";
        // The same index is used for both lists, so a resource that is present but in another
        // position fails as well.
        EXPECT_EQ (juce::String (AmbrelArtwork::namedResourceList[i]), resource) << "out of the table's order";

        const auto image = decode (resource.toRawUTF8());
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), entry.width);
        EXPECT_EQ (image.getHeight(), entry.height);
        EXPECT_EQ (image.getWidth() % entry.columns, 0);
        EXPECT_EQ (image.getHeight() % entry.rows, 0);
    }

    // And the table agrees with the design's sizes written out above.
    for (const auto& c : imageCases)
    {
        // The search goes by name, so imageCases need not follow the table's order. The table
        // holds pointers, hence the double dereference of the iterator below, which is valid only
        // once the assertion has ruled out the end.
        const auto* entry = std::find_if (std::begin (ambrel::ui::panel::embeddedImages), std::end (ambrel::ui::panel::embeddedImages), [&] (auto* e)
                                          { return juce::String (e->name) + "_png" == c.resource; });
        ASSERT_NE (entry, std::end (ambrel::ui::panel::embeddedImages)) << c.resource;
        EXPECT_EQ ((*entry)->width, c.width) << c.resource;
        EXPECT_EQ ((*entry)->height, c.height) << c.resource;
    }
}

//==============================================================================
struct KnobCase
{
    const char* resource;
    int cellWidth, cellHeight;
};

const KnobCase knobCases[] {
    { "knob_peak_reduction_png", 228, 226 },
    { "knob_hf_emphasis_png", 214, 226 },
    { "knob_gain_png", 228, 226 },
};

// Frames run along each row, then down. With cells of 228 x 226, frame 57 lies in column 2 (57 %
// 11) and row 5 (57 / 11), so its cell starts at x = 456, y = 1130.
juce::Rectangle<int> cellOf (const KnobCase& knob, int frame)
{
    return { (frame % 11) * knob.cellWidth, (frame / 11) * knob.cellHeight, knob.cellWidth, knob.cellHeight };
}

// The pointer is the only near-white, opaque paint on the knob; its centroid gives its
// direction from the cell centre, in degrees clockwise from 12 o'clock.
std::optional<float> pointerAngle (const juce::Image& strip, juce::Rectangle<int> cell)
{
    double sumX = 0.0, sumY = 0.0;
    int count = 0;

    forEachPixel (strip, cell, [&] (int x, int y, juce::Colour c)
                  {
        if (c.getAlpha() > 230 && luminance (c) > 0.75f)
        {
            sumX += x;
            sumY += y;
            ++count;
        } });

    // Fewer than 20 bright pixels are taken as no pointer. This also keeps the divisions below
    // from dividing by zero.
    if (count < 20)
        return std::nullopt;

    const auto centre = cell.toDouble().getCentre();
    const auto dx = sumX / count - centre.x;
    const auto dy = sumY / count - centre.y;
    // Image y grows downwards, so -dy points up. Passing dx first measures the angle from 12
    // o'clock, clockwise positive: an offset of (50, 0) gives 90 degrees and (-50, 50) gives -135.
    return (float) juce::radiansToDegrees (std::atan2 (dx, -dy));
}

TEST (EmbeddedArtwork, KnobStripsHold101FramesOnAnElevenByTenGrid)
{
    for (const auto& knob : knobCases)
    {
        SCOPED_TRACE (knob.resource);
        const auto strip = decode (knob.resource);
        ASSERT_TRUE (strip.isValid());
        EXPECT_EQ (strip.getWidth() / 11, knob.cellWidth);
        EXPECT_EQ (strip.getHeight() / 10, knob.cellHeight);
        EXPECT_EQ (strip.getWidth() % 11, 0);
        EXPECT_EQ (strip.getHeight() % 10, 0);

        // The grid has 110 cells for 101 frames, so the last nine, columns 2 to 10 of the bottom
        // row, are checked for being empty.
        for (int frame = 0; frame < 110; ++frame)
        {
            int opaque = 0;
            // Any alpha above zero counts, so even a faint trace of paint in an unused cell fails.
            // A used cell of 228 x 226 needs more than 12882 such pixels.
            forEachPixel (strip, cellOf (knob, frame), [&] (int, int, juce::Colour c)
                          { opaque += c.getAlpha() > 0 ? 1 : 0; });

            if (frame <= 100)
                EXPECT_GT (opaque, knob.cellWidth * knob.cellHeight / 4) << "frame " << frame << " is (nearly) empty";
            else
                EXPECT_EQ (opaque, 0) << "unused cell " << frame << " is not transparent";
        }
    }
}

TEST (EmbeddedArtwork, KnobPointerTurnsClockwiseFromSevenToFiveOClock)
{
    for (const auto& knob : knobCases)
    {
        SCOPED_TRACE (knob.resource);
        const auto strip = decode (knob.resource);
        ASSERT_TRUE (strip.isValid());

        for (int frame = 0; frame <= 100; ++frame)
        {
            const auto angle = pointerAngle (strip, cellOf (knob, frame));
            ASSERT_TRUE (angle.has_value()) << "no pointer in frame " << frame;

            // A 300 degree sweep, linear in the frame number.
            const auto expected = -150.0f + 3.0f * (float) frame;
            // Frame 0 is expected at -150 degrees, frame 50 at 0 and frame 100 at 150. The
            // tolerance equals two frame steps. The whole sweep stays 30 degrees away from the
            // jump between -180 and 180, so a plain difference of angles is enough.
            EXPECT_NEAR (*angle, expected, 6.0f) << "frame " << frame;
        }

        // Frame 0 points into the lower left quarter, frame 100 into the lower right.
        const auto first = *pointerAngle (strip, cellOf (knob, 0));
        // Both results can be dereferenced without a check, because the loop has already asserted
        // a pointer in frames 0 and 100.
        const auto last = *pointerAngle (strip, cellOf (knob, 100));
        EXPECT_TRUE (first < -90.0f && first > -180.0f) << first;
        EXPECT_TRUE (last > 90.0f && last < 180.0f) << last;
    }
}

//==============================================================================
TEST (EmbeddedArtwork, FaceplatesAreOpaqueAndDifferOnlyByTheLitLettering)
{
    const auto unlit = decode ("faceplate_unlit_png");
    const auto lit = decode ("faceplate_lit_png");
    ASSERT_TRUE (unlit.isValid() && lit.isValid());
    // The lit plate is read below at coordinates taken from the unlit one, so their sizes must
    // match first.
    ASSERT_EQ (unlit.getBounds(), lit.getBounds());

    const juce::Image::BitmapData litPixels (lit, juce::Image::BitmapData::readOnly);
    int differing = 0, darkerWhenLit = 0, translucent = 0;

    forEachPixel (unlit, unlit.getBounds(), [&] (int x, int y, juce::Colour u)
                  {
        const auto l = litPixels.getPixelColour (x, y);
        translucent += (u.getAlpha() < 255 || l.getAlpha() < 255) ? 1 : 0;

        if (u != l)
        {
            ++differing;
            // The margin of 0.02, about 5 levels of 255, lets small differences pass: a pixel
            // going from 0.50 to 0.49 is not counted as darker, one going to 0.47 is.
            darkerWhenLit += luminance (l) + 0.02f < luminance (u) ? 1 : 0;
        } });

    // The editor draws them as the bottom layer over black: any hole would show.
    EXPECT_EQ (translucent, 0);

    // Lighting the lettering only adds light, and only on a small part of the panel.
    EXPECT_GT (differing, 0);
    EXPECT_LT (differing, lit.getWidth() * lit.getHeight() / 4);
    EXPECT_EQ (darkerWhenLit, 0);
}

TEST (EmbeddedArtwork, FaceplatesAgreeWhereThereIsNoLettering)
{
    const auto unlit = decode ("faceplate_unlit_png");
    const auto lit = decode ("faceplate_lit_png");
    ASSERT_TRUE (unlit.isValid() && lit.isValid());

    struct Region
    {
        const char* name;
        juce::Rectangle<int> area;
    };

    // The corner squares touch the edges of the 942 x 948 plate: 894 + 48 = 942 and 900 + 48 =
    // 948. Equality here is exact, with no margin, since these areas must not change when the
    // editor cross-fades the plates.
    const Region regions[] {
        { "behind the meter housing", { 160, 370, 620, 300 } },
        { "top left corner", { 0, 0, 48, 48 } },
        { "top right corner", { 894, 0, 48, 48 } },
        { "bottom left corner", { 0, 900, 48, 48 } },
        { "bottom right corner", { 894, 900, 48, 48 } },
    };

    const juce::Image::BitmapData litPixels (lit, juce::Image::BitmapData::readOnly);

    for (const auto& region : regions)
    {
        int differing = 0;
        forEachPixel (unlit, region.area, [&] (int x, int y, juce::Colour u)
                      { differing += u != litPixels.getPixelColour (x, y) ? 1 : 0; });
        EXPECT_EQ (differing, 0) << region.name;
    }
}

//==============================================================================
float meanLuminance (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    forEachPixel (image, area, [&] (int, int, juce::Colour c)
                  { sum += luminance (c) * c.getFloatAlpha(); });
    return (float) (sum / (area.getWidth() * area.getHeight()));
}

TEST (EmbeddedArtwork, LampLooksRunFromDimThroughOffToOn)
{
    const auto dim = decode ("power_dim_png");
    const auto off = decode ("power_off_png");
    const auto on = decode ("power_on_png");
    ASSERT_TRUE (dim.isValid() && off.isValid() && on.isValid());

    // The middle of the lamp: the jewel, which carries the light.
    const juce::Rectangle<int> jewel { 35, 35, 30, 30 };
    // Only the order of the three looks is tested, not their brightness, so the artwork can be
    // redrawn as long as off stays strictly between dim and on.
    EXPECT_LT (meanLuminance (dim, jewel), meanLuminance (off, jewel));
    EXPECT_LT (meanLuminance (off, jewel), meanLuminance (on, jewel));
}

// A raised lever covers the upper part of the image, a lowered one the lower part.
TEST (EmbeddedArtwork, SwitchLeversPointTowardsTheirLabel)
{
    struct SwitchCase
    {
        const char* up;
        const char* down;
    };

    // The first image of each pair must show the raised lever: compression and a switched-on link
    // are up, limiting and a switched-off link are down.
    const SwitchCase cases[] { { "mode_comp_png", "mode_limit_png" }, { "link_on_png", "link_off_png" } };

    const auto opaqueIn = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        forEachPixel (image, area, [&] (int, int, juce::Colour c)
                      { count += c.getAlpha() > 200 ? 1 : 0; });
        return count;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.up);
        const auto up = decode (c.up);
        const auto down = decode (c.down);
        ASSERT_TRUE (up.isValid() && down.isValid());
        ASSERT_EQ (up.getBounds(), down.getBounds());

        const auto bounds = up.getBounds();
        const auto top = bounds.withHeight (bounds.getHeight() / 5);
        // For an image 151 pixels high, top is the first 30 rows and bottom the 61 rows from 90
        // on. Their unequal heights do not matter, as each comparison below uses one area in both
        // images.
        const auto bottom = bounds.withTrimmedTop (bounds.getHeight() * 3 / 5);

        // The margin of 50 pixels demands a clear difference, so that a few stray edge pixels
        // cannot decide which way a lever points.
        EXPECT_GT (opaqueIn (up, top), opaqueIn (down, top) + 50);
        EXPECT_GT (opaqueIn (down, bottom), opaqueIn (up, bottom) + 50);
    }
}
} // namespace
