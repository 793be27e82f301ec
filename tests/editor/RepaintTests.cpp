// Repainting only what changed: the comparison of two looks, the areas it names, and a long sequence of ticks whose partly repainted picture must stay that of a whole repaint.
#include "EditorTestSupport.h"

#include "AllocationCounter.h"
#include "ui/PanelChanges.h"
#include "ui/ValuePopup.h"

#include <optional>

using namespace ambrel;

using Access = test::EditorTestAccess;
using ambrel::ui::ChangedAreas;
using ambrel::ui::PanelAreas;
using ambrel::ui::PanelLook;

namespace
{
// Copies the areas into a vector, whose comparison also covers their number and order; the
// expected lists below must therefore name areas in the order they were added.
std::vector<juce::Rectangle<int>> listOf (const ChangedAreas& changed)
{
    return { changed.begin(), changed.end() };
}

// The places at the design's full size. Several overlap, such as the lamp and the meter, so a test
// that changes a single part can tell exactly which area was named for it.
PanelAreas someAreas()
{
    PanelAreas areas;
    areas.lamp = { 428, 695, 100, 100 };
    areas.meter = { 92, 302, 758, 540 };
    areas.modeSwitch = { 0, 797, 252, 151 };
    areas.linkSwitch = { 710, 794, 232, 154 };
    areas.knobs = { juce::Rectangle<int> (59, 93, 228, 226), { 364, 93, 214, 226 }, { 657, 93, 228, 226 } };
    areas.popups = { juce::Rectangle<int> (0, 329, 942, 33), { 0, 329, 942, 33 }, { 0, 329, 942, 33 } };
    return areas;
}

PanelLook restingLook()
{
    PanelLook look;
    look.editorBounds = { 0, 0, 942, 948 };
    look.knobFrames = { 50, 0, 46 };
    // Static, so that each call returns a look with the same address. Looks made by two separate
    // calls are compared further down, and a differing address would count as a new meter image.
    static const int someFrame = 0;
    look.meterPixels = &someFrame; // an identity only
    return look;
}
} // namespace

//==============================================================================
TEST (ChangedAreas, KeepsEachPixelOnceAndIgnoresEmptyAreas)
{
    ChangedAreas changed;
    changed.add ({});
    EXPECT_TRUE (test::isEmpty (changed));

    changed.add ({ 10, 10, 20, 20 });
    changed.add ({ 12, 12, 5, 5 }); // inside the first
    EXPECT_EQ (listOf (changed), (std::vector<juce::Rectangle<int>> { { 10, 10, 20, 20 } }));

    changed.add ({ 100, 0, 10, 10 });
    // An area already in the list goes when a later one contains it, so the order of adding does
    // not decide whether small areas survive.
    changed.add ({ 0, 0, 200, 200 }); // swallows both
    EXPECT_EQ (listOf (changed), (std::vector<juce::Rectangle<int>> { { 0, 0, 200, 200 } }));

    changed.clear();
    EXPECT_TRUE (test::isEmpty (changed));
}

TEST (ChangedAreas, MoreAreasThanItHoldsStillCoverEveryOne)
{
    ChangedAreas changed;
    juce::RectangleList<int> added;

    for (int i = 0; i < 40; ++i)
    {
        // The areas are 10 wide and 20 apart, so none touches or contains another, and the list
        // cannot be shortened by dropping areas that lie inside others.
        const juce::Rectangle<int> area (i * 20, (i % 3) * 50, 10, 10);
        changed.add (area);
        added.add (area);
    }

    // The capacity is a hard limit, so once it is full, areas have to be joined. The joined areas
    // may cover more than was added but never less, because a pixel left out would stay stale on
    // screen.
    EXPECT_LE (test::count (changed), ChangedAreas::capacity);
    const auto covered = test::toRectangleList (changed);

    for (const auto& area : added)
        EXPECT_TRUE (covered.containsRectangle (area)) << area.toString();
}

//==============================================================================
namespace
{
struct ChangeCase
{
    const char* name;
    std::function<void (PanelLook&)> change;
    // Takes the two looks as well as the areas, because some answers, such as the editor's new
    // bounds or the meter's changed part, stand only in the look.
    std::function<std::vector<juce::Rectangle<int>> (const PanelAreas&, const PanelLook& before, const PanelLook& now)> expected;
};
} // namespace

TEST (PanelChanges, EachChangeNamesTheAreaItsPartIsDrawnIn)
{
    using Areas = std::vector<juce::Rectangle<int>>;
    const juce::Rectangle<int> patch (40, 50, 220, 105);

    // Each case changes a copy of the resting look, and the list must hold exactly the expected
    // areas: one too many is wasted painting, one too few a stale part. A changed dim level or
    // editor size asks for the whole editor, while a changed target with the level still the same
    // concerns only the lamp.
    const ChangeCase cases[] {
        { "nothing", [] (PanelLook&) {}, [] (auto&, auto&, auto&)
          { return Areas {}; } },
        { "fade", [] (PanelLook& l)
          { l.dimLevel = 0.5f; l.dimTarget = 1.0f; },
          [] (auto&, auto&, auto& now)
          { return Areas { now.editorBounds }; } },
        { "new size", [] (PanelLook& l)
          { l.editorBounds = { 0, 0, 706, 711 }; },
          [] (auto&, auto&, auto& now)
          { return Areas { now.editorBounds }; } },
        { "fade heading the other way", [] (PanelLook& l)
          { l.dimTarget = 1.0f; },
          [] (auto& a, auto&, auto&)
          { return Areas { a.lamp }; } },
        { "meter image changed in place", [] (PanelLook& l)
          {
              // One revision on from the look before, so the area describes everything that
              // differs and is enough by itself.
              l.meterChange.revision = 1;
              l.meterChange.area = { 400, 400, 30, 20 }; },
          [] (auto&, auto&, auto& now)
          { return Areas { now.meterChange.area }; } },
        { "meter image changed in place twice since", [] (PanelLook& l)
          {
              // Two revisions on, the area describes only the latest change. What the one before
              // it touched is no longer known, so the whole meter has to be repainted.
              l.meterChange.revision = 2;
              l.meterChange.area = { 400, 400, 30, 20 }; },
          [] (auto& a, auto&, auto&)
          { return Areas { a.meter }; } },
        { "meter image changed in place to the same pixels", [] (PanelLook& l)
          { l.meterChange.revision = 1; },
          [] (auto&, auto&, auto&)
          { return Areas {}; } },
        { "frame loaded for the same index", [] (PanelLook& l)
          { l.meterPixels = nullptr; },
          [] (auto& a, auto&, auto&)
          { return Areas { a.meter }; } },
        { "unlit set", [] (PanelLook& l)
          { l.meterUnlit = true; },
          [] (auto& a, auto&, auto&)
          { return Areas { a.meter }; } },
        { "middle knob turned", [] (PanelLook& l)
          { l.knobFrames[1] = 7; },
          [] (auto& a, auto&, auto&)
          { return Areas { a.knobs[1] }; } },
        { "mode switch", [] (PanelLook& l)
          { l.modeOn = true; },
          [] (auto& a, auto&, auto&)
          { return Areas { a.modeSwitch }; } },
        { "link switch", [] (PanelLook& l)
          { l.linkOn = true; },
          [] (auto& a, auto&, auto&)
          { return Areas { a.linkSwitch }; } },
        { "pop-up shown", [] (PanelLook& l)
          { l.popupShown[2] = true; },
          [] (auto& a, auto&, auto&)
          { return Areas { a.popups[2] }; } },
        { "flicker appears", [patch] (PanelLook& l)
          { l.flickerAlpha = 0.2f; l.flickerArea = patch; },
          [patch] (auto&, auto&, auto&)
          { return Areas { patch }; } },
    };

    const auto areas = someAreas();

    for (const auto& c : cases)
    {
        const auto before = restingLook();
        auto now = before;
        c.change (now);

        ChangedAreas changed;
        // Both looks are passed in, so the comparison keeps no memory of its own; the list is new
        // for each case and holds only this case's areas.
        ambrel::ui::findChanges (before, now, areas, changed);
        EXPECT_EQ (listOf (changed), c.expected (areas, before, now)) << c.name;
    }
}

TEST (PanelChanges, AMovingOrFadingPatchRepaintsWhereItWasAndWhereItIs)
{
    auto before = restingLook();
    before.flickerAlpha = 0.2f;
    before.flickerArea = { 40, 50, 220, 105 };

    auto moved = before;
    moved.flickerArea = { 46, 53, 220, 105 };
    moved.flickerAlpha = 0.156f;

    ChangedAreas changed;
    ambrel::ui::findChanges (before, moved, someAreas(), changed);
    // The two patches overlap over most of their area, yet both are listed whole: an area is
    // dropped only when it lies inside another, not when it merely overlaps. The old place is
    // needed to wipe the patch away, the new one to draw it.
    EXPECT_EQ (listOf (changed), (std::vector<juce::Rectangle<int>> { before.flickerArea, moved.flickerArea }));

    // Gone: an opacity of 0 is not drawn, whatever area is left behind.
    auto gone = moved;
    gone.flickerAlpha = 0.0f;
    // The list is emptied before each further comparison, so that areas from the one before cannot
    // satisfy or spoil the check.
    changed.clear();
    ambrel::ui::findChanges (moved, gone, someAreas(), changed);
    EXPECT_EQ (listOf (changed), (std::vector<juce::Rectangle<int>> { moved.flickerArea }));

    // A shown pop-up is repainted at every tick, and once more when it goes.
    auto hovered = restingLook();
    hovered.popupShown[0] = true;
    changed.clear();
    ambrel::ui::findChanges (hovered, hovered, someAreas(), changed);
    EXPECT_EQ (listOf (changed), (std::vector<juce::Rectangle<int>> { someAreas().popups[0] }));
    changed.clear();
    ambrel::ui::findChanges (hovered, restingLook(), someAreas(), changed);
    EXPECT_EQ (listOf (changed), (std::vector<juce::Rectangle<int>> { someAreas().popups[0] }));
}

TEST (ValuePopupArea, HoldsTheBoxForAnyTextInsideTheEditor)
{
    struct Case
    {
        juce::Rectangle<int> slider;
        float scaleY;
        juce::Rectangle<int> editor;
    };

    const Case cases[] {
        { { 653, 93, 235, 235 }, 1.0f, { 0, 0, 942, 948 } },
        { { 58, 93, 235, 235 }, 0.75f, { 0, 0, 706, 711 } },
        { { 1306, 186, 470, 470 }, 2.0f, { 0, 0, 1884, 1896 } },
        { { 10, 200, 60, 60 }, 0.25f, { 0, 0, 235, 237 } }, // pushed up from the bottom edge
    };

    for (const auto& c : cases)
    {
        // The area is asked for without any text, so it has to hold the widest box that can occur.
        // It can then be repainted without measuring the text first.
        const auto area = ambrel::ui::ValuePopup::areaFor (c.slider, c.scaleY, c.editor);
        const auto fontHeight = ambrel::ui::ValuePopup::fontHeightFor (c.scaleY);

        // The widths run from no text, where the minimum width applies, to 2000, far beyond the
        // limit of 14 font heights.
        for (auto textWidth : { 0.0f, 30.0f, 120.0f, 2000.0f })
        {
            const auto box = ambrel::ui::ValuePopup::boxFor (c.slider, textWidth, fontHeight, c.scaleY, c.editor.getWidth(), c.editor.getHeight());
            // A box can lie on half pixels, so it is widened to whole ones: 735.5 to 805.5 touches
            // pixels 735 to 805. The part outside the editor is cut off, as it cannot be seen.
            const auto drawn = box.getSmallestIntegerContainer().getIntersection (c.editor);
            EXPECT_TRUE (area.contains (drawn)) << area.toString() << " misses " << drawn.toString();
        }

        EXPECT_TRUE (c.editor.contains (area));
    }
}

//==============================================================================
namespace
{
/** An editor of the given size over small needle frames, which the window scales up: the
    lit set's frames 0 to lastLitFrame and the unlit set's frame 0. */
struct EditorOverNeedleFrames
{
    EditorOverNeedleFrames (int lastLitFrame, juce::Point<int> size)
    {
        // The frames and the stored size are put in place before the editor opens, so it finds
        // both from its first moment. The unlit set gets a single frame, which is enough while the
        // needle rests in the dark.
        test::writeNeedleFrames (home.meterFolder ("VUOn"), 0, lastLitFrame);
        test::writeNeedleFrames (home.meterFolder ("VUOff"), 0, 0);
        processor = test::processorWithStoredSize (size.x, size.y);
        editor = test::openEditor (*processor);
    }

    // Declared first and so destroyed last: the temporary home outlives the processor and the
    // editor that were set up over it.
    test::ScopedHome home;
    std::unique_ptr<TallowAudioProcessor> processor;
    std::unique_ptr<TallowAudioProcessorEditor> editor; // goes before the processor
};

/** The window after the tick: what it showed, painted again only inside the areas the tick named. */
void paintChanges (TallowAudioProcessorEditor& editor, juce::Image& screen)
{
    const auto& changes = Access::changedAreas (editor);

    if (test::isEmpty (changes))
        return;

    // The context is clipped to the changed areas. The editor then paints itself completely, but
    // only pixels inside the clip reach the image; all others keep what earlier ticks left there,
    // as in a real window.
    juce::LowLevelGraphicsSoftwareRenderer context (screen, {}, test::toRectangleList (changes));
    juce::Graphics g (context);
    editor.paintEntireComponent (g, true);
}

class PartialRepaint : public ::testing::TestWithParam<juce::Point<int>>
{
protected:
    void SetUp() override
    {
        panel.emplace (200, GetParam());
        processor = panel->processor.get();
        editor = panel->editor.get();
        // A stored size that was not taken over would silently run every test at another scale, so
        // setting up stops here.
        ASSERT_EQ (editor->getBounds().getBottomRight(), GetParam());
        // One full painting is the starting point; from here on the image is changed only through
        // the named areas.
        screen = test::render (*editor);
    }

    void TearDown() override { panel.reset(); }

    /** One timer tick and the repaint it asks for; the window must then show what a
        whole repaint shows. */
    void tick (const juce::String& moment)
    {
        Access::tick (*editor);
        paintChanges (*editor, screen);
        ++ticks;
        // The image is never refreshed as a whole, so an area missed at one tick stays wrong and
        // shows up at that tick or a later one. No tolerance is given, since both pictures come
        // from the same painting code at the same size.
        EXPECT_EQ (test::largestDifference (screen, test::render (*editor), screen.getBounds()), 0) << moment << ", tick " << ticks;
    }

    std::optional<EditorOverNeedleFrames> panel;
    TallowAudioProcessor* processor = nullptr;
    TallowAudioProcessorEditor* editor = nullptr;
    juce::Image screen;
    int ticks = 0;
};
} // namespace

TEST_P (PartialRepaint, ShowsWhatAWholeRepaintShowsAfterEveryTick)
{
    // The needle falls, rests and returns, loading a new frame nearly every tick.
    processor->meterReductionDb = -10.0f;
    for (int i = 0; i < 14; ++i)
        tick ("needle falling");

    processor->meterReductionDb = 0.0f;
    for (int i = 0; i < 10; ++i)
        tick ("needle returning");

    test::setRaw (*processor, "gain", 0.9f);
    tick ("knob turned");
    test::setRaw (*processor, "mode", 1.0f);
    tick ("mode switched");
    test::setRaw (*processor, "stereoLink", 1.0f);
    test::setRaw (*processor, "peakReduction", 0.1f);
    tick ("link switched, knob turned");

    // Dark and back: the faceplate and lamp fade, the meter changes set.
    test::setRaw (*processor, "bypass", 1.0f);
    for (int i = 0; i < 6; ++i)
        tick ("going dark");

    test::setRaw (*processor, "bypass", 0.0f);
    for (int i = 0; i < 45; ++i)
        tick ("coming on");

    // Lit again: patches come, drift, bounce and fade while the needle moves.
    Access::animation (*editor).random.setSeed (1234);
    processor->meterReductionDb = -4.0f;
    int ticksWithPatch = 0;

    for (int i = 0; i < 150; ++i)
    {
        tick ("flicker");
        // Counts the ticks on which a patch is really visible. Without the check after the loop, a
        // seed that gave no patches would let the comparison pass without testing them.
        ticksWithPatch += Access::animation (*editor).flickerAlpha > 0.0f ? 1 : 0;
    }

    EXPECT_GT (ticksWithPatch, 10) << "the sequence must show the flicker";
}

TEST_P (PartialRepaint, AStillPanelRepaintsNothingAndAMovingNeedleOnlyPartsOfTheMeter)
{
    processor->meterReductionDb = -6.0f;
    for (int i = 0; i < 60; ++i)
        Access::tick (*editor); // settled, with the flicker held off below

    // Frames not learnt yet are loaded as images of their own, and each repaints the whole meter.
    ASSERT_TRUE (test::MeterTestAccess::waitUntilFramesLearnt (test::MeterTestAccess::litFrames (Access::meterFrames (*editor)), 20000));

    Access::animation (*editor).random.setSeed (1);
    // Long enough for the needle to return to 0 dB at its returning rate.
    test::setRaw (*processor, "bypass", 1.0f);
    // The reduction is still set to -6 dB here, so it is the bypass that sends the needle back to
    // 0. The ticks also let the fade to dark finish, as either movement would name areas in the
    // still ticks below.
    for (int i = 0; i < 80; ++i)
        Access::tick (*editor);

    // Dark, needle at rest at 0 dB: nothing moves.
    for (int i = 0; i < 5; ++i)
    {
        Access::tick (*editor);
        EXPECT_TRUE (test::isEmpty (Access::changedAreas (*editor))) << "still tick " << i;
    }

    test::setRaw (*processor, "bypass", 0.0f);
    Access::animation (*editor).startFrom (false); // lit at once, no fade
    // This tick takes up the jump from dark to lit, which changes the whole look. Left to the
    // first measured tick, it would name far more than parts of the meter.
    Access::tick (*editor);
    processor->meterReductionDb = -12.0f;

    const auto meter = ambrel::ui::MeterFrameSets::meterArea (ambrel::ui::PanelScale (editor->getWidth(), editor->getHeight()));
    // Removes a patch that the tick above may have started, since its area would be reported along
    // with the needle's.
    Access::animation (*editor).flickerAlpha = 0.0f;

    // A seed whose first draw starts no patch.
    juce::int64 calmSeed = 1;
    // The 0.06 stands for the animation's chance of starting a patch and has to follow it: were
    // that chance raised, the seed found here might start one after all.
    while (juce::Random (calmSeed).nextFloat() < 0.06f)
        ++calmSeed;

    for (int i = 0; i < 4; ++i)
    {
        // Seeding again before each tick makes every tick begin with the same calm draw; seeding
        // once would protect only the first.
        Access::animation (*editor).random.setSeed (calmSeed);
        Access::tick (*editor);
        const auto changes = listOf (Access::changedAreas (*editor));
        // Guards the loop below, which would pass without checking anything if the needle had
        // stopped and the list were empty.
        ASSERT_FALSE (changes.empty()) << "moving tick " << i;

        for (const auto& area : changes)
        {
            EXPECT_TRUE (meter.contains (area)) << "moving tick " << i << ": " << area.toString();
            // Each area must stay below a quarter of the meter. At 706 x 711 the meter is 568 x
            // 405, so the limit is 57510 pixels, and falling back to repainting the whole meter
            // fails clearly.
            EXPECT_LT (area.getWidth() * area.getHeight(), meter.getWidth() * meter.getHeight() / 4) << "moving tick " << i << ": " << area.toString();
        }
    }
}

// One size below the design's and one above it. Both give scales that are not whole numbers, so
// areas end between pixels, where a wrongly rounded edge would leave a stale line.
INSTANTIATE_TEST_SUITE_P (Sizes,
                          PartialRepaint,
                          ::testing::Values (juce::Point<int> (706, 711), juce::Point<int> (1001, 1007)),
                          [] (const auto& instance)
                          { return test::sizeName (instance.param); });

//==============================================================================
TEST (EditorTickAllocations, NoneInSteadyStateApartFromFrameLoads)
{
    // Only lit frame 0 exists, so with the needle at rest the ticks after the first few have no
    // further frame to load.
    EditorOverNeedleFrames panel (0, { 706, 711 });
    auto& processor = panel.processor;
    auto& editor = panel.editor;
    Access::animation (*editor).random.setSeed (77);

    // The first ticks load frame 0 of the lit set.
    for (int i = 0; i < 3; ++i)
        Access::tick (*editor);

    {
        int ticksWithPatch = 0;
        // Counts from here to the end of the block, so the loading ticks above stay outside it.
        test::ScopedAllocationCounter counter;

        for (int i = 0; i < 200; ++i)
        {
            Access::tick (*editor);
            ticksWithPatch += Access::animation (*editor).flickerAlpha > 0.0f ? 1 : 0;
        }

        EXPECT_EQ (counter.count(), 0u) << "lit, needle still, flicker running";
        // Shows that patches did appear; otherwise the zero above would say nothing about the
        // flicker.
        EXPECT_GT (ticksWithPatch, 0);
    }

    // Bypass: the first tick loads the unlit set's frame; the fade after it allocates nothing.
    test::setRaw (*processor, "bypass", 1.0f);
    Access::tick (*editor);

    {
        test::ScopedAllocationCounter counter;

        for (int i = 0; i < 10; ++i)
            Access::tick (*editor);

        EXPECT_EQ (counter.count(), 0u) << "fading dark";
    }

    // The fade has reached its end exactly, so the counted ticks include the arrival at full dark
    // and not just the way there.
    EXPECT_EQ (Access::animation (*editor).dimLevel, 1.0f);
}

TEST (EditorTickAllocations, NoneWithTheNeedleMovingOverLearntFrames)
{
    EditorOverNeedleFrames panel (200, { 706, 711 });
    auto& processor = panel.processor;
    auto& editor = panel.editor;
    Access::tick (*editor);
    ASSERT_TRUE (test::MeterTestAccess::waitUntilFramesLearnt (test::MeterTestAccess::litFrames (Access::meterFrames (*editor)), 20000));

    // A first sweep shows each frame once, at the editor's size.
    const auto sweep = [&] (int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            // A ramp from 0 down to -11.7 dB over 40 ticks, then back to 0: tick 20 asks for -6
            // dB. Both calls below use multiples of 40, so the second sweep continues the pattern
            // without a break.
            processor->meterReductionDb = -12.0f * (float) (i % 40) / 40.0f;
            Access::tick (*editor);
        }
    };

    sweep (80);
    // The revision is read before and after the counted block, which leaves these calls out of the
    // allocation count.
    const auto revisionBefore = Access::meterFrames (*editor).lastChange (false, ambrel::ui::PanelScale (706, 711)).revision;

    {
        test::ScopedAllocationCounter counter;
        sweep (120);
        EXPECT_EQ (counter.count(), 0u) << "lit, needle moving over learnt frames";
    }

    const auto revisionAfter = Access::meterFrames (*editor).lastChange (false, ambrel::ui::PanelScale (706, 711)).revision;
    // The counted sweep has 120 ticks, so more than 60 revisions means the meter image changed on
    // over half of them. A needle standing still would also allocate nothing and prove nothing.
    EXPECT_GT (revisionAfter - revisionBefore, 60u) << "the needle must have moved on most ticks";
}
