// The whole editor's picture: each layer against the embedded images, and every state against the reference painter at every size.
#include "DirectPainter.h"

using namespace ambrel;

using Access = test::EditorTestAccess;

namespace
{
// Decodes one embedded PNG. The stream is told not to copy the data, which is fine because it is
// gone before the function returns; the decoded image has pixels of its own.
juce::Image embedded (const char* data, int size)
{
    juce::MemoryInputStream stream (data, (size_t) size, false);
    return juce::PNGImageFormat().decodeImage (stream);
}

/** Black, the lit faceplate, then whatever else the case draws, at 942 x 948. */
juce::Image panelWith (const std::function<void (juce::Graphics&)>& drawMore)
{
    juce::Image picture (juce::Image::ARGB, 942, 948, true);
    juce::Graphics g (picture);
    // An opaque ground first, so that translucent parts of the artwork have a known colour to
    // blend with.
    g.fillAll (juce::Colours::black);
    g.drawImageAt (embedded (AmbrelArtwork::faceplate_lit_png, AmbrelArtwork::faceplate_lit_pngSize), 0, 0);
    // Comes last, so whatever a case draws lies over the lit faceplate; the cases for the dark
    // panel cover it with the unlit one.
    drawMore (g);
    return picture;
}

// Starts at (428, 695), the corner at which the tests draw the lamp images.
const juce::Rectangle<int> lampArea (428, 695, 100, 100);
const juce::Rectangle<int> topBand (0, 0, 942, 90); // plain panel, nothing drawn over it

// Holds one editor and its processor. Members are destroyed in reverse order, so the editor goes
// before the processor it refers to, and the home goes last.
class EditorPaint : public ::testing::Test
{
protected:
    // Replaces whatever is open with a new processor and editor. The size travels through the
    // processor's stored state, the way an editor finds it when it is opened, and not through
    // setSize.
    void open (int width = 942, int height = 948)
    {
        editor.reset(); // it refers to the processor
        processor = test::processorWithStoredSize (width, height);
        editor = test::openEditor (*processor);
    }

    test::ScopedHome home;
    std::unique_ptr<TallowAudioProcessor> processor;
    std::unique_ptr<TallowAudioProcessorEditor> editor;
};
} // namespace

//==============================================================================
TEST_F (EditorPaint, AtRestTheLitPanelAndTheLitLampShow)
{
    open();
    const auto picture = test::render (*editor);

    // The references are built from the embedded images alone, so they do not depend on the
    // editor's own drawing.
    const auto lit = panelWith ([] (juce::Graphics&) {});
    const auto lampOn = panelWith ([] (juce::Graphics& g)
                                   { g.drawImageAt (embedded (AmbrelArtwork::power_on_png, AmbrelArtwork::power_on_pngSize), 428, 695); });
    const auto lampOff = panelWith ([] (juce::Graphics& g)
                                    { g.drawImageAt (embedded (AmbrelArtwork::power_off_png, AmbrelArtwork::power_off_pngSize), 428, 695); });

    EXPECT_TRUE (test::sameRegion (picture, lit, topBand));
    EXPECT_TRUE (test::sameRegion (picture, lampOn, lampArea));
    // Shows that the two lamp images differ in this area; otherwise the check above would pass for
    // either.
    EXPECT_FALSE (test::sameRegion (picture, lampOff, lampArea));
}

TEST_F (EditorPaint, WhileBypassedTheUnlitPanelAndTheRestingOffLampShow)
{
    processor = test::processorWithStoredSize (942, 948);
    // Set before the editor is opened, so that the editor starts out bypassed instead of being
    // switched while open. That is why open() is not used here.
    test::setRaw (*processor, "bypass", 1.0f);
    editor = test::openEditor (*processor);
    const auto picture = test::render (*editor);

    const auto unlit = embedded (AmbrelArtwork::faceplate_unlit_png, AmbrelArtwork::faceplate_unlit_pngSize);
    // The unlit faceplate goes over the lit one, so any translucent part of it shows the lit panel
    // beneath.
    const auto dark = panelWith ([&] (juce::Graphics& g)
                                 { g.drawImageAt (unlit, 0, 0); });
    const auto lampOff = panelWith ([&] (juce::Graphics& g)
                                    {
        g.drawImageAt (unlit, 0, 0);
        g.drawImageAt (embedded (AmbrelArtwork::power_off_png, AmbrelArtwork::power_off_pngSize), 428, 695); });

    EXPECT_TRUE (test::sameRegion (picture, dark, topBand));
    // Guards against two faceplates that look alike in the band, with which the check above would
    // prove nothing.
    EXPECT_FALSE (test::sameRegion (picture, panelWith ([] (juce::Graphics&) {}), topBand));
    EXPECT_TRUE (test::sameRegion (picture, lampOff, lampArea));
}

TEST_F (EditorPaint, EachKnobShowsTheFrameOfItsValue)
{
    // A knob's parameter, its strip of frames and its left edge; the top edge, 93, is the same for
    // the three.
    struct Knob
    {
        const char* id;
        const char* png;
        int pngSize;
        int x;
    };

    const Knob knobs[] {
        { "peakReduction", AmbrelArtwork::knob_peak_reduction_png, AmbrelArtwork::knob_peak_reduction_pngSize, 59 },
        { "hfEmphasis", AmbrelArtwork::knob_hf_emphasis_png, AmbrelArtwork::knob_hf_emphasis_pngSize, 364 },
        { "gain", AmbrelArtwork::knob_gain_png, AmbrelArtwork::knob_gain_pngSize, 657 },
    };

    // value -> frame: minimum, exact middle, maximum.
    const std::pair<float, int> positions[] { { 0.0f, 0 }, { 0.5f, 50 }, { 1.0f, 100 } };

    // Three values for each knob, each compared with its own frame and with the other two.
    for (const auto& knob : knobs)
    {
        const auto strip = embedded (knob.png, knob.pngSize);
        // The strip is a grid of 11 columns and 10 rows, read row by row, with room for 110
        // frames.
        const auto fw = strip.getWidth() / 11, fh = strip.getHeight() / 10;
        const juce::Rectangle<int> area (knob.x, 93, fw, fh);

        const auto withFrame = [&] (int frame)
        {
            // Frame 50 lies in column 50 % 11 = 6 and row 50 / 11 = 4, frame 100 in column 1 and
            // row 9. Source and target have the same size, so the frame is copied without scaling.
            return panelWith ([&] (juce::Graphics& g)
                              { g.drawImage (strip, knob.x, 93, fw, fh, (frame % 11) * fw, (frame / 11) * fh, fw, fh); });
        };

        for (const auto& [value, frame] : positions)
        {
            // Opened anew for each value, so that nothing set or painted for the previous one
            // carries over.
            open();
            test::setRaw (*processor, knob.id, value);
            const auto picture = test::render (*editor);

            EXPECT_TRUE (test::sameRegion (picture, withFrame (frame), area)) << knob.id << " at " << value;

            for (const auto& other : positions)
            {
                if (other.second != frame)
                {
                    // The knob must differ from the frames of the other two values, so a strip of
                    // equal frames or a knob that never turns cannot pass.
                    EXPECT_FALSE (test::sameRegion (picture, withFrame (other.second), area)) << knob.id << " at " << value;
                }
            }
        }
    }
}

TEST_F (EditorPaint, TheSwitchesShowTheirPositions)
{
    // Each image shows the switch in its on position and sits in a bottom corner of the panel,
    // left or right.
    struct Case
    {
        const char* id;
        const char* png;
        int pngSize;
        bool onTheRight;
    };

    const Case cases[] {
        { "mode", AmbrelArtwork::mode_limit_png, AmbrelArtwork::mode_limit_pngSize, false },
        { "stereoLink", AmbrelArtwork::link_on_png, AmbrelArtwork::link_on_pngSize, true },
    };

    for (const auto& c : cases)
    {
        open();
        const auto image = embedded (c.png, c.pngSize);
        // Worked out from the image's own size: the right one starts at 942 minus its width, and
        // both end at the bottom edge, 948.
        const juce::Rectangle<int> area (c.onTheRight ? 942 - image.getWidth() : 0, 948 - image.getHeight(), image.getWidth(), image.getHeight());
        const auto expected = panelWith ([&] (juce::Graphics& g)
                                         { g.drawImageAt (image, area.getX(), area.getY()); });

        test::setRaw (*processor, c.id, 0.0f);
        // The same reference serves for both positions: off must differ from it and on must match
        // it.
        EXPECT_FALSE (test::sameRegion (test::render (*editor), expected, area)) << c.id << " off";

        test::setRaw (*processor, c.id, 1.0f);
        // The buttons are brought into line with the parameters by hand. dontSendNotification
        // keeps their listeners from being called, so nothing but the picture depends on this
        // step.
        test::button (*editor, "mode").setToggleState (processor->modeParam->load() >= 0.5f, juce::dontSendNotification);
        test::button (*editor, "stereoLink").setToggleState (processor->stereoLinkParam->load() >= 0.5f, juce::dontSendNotification);
        EXPECT_TRUE (test::sameRegion (test::render (*editor), expected, area)) << c.id << " on";
    }
}

//==============================================================================
TEST_F (EditorPaint, TheMeterFrameFillsItsRectangle)
{
    // 706 x 711: x = 92 * 0.7494692 = 68.95 -> 69, y = 302 * 0.75 = 226.5 -> 227 (halves away from zero).
    const juce::Rectangle<int> meterArea (69, 227, 568, 405);

    for (const auto bypassed : { false, true })
    {
        // The second pass adds the unlit frames; the lit ones from the first pass are still there,
        // so the bypassed editor has to choose between two complete sets.
        const auto folder = home.meterFolder (bypassed ? "VUOff" : "VUOn");
        test::writeSolidFrame (folder, 0, 758, 540, test::frameColour (0, ! bypassed));
        test::writeSolidFrame (folder, 100, 758, 540, test::frameColour (100, ! bypassed));

        // The editor goes first, as the next line replaces the processor it refers to.
        editor.reset();
        processor = test::processorWithStoredSize (706, 711);
        test::setRaw (*processor, "bypass", bypassed ? 1.0f : 0.0f);
        editor = test::openEditor (*processor);

        // 0 dB must show frame 0 and -10 dB frame 100. These are the two frames on disk, so a
        // level that led to another index would find no file.
        for (const auto& [db, frame] : { std::pair<float, int> { 0.0f, 0 }, { -10.0f, 100 } })
        {
            // Written straight into the animation's state with no tick before the render, so the
            // picture must follow this exact level.
            Access::animation (*editor).meterDb = db;
            const auto picture = test::render (*editor);
            const auto colour = test::frameColour (frame, ! bypassed);

            // One pixel in from the corners: the resampler leaves the outermost pixels a shade translucent.
            for (auto corner : { meterArea.getTopLeft() + juce::Point<int> (1, 1), meterArea.getBottomRight() - juce::Point<int> (2, 2), meterArea.getCentre() })
                EXPECT_EQ (picture.getPixelAt (corner.x, corner.y), colour) << "frame " << frame << " at " << corner.toString();

            // One pixel left of the meter, one above it, and getBottomRight(), which is exclusive:
            // (69 + 568, 227 + 405) = (637, 632), the first pixel beyond the corner. The panel is
            // painted there, so the test asks for another colour and not for transparency.
            for (auto outside : { meterArea.getTopLeft() - juce::Point<int> (1, 0), meterArea.getTopLeft() - juce::Point<int> (0, 1), meterArea.getBottomRight() })
                EXPECT_NE (picture.getPixelAt (outside.x, outside.y), colour) << "frame " << frame << " at " << outside.toString();
        }
    }
}

TEST_F (EditorPaint, NoMeterIsDrawnWithoutFrames)
{
    open (942, 948);
    Access::tick (*editor);
    const auto picture = test::render (*editor);

    // The lamp sits inside the meter's rectangle and is visible.
    const auto direct = test::paintDirectly (*editor);
    // No tolerance: at 942 x 948 the images are drawn at their own size.
    EXPECT_TRUE (test::sameRegion (picture, direct, picture.getBounds()));
    // Confirms that the set really has no frame to give. Otherwise both painters could have drawn
    // one and still agreed.
    EXPECT_FALSE (test::MeterTestAccess::litFrames (Access::meterFrames (*editor)).getFrame (0, 758, 540).isValid());
}

//==============================================================================
namespace
{
// A change applied to an editor that has already been painted once, to be compared with the
// reference afterwards.
struct PaintState
{
    const char* name;
    std::function<void (TallowAudioProcessor&, TallowAudioProcessorEditor&)> apply;
};

void setKnobs (TallowAudioProcessor& p, float peak, float hf, float gain)
{
    test::setRaw (p, "peakReduction", peak);
    test::setRaw (p, "hfEmphasis", hf);
    test::setRaw (p, "gain", gain);
}

// The parameter is the editor's size. No state writes meter frames, so these pictures are compared
// without a meter.
class EditorPicture : public ::testing::TestWithParam<juce::Point<int>>
{
protected:
    test::ScopedHome home;
};
} // namespace

// The editor keeps scaled copies of its images; the picture must be the one that
// resampling every image at every paint gives.
TEST_P (EditorPicture, IsTheSameAsDrawingEveryImageScaled)
{
    const auto size = GetParam();

    const PaintState states[] {
        { "fresh", [] (auto&, auto&) {} },
        { "knobs turned", [] (auto& p, auto&)
          { setKnobs (p, 0.13f, 0.77f, 1.0f); } },
        { "bypassed", [] (auto& p, auto& e)
          {
              test::setRaw (p, "bypass", 1.0f);
              test::button (e, "bypass").setToggleState (true, juce::dontSendNotification);
              // Level and target are made equal, so the panel is fully dark and at rest; the next
              // two states have them differ, which is a fade under way.
              Access::animation (e).dimLevel = Access::animation (e).dimTarget = 1.0f;
          } },
        { "coming on", [] (auto&, auto& e)
          {
              // Halfway through the fade, on the way to 0, the lit panel.
              Access::animation (e).dimLevel = 0.5f;
              Access::animation (e).dimTarget = 0.0f;
          } },
        { "going dark", [] (auto&, auto& e)
          {
              Access::animation (e).dimLevel = 0.13f;
              Access::animation (e).dimTarget = 1.0f;
          } },
        { "flicker", [] (auto&, auto& e)
          {
              Access::animation (e).flickerAlpha = 0.2f;
              // Derived from the editor's size so that it stays inside at each size tested. At 942
              // x 948 integer division gives (188, 316, 235, 135).
              Access::animation (e).flickerArea = { e.getWidth() / 5, e.getHeight() / 3, e.getWidth() / 4, e.getHeight() / 7 };
          } },
        { "switches on", [] (auto& p, auto& e)
          {
              test::setRaw (p, "mode", 1.0f);
              test::setRaw (p, "stereoLink", 1.0f);
              test::button (e, "mode").setToggleState (true, juce::dontSendNotification);
              test::button (e, "stereoLink").setToggleState (true, juce::dontSendNotification);
          } },
    };

    for (const auto& state : states)
    {
        // A new pair for each state, so the changes do not add up. The editor is declared second
        // and is therefore destroyed first.
        auto p = test::processorWithStoredSize (size.x, size.y);
        auto editor = test::openEditor (*p);
        // Stops this size if the stored size was not taken over, as the comparisons would then be
        // about another size.
        ASSERT_EQ (editor->getWidth(), size.x);

        // Paint once before the change too, so that stale scaled copies would show.
        test::render (*editor);
        state.apply (*p, *editor);

        const auto picture = test::render (*editor);
        const auto direct = test::paintDirectly (*editor);
        // At 942 x 948 nothing is scaled and the pictures must be identical. At other sizes a
        // scaled copy drawn in place may differ from direct resampling by rounding.
        const auto tolerance = size == juce::Point<int> (942, 948) ? 0 : test::blitRounding;
        EXPECT_LE (test::largestDifference (picture, direct, picture.getBounds()), tolerance) << state.name << " at " << size.x << " x " << size.y;
        // A negative difference means the pictures could not be compared. It would pass the upper
        // limit above, so it is ruled out here.
        EXPECT_GE (test::largestDifference (picture, direct, picture.getBounds()), 0) << "sizes differ";
    }
}

// Sizes below and above the artwork's own, from about a quarter to double. Some scale by slightly
// different factors across and down: 706 / 942 = 0.7495 but 711 / 948 = 0.75. The others include
// two thirds, 628 x 632, and the uneven 1001 x 1007.
INSTANTIATE_TEST_SUITE_P (Sizes,
                          EditorPicture,
                          ::testing::Values (juce::Point<int> (706, 711),
                                             juce::Point<int> (942, 948),
                                             juce::Point<int> (628, 632),
                                             juce::Point<int> (235, 237),
                                             juce::Point<int> (1884, 1896),
                                             juce::Point<int> (1001, 1007)),
                          [] (const auto& instance)
                          { return test::sizeName (instance.param); });

TEST_F (EditorPaint, AResizeRedrawsTheScaledCopiesAtTheNewSize)
{
    open (942, 948);
    // Makes the editor paint at the first size, so that any scaled copies it keeps exist before
    // the resize.
    test::render (*editor);
    // The same editor is resized, not a new one opened: copies kept from 942 x 948 would show in
    // the next picture.
    editor->setSize (706, 711);
    const auto difference = test::largestDifference (test::render (*editor), test::paintDirectly (*editor), { 0, 0, 706, 711 });
    // Needed beside the upper limit, which a negative result for pictures of unequal size would
    // also satisfy.
    EXPECT_GE (difference, 0);
    EXPECT_LE (difference, test::blitRounding);
}
