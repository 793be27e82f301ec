// The panel's picture units on their own: scaled copies, knob frames, lamp weights, switch corners, value pop-ups and the faceplate layers.
#include "EditorTestSupport.h"

#include "ui/FaceplateLayers.h"
#include "ui/KnobStrip.h"
#include "ui/PowerLamp.h"
#include "ui/ToggleSwitchPicture.h"
#include "ui/ValuePopup.h"

using namespace ambrel;

namespace panel = ambrel::ui::panel;
using namespace ambrel::ui;

namespace
{
/** Noise in every channel, so that a misplaced or missing sample shows. */
juce::Image noiseImage (int width, int height, int seed)
{
    // The fixed seed makes the same picture on every run, and two seeds give two pictures that
    // differ nearly everywhere, so a mix-up of images cannot pass unnoticed.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Random random (seed);

    // The alpha byte is forced to 255. Opaque pixels keep their colours exactly, whereas
    // translucent ones would lose precision when stored multiplied by their alpha, and would let
    // what lies beneath show through.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));

    return image;
}

// Runs the drawing once on a transparent image, so pixels the drawing never touches stay fully
// clear and can be compared with a blank image. The kept and the direct pictures both go through
// here, which gives them the same resampling quality; otherwise their difference would measure the
// filter and not the code under test.
template <typename Draw>
juce::Image paintedWith (int width, int height, Draw&& draw)
{
    juce::Image picture (juce::Image::ARGB, width, height, true);
    juce::Graphics g (picture);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    draw (g);
    return picture;
}
} // namespace

//==============================================================================
TEST (ScaledPicture, DrawsWhatAScaledDrawWouldAndRedrawsWhenAnythingChanges)
{
    const auto first = noiseImage (120, 80, 1);
    const auto second = noiseImage (120, 80, 2);
    // One object serves all the steps below, so whatever it keeps from one step is still there in
    // the next. A new object per step would never meet a stale copy.
    ScaledPicture picture;

    struct Step
    {
        const char* what;
        const juce::Image& image;
        juce::Rectangle<int> sourceArea, destination;
    };

    // Each step changes one thing against the one before, so that a stale copy would show.
    const Step steps[] {
        { "first draw", first, { 0, 0, 120, 80 }, { 10, 10, 60, 40 } },
        { "same again", first, { 0, 0, 120, 80 }, { 10, 10, 60, 40 } },
        { "moved only", first, { 0, 0, 120, 80 }, { 30, 20, 60, 40 } },
        { "other part", first, { 40, 0, 80, 80 }, { 30, 20, 60, 40 } },
        { "other image", second, { 40, 0, 80, 80 }, { 30, 20, 60, 40 } },
        { "other size", second, { 40, 0, 80, 80 }, { 30, 20, 90, 70 } },
    };

    for (const auto& step : steps)
    {
        const auto kept = paintedWith (150, 100, [&] (juce::Graphics& g)
                                       { picture.draw (g, step.image, step.sourceArea, step.destination); });
        // The reference draws straight from the source image with the same two rectangles, keeping
        // nothing between steps.
        const auto direct = paintedWith (150, 100, [&] (juce::Graphics& g)
                                         {
            const auto& d = step.destination;
            const auto& s = step.sourceArea;
            g.drawImage (step.image, d.getX(), d.getY(), d.getWidth(), d.getHeight(), s.getX(), s.getY(), s.getWidth(), s.getHeight()); });

        // The lower bound catches a negative result, which the upper bound below would accept as a
        // good match.
        EXPECT_GE (test::largestDifference (kept, direct, kept.getBounds()), 0) << step.what;
        EXPECT_LE (test::largestDifference (kept, direct, kept.getBounds()), 2) << step.what; // JUCE's blit rounding alone
        // Checks the rows above the destination, which must still be clear. From the third step on
        // the destination starts at 20 where it was 10, so a picture left at its old place would
        // show in rows 10 to 19.
        EXPECT_TRUE (test::sameRegion (kept, juce::Image (juce::Image::ARGB, 150, 100, true), { 0, 0, 150, step.destination.getY() })) << step.what << ": drawn outside";
    }
}

TEST (ScaledPicture, ANullImageOrEmptyAreaDrawsNothing)
{
    ScaledPicture picture;
    const auto image = noiseImage (20, 20, 3);
    const juce::Image blank (juce::Image::ARGB, 40, 40, true);

    // Each call lacks one thing: the image, the part to take, or the place to put it. The noise is
    // opaque, so a call that did draw into the 40 x 40 area would leave visible pixels.
    const auto painted = paintedWith (40, 40, [&] (juce::Graphics& g)
                                      {
        picture.draw (g, juce::Image(), { 0, 0, 20, 20 }, { 0, 0, 40, 40 });
        picture.draw (g, image, {}, { 0, 0, 40, 40 });
        picture.draw (g, image, { 0, 0, 20, 20 }, {}); });

    EXPECT_TRUE (test::sameRegion (painted, blank, blank.getBounds()));
}

//==============================================================================
TEST (KnobStrip, PicksTheFrameLinearlyFromTheValue)
{
    struct Case
    {
        float value, minimum, maximum;
        int frame;
    };

    // The frame is the value's share of its range times 100, rounded and held within 0 to 100. For
    // instance 0.25 in 0..50 is 0.5 and rounds up to 1, and -30 in -50..-10 is 20 / 40, so frame
    // 50. The two values outside their range end on the first and the last frame.
    const Case cases[] {
        { 0.0f, 0.0f, 1.0f, 0 },
        { 1.0f, 0.0f, 1.0f, 100 },
        { 0.5f, 0.0f, 1.0f, 50 },
        { 0.45833334f, 0.0f, 1.0f, 46 }, // the right knob of a fresh instance
        { 0.25f, 0.0f, 50.0f, 1 },       // halves away from zero
        { -0.2f, 0.0f, 1.0f, 0 },
        { 1.3f, 0.0f, 1.0f, 100 },
        { -30.0f, -50.0f, -10.0f, 50 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (KnobStrip::frameIndex (c.value, c.minimum, c.maximum), c.frame) << c.value << " in " << c.minimum << ".." << c.maximum;
}

TEST (KnobStrip, FramesLieRowByRowOnTheGrid)
{
    // Only the size matters here, so the pixels are left uncleared. 2508 / 11 gives cells 228 wide
    // and 2260 / 10 gives cells 226 high.
    const juce::Image strip (juce::Image::ARGB, 2508, 2260, false);

    struct Case
    {
        int frame;
        juce::Rectangle<int> area;
    };

    // The column is the frame modulo 11 and the row is the frame divided by 11: frame 50 is column
    // 6 of row 4, and frame 100 is column 1 of row 9. Frames 10 and 11 stand on either side of a
    // row's end, where an error of one would show.
    for (const auto& c : { Case { 0, { 0, 0, 228, 226 } }, Case { 50, { 6 * 228, 4 * 226, 228, 226 } }, Case { 100, { 228, 9 * 226, 228, 226 } }, Case { 10, { 10 * 228, 0, 228, 226 } }, Case { 11, { 0, 226, 228, 226 } } })
        EXPECT_EQ (KnobStrip::frameArea (strip, c.frame), c.area) << c.frame;

    EXPECT_TRUE (KnobStrip::frameArea (juce::Image(), 50).isEmpty()) << "a null strip has zero-sized frames";
}

TEST (KnobStrip, IsDrawnAtItsPlaceInTheTable)
{
    const juce::Image wide (juce::Image::ARGB, 2508, 2260, false);
    // The middle knob's strip is narrower: 2354 / 11 = 214 per cell. The destination's size
    // therefore follows the strip handed in.
    const juce::Image narrow (juce::Image::ARGB, 2354, 2260, false);

    struct Case
    {
        const panel::Knob& knob;
        const juce::Image& strip;
        juce::Point<int> editor;
        juce::Rectangle<int> destination;
    };

    // Place and size are both truncated. At 706 x 711 the first knob's values come to 44.2, 69.75,
    // 170.9 and 169.5 and become 44, 69, 170 and 169; rounding would move it down a pixel and make
    // it larger.
    const Case cases[] {
        { panel::peakReductionKnob, wide, { 942, 948 }, { 59, 93, 228, 226 } },
        { panel::hfEmphasisKnob, narrow, { 942, 948 }, { 364, 93, 214, 226 } },
        { panel::gainKnob, wide, { 942, 948 }, { 657, 93, 228, 226 } },
        { panel::peakReductionKnob, wide, { 706, 711 }, { 44, 69, 170, 169 } },
        { panel::gainKnob, wide, { 1884, 1896 }, { 1314, 186, 456, 452 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (KnobStrip (c.knob).destination (c.strip, PanelScale (c.editor.x, c.editor.y)), c.destination) << c.editor.toString();
}

//==============================================================================
TEST (PowerLamp, LooksCrossFadeWithTheFaceplate)
{
    struct Case
    {
        const char* what;
        float dimLevel, dimTarget;
        PowerLamp::Weights expected;
    };

    // The target decides how a level is read, so one level can give two looks. Going dark fits a
    // turning point at 0.26: 0.13 / 0.26 is half way from on to dim, and (0.63 - 0.26) / 0.74 is
    // half way from dim to off. Coming on fits one at 0.99, with 0.5 / 0.99 = 0.505 of dim. In
    // every row the three weights add up to 1, so the lamp keeps its full opacity while it fades.
    const Case cases[] {
        { "active at rest", 0.0f, 0.0f, { 1.0f, 0.0f, 0.0f } },
        { "bypassed at rest", 1.0f, 1.0f, { 0.0f, 0.0f, 1.0f } },
        { "going dark", 0.13f, 1.0f, { 0.5f, 0.5f, 0.0f } },
        { "going dark, past the darkest", 0.63f, 1.0f, { 0.0f, 0.5f, 0.5f } },
        { "coming on", 0.5f, 0.0f, { 0.49494952f, 0.50505054f, 0.0f } },
        { "coming on, nearly there", 0.995f, 0.0f, { 0.0f, 0.5f, 0.5f } },
        { "beyond the range", 1.5f, 1.5f, { 0.0f, 0.0f, 1.0f } },
    };

    for (const auto& c : cases)
    {
        const auto w = PowerLamp::weightsFor (c.dimLevel, c.dimTarget);
        EXPECT_NEAR (w.on, c.expected.on, 1.0e-4f) << c.what;
        EXPECT_NEAR (w.dim, c.expected.dim, 1.0e-4f) << c.what;
        EXPECT_NEAR (w.off, c.expected.off, 1.0e-4f) << c.what;
    }
}

TEST (PowerLamp, SitsAtItsPlaceInTheTable)
{
    const juce::Image look (juce::Image::ARGB, 100, 100, false);
    EXPECT_EQ (PowerLamp::destination (look, PanelScale (942, 948)), juce::Rectangle<int> (428, 695, 100, 100));
    // The place is truncated but the size is rounded: 428 x 0.7495 = 320.8 becomes 320, while 100
    // x 0.7495 = 74.9 becomes 75. This differs from the knobs, whose sizes are truncated too.
    EXPECT_EQ (PowerLamp::destination (look, PanelScale (706, 711)), juce::Rectangle<int> (320, 521, 75, 75));
    EXPECT_EQ (PowerLamp::destination (look, PanelScale (1884, 1896)), juce::Rectangle<int> (856, 1390, 200, 200));
}

//==============================================================================
TEST (ToggleSwitchPicture, FillsItsBottomCorner)
{
    const juce::Image mode (juce::Image::ARGB, 252, 151, false);
    const juce::Image link (juce::Image::ARGB, 232, 154, false);

    struct Case
    {
        const panel::Switch& toggle;
        const juce::Image& image;
        juce::Point<int> editor;
        juce::Rectangle<int> destination;
    };

    // Only the size is scaled and truncated; the place is then measured back from the editor's
    // edges. At 706 x 711 the link switch is 173 x 115 and starts at 706 - 173 = 533 and 711 - 115
    // = 596. Scaling its table position instead would give 532 and 595 and leave a one-pixel gap
    // at the right and bottom edges.
    const Case cases[] {
        { panel::modeSwitch, mode, { 942, 948 }, { 0, 797, 252, 151 } },
        { panel::linkSwitch, link, { 942, 948 }, { 710, 794, 232, 154 } },
        { panel::modeSwitch, mode, { 706, 711 }, { 0, 598, 188, 113 } },
        { panel::linkSwitch, link, { 706, 711 }, { 533, 596, 173, 115 } },
        { panel::linkSwitch, link, { 1884, 1896 }, { 1420, 1588, 464, 308 } },
    };

    for (const auto& c : cases)
    {
        const juce::Rectangle<int> editor (c.editor.x, c.editor.y);
        EXPECT_EQ (ToggleSwitchPicture (c.toggle).destination (c.image, editor, PanelScale (c.editor.x, c.editor.y)), c.destination) << c.editor.toString();
    }
}

//==============================================================================
TEST (ValuePopup, SitsCentredUnderItsKnobAndInsideTheEditor)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<int> slider;
        float textWidth, fontHeight, scaleY;
        juce::Point<int> editor;
        juce::Rectangle<float> expected;
    };

    // The box is centred on the slider and starts 2 x scaleY below it: 653 + 117.5 - 35 = 735.5
    // and 328 + 2 = 330. Its width is the text plus padding on both sides, held between 3.5 and 14
    // font heights. The right edge is applied after the left, so a 70-pixel box in a 60-pixel
    // editor ends at x = -10. The padding fits the larger of a quarter font height and 4 x scaleY:
    // 5 in most rows, 3 in the last.
    const Case cases[] {
        // The right knob at 942 x 948 with a 50-pixel text: pad 5, width at least 3.5 x 20.
        { "right knob", { 653, 93, 235, 235 }, 50.0f, 20.0f, 1.0f, { 942, 948 }, { 735.5f, 330.0f, 70.0f, 30.0f } },
        { "long text", { 653, 93, 235, 235 }, 120.0f, 20.0f, 1.0f, { 942, 948 }, { 705.5f, 330.0f, 130.0f, 30.0f } },
        { "at most 14 font heights", { 300, 93, 235, 235 }, 900.0f, 20.0f, 1.0f, { 942, 948 }, { 277.5f, 330.0f, 280.0f, 30.0f } },
        { "pushed back from the right", { 900, 10, 40, 40 }, 50.0f, 20.0f, 1.0f, { 942, 948 }, { 872.0f, 52.0f, 70.0f, 30.0f } },
        { "pushed back from the left", { 0, 10, 20, 40 }, 50.0f, 20.0f, 1.0f, { 942, 948 }, { 0.0f, 52.0f, 70.0f, 30.0f } },
        { "pushed up from the bottom", { 400, 900, 100, 40 }, 50.0f, 20.0f, 1.0f, { 942, 948 }, { 415.0f, 918.0f, 70.0f, 30.0f } },
        { "wider than the editor", { 10, 10, 40, 40 }, 50.0f, 20.0f, 1.0f, { 60, 948 }, { -10.0f, 52.0f, 70.0f, 30.0f } },
        { "small editor pads by 4 x scaleY", { 43, 69, 176, 176 }, 30.0f, 10.0f, 0.75f, { 706, 711 }, { 113.0f, 246.5f, 36.0f, 16.0f } },
    };

    for (const auto& c : cases)
    {
        const auto box = ambrel::ui::ValuePopup::boxFor (c.slider, c.textWidth, c.fontHeight, c.scaleY, c.editor.x, c.editor.y);
        EXPECT_FLOAT_EQ (box.getX(), c.expected.getX()) << c.what;
        EXPECT_FLOAT_EQ (box.getY(), c.expected.getY()) << c.what;
        EXPECT_FLOAT_EQ (box.getWidth(), c.expected.getWidth()) << c.what;
        EXPECT_FLOAT_EQ (box.getHeight(), c.expected.getHeight()) << c.what;
    }
}

TEST (ValuePopup, ReadsTheParametersOwnWords)
{
    auto p = test::makeProcessor();
    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    // The slider stays at 0.5 for all three parameters, so the differing texts below can only come
    // from the parameter and not from the slider's value.
    slider.setValue (0.5);

    struct Case
    {
        const char* parameterId;
        const char* text;
    };

    // A fresh instance.
    for (const auto& c : { Case { "peakReduction", "-30.0" }, Case { "hfEmphasis", "0" }, Case { "gain", "+10.0" } })
        EXPECT_EQ (ValuePopup::textFor (slider, p->parameters.getParameter (c.parameterId)), c.text) << c.parameterId;

    // Without a parameter, the slider's own value.
    EXPECT_EQ (ValuePopup::textFor (slider, nullptr), "0.50");

    // Only for the mouse, not for a slider merely sitting there.
    EXPECT_FALSE (ValuePopup::isShownFor (slider));
}

//==============================================================================
TEST (FaceplateLayers, TheComposedRestingPanelIsTheLayersThemselves)
{
    const auto lit = noiseImage (94, 95, 4);
    const auto unlit = noiseImage (94, 95, 5);

    // The layers' own size, a smaller one and exactly twice it, so that drawing without scaling,
    // shrinking and enlarging are all covered.
    for (const auto& size : { juce::Point<int> (94, 95), juce::Point<int> (70, 71), juce::Point<int> (188, 190) })
    {
        const juce::Rectangle<int> whole (size.x, size.y);

        for (const auto dimLevel : { 0.0f, 1.0f, 0.4f })
        {
            // New layers for every combination, so nothing kept from another size or level can
            // help or spoil the result.
            FaceplateLayers layers;
            const auto composed = paintedWith (size.x, size.y, [&] (juce::Graphics& g)
                                               {
                layers.draw (g, lit, unlit, dimLevel, whole);
                // Drawn twice over itself, the panel must look as if drawn once, which holds only
                // if the lit layer covers what was there. Without it, a level of 0.4 would blend
                // the unlit layer in twice and give it a share of 1 - 0.6 x 0.6 = 0.64.
                layers.draw (g, lit, unlit, dimLevel, whole); });
            const auto direct = paintedWith (size.x, size.y, [&] (juce::Graphics& g)
                                             {
                // The reference spells out the order: black, the lit plate at full opacity, then
                // the unlit plate at the dim level. At level 0 the last draw adds nothing, and at
                // 1 it hides the lit plate.
                g.fillAll (juce::Colours::black);
                g.drawImage (lit, 0, 0, size.x, size.y, 0, 0, 94, 95);
                g.setOpacity (dimLevel);
                g.drawImage (unlit, 0, 0, size.x, size.y, 0, 0, 94, 95); });

            const auto tolerance = size == juce::Point<int> (94, 95) ? 0 : 2; // JUCE's blit rounding alone
            EXPECT_GE (test::largestDifference (composed, direct, whole), 0);
            EXPECT_LE (test::largestDifference (composed, direct, whole), tolerance) << size.toString() << " at " << dimLevel;
        }
    }
}

TEST (FaceplateLayers, TheFlickerPatchDarkensOnlyItsArea)
{
    const auto lit = noiseImage (94, 95, 6);
    const auto dark = noiseImage (94, 95, 7);
    // The whole area has the images' own size, so no scaling blurs the patch's edges and the
    // comparisons outside it can be exact.
    const juce::Rectangle<int> whole (94, 95), patch (20, 30, 40, 20);
    FaceplateLayers layers;

    const auto without = paintedWith (94, 95, [&] (juce::Graphics& g)
                                      { layers.draw (g, lit, dark, 0.0f, whole); });
    const auto with = paintedWith (94, 95, [&] (juce::Graphics& g)
                                   {
        layers.draw (g, lit, dark, 0.0f, whole);
        layers.drawFlicker (g, dark, 0.3f, patch, whole); });

    EXPECT_FALSE (test::sameRegion (with, without, patch));
    // The patch spans columns 20 to 59 and rows 30 to 49. This compares the rows from 50 down, and
    // the next line the 20 columns to its left.
    EXPECT_TRUE (test::sameRegion (with, without, whole.withTrimmedTop (patch.getBottom())));
    EXPECT_TRUE (test::sameRegion (with, without, whole.withWidth (patch.getX())));

    // An opacity of 0 over a real patch, and a real opacity over an empty area: either one alone
    // must leave the picture exactly as it was.
    for (const auto& [alphaToTry, areaToTry] : { std::pair<float, juce::Rectangle<int>> { 0.0f, patch }, { 0.3f, {} } })
    {
        // Copies: a lambda may not capture a structured binding before C++20.
        const auto alpha = alphaToTry;
        const auto area = areaToTry;
        const auto none = paintedWith (94, 95, [&] (juce::Graphics& g)
                                       {
            layers.draw (g, lit, dark, 0.0f, whole);
            layers.drawFlicker (g, dark, alpha, area, whole); });
        EXPECT_TRUE (test::sameRegion (none, without, whole)) << alpha << ", " << area.toString();
    }
}
