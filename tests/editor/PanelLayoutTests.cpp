// The panel table: its places agree with the design, and each control's hit area and its picture belong together.
#include "ui/PanelLayout.h"
#include "ui/PanelScale.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace panel = ambrel::ui::panel;

namespace
{
juce::Rectangle<int> toRectangle (panel::Area area)
{
    return { area.x, area.y, area.width, area.height };
}

juce::Point<float> centre (panel::Area area)
{
    // The conversion to float comes before the centre is taken, so that half units survive: a hit
    // area at 58 that is 235 wide has its middle at 175.5, where whole-number division would give
    // 175.
    return toRectangle (area).toFloat().getCentre();
}

struct KnobCase
{
    const char* name;
    // A reference into the table, so the tests read the production entry itself; the rectangles
    // below are the independent numbers it is held against.
    const panel::Knob& knob;
    juce::Rectangle<int> hitArea, frameArea;
};

// The design's numbers, written out once more here so that a slip in the table shows.
const KnobCase knobCases[] {
    { "peak reduction", panel::peakReductionKnob, { 58, 93, 235, 235 }, { 59, 93, 228, 226 } },
    { "hf emphasis", panel::hfEmphasisKnob, { 355, 93, 235, 235 }, { 364, 93, 214, 226 } },
    { "gain", panel::gainKnob, { 653, 93, 235, 235 }, { 657, 93, 228, 226 } },
};
} // namespace

//==============================================================================
TEST (PanelLayout, KnobsHaveTheDesignedHitAreasAndFrames)
{
    for (const auto& c : knobCases)
    {
        EXPECT_EQ (toRectangle (c.knob.hitArea), c.hitArea) << c.name;
        EXPECT_EQ (toRectangle (c.knob.frameArea()), c.frameArea) << c.name;
    }
}

// The slider takes the mouse over the knob the user sees: the picture lies inside the hit
// area, both start at the same height, and they are centred across within three design units.
TEST (PanelLayout, EachKnobIsDrawnInsideItsHitArea)
{
    for (const auto& c : knobCases)
    {
        const auto hit = toRectangle (c.knob.hitArea);
        const auto frame = toRectangle (c.knob.frameArea());
        // Touching edges count as inside, which the shared top edge at 93 needs. The failure text
        // prints both rectangles because a bare true/false would not show which edge sticks out.
        EXPECT_TRUE (hit.contains (frame)) << c.name << ": " << frame.toString() << " outside " << hit.toString();
        EXPECT_EQ (frame.getY(), hit.getY()) << c.name;
        // The middles differ by 2.5 units for peak reduction (175.5 against 173), 1.5 for hf
        // emphasis (472.5 against 471) and 0.5 for gain (770.5 against 771), so the limit of 3
        // leaves little room for moving a picture.
        EXPECT_LE (std::abs (centre (c.knob.hitArea).x - centre (c.knob.frameArea()).x), 3.0f) << c.name;
    }
}

TEST (PanelLayout, SwitchesAndLampSitWhereTheirButtonsAre)
{
    struct Case
    {
        const char* name;
        panel::Area hitArea, picture;
        juce::Rectangle<int> expectedHitArea, expectedPicture;
    };

    const Case cases[] {
        { "mode switch", panel::modeSwitch.hitArea, panel::modeSwitch.area(), { 85, 793, 150, 100 }, { 0, 797, 252, 151 } },
        { "link switch", panel::linkSwitch.hitArea, panel::linkSwitch.area(), { 715, 793, 150, 100 }, { 710, 794, 232, 154 } },
        { "power lamp", panel::powerLamp.hitArea, panel::powerLamp.area(), { 427, 713, 85, 85 }, { 428, 695, 100, 100 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (toRectangle (c.hitArea), c.expectedHitArea) << c.name;
        EXPECT_EQ (toRectangle (c.picture), c.expectedPicture) << c.name;
        // Only the button's middle has to be on the picture, since these hit areas may stick out:
        // the mode switch's starts at 793 and its picture at 797. Its middle, (160, 843), is well
        // inside.
        EXPECT_TRUE (toRectangle (c.picture).toFloat().contains (centre (c.hitArea))) << c.name << ": the button's middle is off the picture";
    }

    // The switches' pictures reach the panel's bottom corners.
    EXPECT_EQ (panel::modeSwitch.area().x, 0);
    // The link switch ends at 710 + 232 = 942, and both pictures end at the canvas height: 797 +
    // 151 and 794 + 154 are each 948.
    EXPECT_EQ (panel::linkSwitch.area().right(), panel::canvasWidth);
    EXPECT_EQ (panel::modeSwitch.area().bottom(), panel::canvasHeight);
    EXPECT_EQ (panel::linkSwitch.area().bottom(), panel::canvasHeight);
}

TEST (PanelLayout, CanvasWindowAndMeter)
{
    EXPECT_EQ (panel::canvasWidth, 942);
    EXPECT_EQ (panel::canvasHeight, 948);
    // The window sizes are fractions of the 942 x 948 canvas with the remainder dropped: twice it
    // here, then three quarters (706.5 becomes 706), a quarter (235.5 becomes 235) and two thirds
    // (628 x 632). The aspect ratio is the canvas's own, divided through by 6.
    EXPECT_EQ (panel::maximumWidth, 1884);
    EXPECT_EQ (panel::maximumHeight, 1896);
    EXPECT_EQ (panel::openingWidth, 706);
    EXPECT_EQ (panel::openingHeight, 711);
    EXPECT_EQ (panel::minimumWidth, 235);
    EXPECT_EQ (panel::minimumHeight, 237);
    EXPECT_EQ (panel::fallbackWidth, 628);
    EXPECT_EQ (panel::fallbackHeight, 632);
    EXPECT_DOUBLE_EQ (panel::aspectRatio, 157.0 / 158.0);

    EXPECT_EQ (toRectangle (panel::meterArea), juce::Rectangle<int> (92, 302, 758, 540));
    EXPECT_EQ (panel::meterFrames, 201);
    EXPECT_STREQ (panel::meterLitFolder, "VUOn");
    EXPECT_STREQ (panel::meterUnlitFolder, "VUOff");
    // The number is padded to four digits, so the first and the last of the 201 files have names
    // of equal length.
    EXPECT_EQ (juce::String::formatted (panel::meterFrameFilePattern, 1), "0001.png");
    EXPECT_EQ (juce::String::formatted (panel::meterFrameFilePattern, 201), "0201.png");
}

TEST (PanelLayout, TwelveDistinctImagesWithWholeStripCells)
{
    // A set drops repeated names, so its size shows that an image was listed twice, which a plain
    // count of the table would miss.
    std::set<std::string> names;

    for (const auto* image : panel::embeddedImages)
    {
        ASSERT_NE (image, nullptr);
        names.insert (image->name);
        // A remainder would make the cell size a fraction, and frames cut further along the strip
        // would drift off their pictures.
        EXPECT_EQ (image->width % image->columns, 0) << image->name;
        EXPECT_EQ (image->height % image->rows, 0) << image->name;
    }

    EXPECT_EQ (names.size(), 12u);

    for (const auto* strip : { &panel::peakReductionKnobStrip, &panel::hfEmphasisKnobStrip, &panel::gainKnobStrip })
    {
        EXPECT_EQ (strip->columns, 11) << strip->name;
        EXPECT_EQ (strip->rows, 10) << strip->name;
    }

    // The grid has 11 x 10 = 110 cells for 101 frames, so the last nine cells hold no frame.
    EXPECT_EQ (panel::knobFrames, 101);
}

//==============================================================================
TEST (PanelScale, TruncatesOrRoundsTheDesignValues)
{
    struct Case
    {
        juce::Point<int> editor;
        panel::Area design;
        juce::Rectangle<int> truncated, rounded;
    };

    // Position and size are scaled separately. In the second row the truncated right edge is 68 +
    // 568 = 636, although the design's right edge, 850, would scale to 637 by itself.
    const Case cases[] {
        { { 942, 948 }, { 92, 302, 758, 540 }, { 92, 302, 758, 540 }, { 92, 302, 758, 540 } },
        // 92 x 0.7494692 = 68.95, 302 x 0.75 = 226.5 (a half: away from zero when rounding).
        { { 706, 711 }, { 92, 302, 758, 540 }, { 68, 226, 568, 405 }, { 69, 227, 568, 405 } },
        { { 1884, 1896 }, { 58, 93, 235, 235 }, { 116, 186, 470, 470 }, { 116, 186, 470, 470 } },
        { { 235, 237 }, { 427, 713, 85, 85 }, { 106, 178, 21, 21 }, { 107, 178, 21, 21 } },
    };

    for (const auto& c : cases)
    {
        const ambrel::ui::PanelScale scale (c.editor.x, c.editor.y);
        EXPECT_EQ (scale.truncated (c.design), c.truncated) << c.editor.toString();
        EXPECT_EQ (scale.rounded (c.design), c.rounded) << c.editor.toString();
    }

    // Halves go away from zero on both sides. Rounding halves to the even number would give 0, 0
    // and 2 for these three inputs.
    EXPECT_EQ (ambrel::ui::PanelScale::nearest (0.5f), 1);
    EXPECT_EQ (ambrel::ui::PanelScale::nearest (-0.5f), -1);
    EXPECT_EQ (ambrel::ui::PanelScale::nearest (2.5f), 3);
}
