// The animation: the fade, needle and flicker sequences of PanelAnimation, and how the editor's timer feeds it and the meter frames.
#include "EditorTestSupport.h"

using namespace ambrel;

using ambrel::ui::PanelAnimation;

namespace
{
/** Ticks an animation of an editor of a given size, as the editor's timer would. */
struct AnimationDriver
{
    // The default size is 706 x 711, three quarters of the 942 x 948 design. It matters only to
    // the flicker tests, whose patches are sized and placed from it.
    explicit AnimationDriver (int width = 706, int height = 711)
    {
        inputs.width = width;
        inputs.height = height;
    }

    /** Bypass as the host sets it, with the button following at once. */
    void setBypass (bool on)
    {
        inputs.bypassParameterOn = on;
        inputs.bypassButtonOn = on;
    }

    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            animation.tick (inputs);
    }

    PanelAnimation animation;
    // Inputs persist between ticks, so a test sets only what it changes. The needle tests that
    // leave the published reduction alone rely on its default giving a target of 0 dB.
    PanelAnimation::Inputs inputs;
};
} // namespace

//==============================================================================
TEST (PanelAnimationFade, SwitchingBypassOnDarkensWithinFourTicks)
{
    AnimationDriver d;
    d.setBypass (true);

    // Each tick leaves exp(-(1/30) / 0.015) = 0.108368 of the distance to 1, which is a 15 ms time
    // constant at 30 ticks a second. After two ticks the level is 1 - 0.108368 squared = 0.988256.
    const float expected[] { 0.891632f, 0.988256f, 0.998727f };

    for (auto value : expected)
    {
        d.tick();
        EXPECT_NEAR (d.animation.dimLevel, value, 1.0e-6f);
        EXPECT_EQ (d.animation.dimTarget, 1.0f);
    }

    // After the third tick 0.0013 is still missing; the fourth would leave about 0.00014, close
    // enough for the level to land on exactly 1. Exact equality matters because later code can
    // then treat the fade as finished.
    d.tick();
    EXPECT_EQ (d.animation.dimLevel, 1.0f) << "snaps to the target";
}

// The way back uses a 200 ms time constant: each tick multiplies the level by exp(-1/6) =
// 0.846482. That gives 0.0216 after 23 ticks and 0.0183 after 24, the first value under 0.02.
// After 41 ticks it is 0.00108, and the next step, to 0.00091, snaps to 0.
TEST (PanelAnimationFade, SwitchingBypassOffFadesBackSlowly)
{
    AnimationDriver d;
    d.animation.startFrom (true);
    ASSERT_EQ (d.animation.dimLevel, 1.0f);
    d.setBypass (false);

    int firstBelowFlickerGate = 0, snapped = 0;
    auto previous = d.animation.dimLevel;

    for (int t = 1; t <= 60 && snapped == 0; ++t)
    {
        d.tick();
        const auto level = d.animation.dimLevel;

        // The tick that snaps to 0 is left out, since its ratio to the previous level is 0 and not
        // the decay factor.
        if (level > 0.0f)
        {
            EXPECT_NEAR (level / previous, 0.846482f, 1.0e-5f) << "tick " << t;
        }

        if (firstBelowFlickerGate == 0 && level < 0.02f)
            firstBelowFlickerGate = t;

        if (level == 0.0f)
            snapped = t;

        previous = level;
    }

    EXPECT_EQ (firstBelowFlickerGate, 24);
    EXPECT_EQ (snapped, 42);
}

TEST (PanelAnimationFade, StartsAtRestInEitherLook)
{
    for (const auto bypassed : { false, true })
    {
        PanelAnimation animation;
        animation.startFrom (bypassed);
        EXPECT_EQ (animation.dimLevel, bypassed ? 1.0f : 0.0f);
        EXPECT_EQ (animation.dimTarget, animation.dimLevel);
    }
}

// The two inputs are set apart on purpose: the fade must start from the parameter even while the
// button still shows the old state. One tick from rest gives 0.89, well over the 0.5 asked for.
TEST (PanelAnimationFade, FollowsTheParameterNotTheButton)
{
    AnimationDriver d;
    d.inputs.bypassParameterOn = true;
    d.inputs.bypassButtonOn = false;
    d.tick();
    EXPECT_EQ (d.animation.dimTarget, 1.0f);
    EXPECT_GT (d.animation.dimLevel, 0.5f);
}

//==============================================================================
TEST (PanelAnimationNeedle, FallsFastTowardsTheReduction)
{
    AnimationDriver d;
    d.inputs.publishedReductionDb = -10.0f;

    // One tick covers 1 - 1/e of the gap, so -10 dB is approached through -6.3212, -8.6466 and
    // -9.5021. Frames are 0.1 dB apart, so -8.6466 dB is 86.466 steps and shows frame 86.
    const struct
    {
        float db;
        int frame;
    } expected[] { { -6.3212f, 63 }, { -8.6466f, 86 }, { -9.5021f, 95 } };

    for (const auto& e : expected)
    {
        d.tick();
        EXPECT_NEAR (d.animation.meterDb, e.db, 1.0e-4f);
        EXPECT_EQ (d.animation.meterFrame(), e.frame);
    }
}

TEST (PanelAnimationNeedle, ReturnsSlowly)
{
    AnimationDriver d;
    d.animation.meterDb = -10.0f;

    // With a target of 0 dB each tick keeps exp(-0.12) = 0.886920 of the reading, a far slower
    // step than the fall: -10 becomes -8.8692, then -7.8663.
    for (auto db : { -8.8692f, -7.8663f, -6.9768f })
    {
        d.tick();
        EXPECT_NEAR (d.animation.meterDb, db, 1.0e-4f);
    }
}

TEST (PanelAnimationNeedle, StaysOnTheScale)
{
    struct Case
    {
        float published, settles;
    };

    // Both published values lie off the scale, and the needle has to settle on the nearest end.
    // 200 ticks are enough even for the slow return, where -5 dB shrinks by exp(-24).
    for (const auto& c : { Case { -35.0f, -20.0f }, Case { 3.0f, 0.0f } })
    {
        AnimationDriver d;
        d.animation.meterDb = -5.0f;
        d.inputs.publishedReductionDb = c.published;
        d.tick (200);
        EXPECT_NEAR (d.animation.meterDb, c.settles, 1.0e-4f) << "published " << c.published;
        EXPECT_GE (d.animation.meterDb, -20.0f);
        EXPECT_LE (d.animation.meterDb, 0.0f);
    }
}

TEST (PanelAnimationNeedle, RestsWhileTheBypassButtonIsOn)
{
    AnimationDriver d;
    d.inputs.publishedReductionDb = -10.0f;
    d.animation.meterDb = -10.0f;
    // The published reduction still equals the needle's position, so without the button the needle
    // would stand still. The button replaces the target with 0 dB, and the first step is the same
    // -8.8692 as in the plain return.
    d.inputs.bypassButtonOn = true;

    d.tick();
    EXPECT_NEAR (d.animation.meterDb, -8.8692f, 1.0e-4f);
}

TEST (PanelAnimationNeedle, FrameRoundsHalvesAwayFromZero)
{
    struct Case
    {
        float db;
        int frame;
    };

    // The frame is the reading times 200 / -20, rounded and held within 0 to 200. So -0.05 dB
    // gives 0.5 and goes up to frame 1, -0.04 gives 0.4 and stays at 0, and readings beyond either
    // end use the end frame.
    for (const auto& c : { Case { -0.05f, 1 },
                           Case { -7.34f, 73 },
                           Case { -20.0f, 200 },
                           Case { -35.0f, 200 },
                           Case { -10.0f, 100 },
                           Case { 0.0f, 0 },
                           Case { 0.5f, 0 },
                           Case { -0.04f, 0 } })
        EXPECT_EQ (PanelAnimation::meterFrameFor (c.db), c.frame) << c.db;
}

//==============================================================================
namespace
{
// The ranges are the 942 x 948 ones, 220 to 280 wide and 105 to 145 high, scaled to the editor and
// truncated. At 706 x 711, 220 x 706 / 942 = 164.9 gives 164 and 145 x 0.75 = 108.75 gives 108.
struct PatchLimits
{
    juce::Point<int> editorSize;
    juce::Range<int> widths, heights; // inclusive
};

class PanelAnimationFlicker : public ::testing::TestWithParam<PatchLimits>
{
};
} // namespace

TEST_P (PanelAnimationFlicker, PatchesKeepTheirSizeInsideTheEditorAndStayFaint)
{
    const auto limits = GetParam();
    AnimationDriver d (limits.editorSize.x, limits.editorSize.y);
    // A fixed seed makes the run repeatable, so the tick number in a failure message leads back to
    // the same patch.
    d.animation.random.setSeed (20240611);

    const juce::Rectangle<int> bounds (0, 0, limits.editorSize.x, limits.editorSize.y);
    int patches = 0;
    auto previousAlpha = 0.0f;

    for (int t = 0; t < 5000; ++t)
    {
        d.tick();
        const auto alpha = d.animation.flickerAlpha;
        const auto area = d.animation.flickerArea;

        ASSERT_GE (alpha, 0.0f);
        ASSERT_LE (alpha, 0.35f);

        if (alpha > previousAlpha + 0.05f) // a new patch starts at 0.12 or more
        {
            ++patches;
            EXPECT_GE (area.getWidth(), limits.widths.getStart()) << "tick " << t;
            EXPECT_LE (area.getWidth(), limits.widths.getEnd()) << "tick " << t;
            EXPECT_GE (area.getHeight(), limits.heights.getStart()) << "tick " << t;
            EXPECT_LE (area.getHeight(), limits.heights.getEnd()) << "tick " << t;
            // A patch is first seen after one decay step, so its brightest possible start is 0.26
            // x 0.78 = 0.2028, with 0.002 of slack.
            EXPECT_LE (alpha, 0.26f * 0.78f + 0.002f) << "tick " << t;
        }

        // The area is checked only while the patch is visible; at zero alpha nothing of it is
        // drawn.
        if (alpha > 0.0f)
        {
            ASSERT_TRUE (bounds.contains (area)) << "tick " << t << ": " << area.toString();
        }

        previousAlpha = alpha;
    }

    // 6 % of the idle ticks start a patch.
    EXPECT_GT (patches, 50);
}

INSTANTIATE_TEST_SUITE_P (EditorSizes,
                          PanelAnimationFlicker,
                          ::testing::Values (PatchLimits { { 706, 711 }, { 164, 209 }, { 78, 108 } },
                                             PatchLimits { { 942, 948 }, { 220, 280 }, { 105, 145 } },
                                             PatchLimits { { 1884, 1896 }, { 440, 560 }, { 210, 290 } },
                                             PatchLimits { { 100, 100 }, { 23, 29 }, { 11, 15 } }),
                          [] (const auto& instance)
                          { return test::sizeName (instance.param.editorSize); });

TEST (PanelAnimationFlickerGate, NoFlickerWhileBypassedOrFadingIn)
{
    AnimationDriver d;
    d.animation.startFrom (true);
    d.setBypass (true);

    // Flicker depends on chance, so several seeds are run. At 6 % a tick, 500 ungated ticks would
    // start many patches.
    for (auto seed : { 1, 2, 3 })
    {
        d.animation.random.setSeed (seed);

        for (int t = 0; t < 500; ++t)
        {
            d.tick();
            ASSERT_EQ (d.animation.flickerAlpha, 0.0f) << "bypassed, tick " << t;
        }
    }

    // A patch in flight goes out at once when bypass comes on.
    d.setBypass (false);
    // The fade out of bypass ends at tick 42, so 100 ticks leave the animation fully lit. The
    // patch is then set by hand, so that the test does not depend on chance to have one in flight.
    d.tick (100);
    d.animation.flickerAlpha = 0.2f;
    d.animation.flickerArea = { 10, 10, 200, 100 };
    d.setBypass (true);
    d.tick();
    EXPECT_EQ (d.animation.flickerAlpha, 0.0f);
    d.tick (5);
    ASSERT_EQ (d.animation.dimLevel, 1.0f);

    // Coming back, nothing flickers before the faceplate is fully lit.
    d.setBypass (false);

    // The loop stops at tick 23, the last one whose level, 0.0216, is still above 0.02. From tick
    // 24 on a patch may start.
    for (int t = 1; t < 24; ++t)
    {
        d.tick();
        ASSERT_EQ (d.animation.flickerAlpha, 0.0f) << "fading in, tick " << t;
    }
}

TEST (PanelAnimationFlickerGate, APatchDecaysAndBouncesOffTheEdges)
{
    AnimationDriver d (942, 948);
    auto& a = d.animation;
    a.random.setSeed (7);

    // A real patch is awaited first, because its random size is needed for the edge positions
    // below. The attempt limit keeps the loop finite if none appears.
    for (int attempt = 0; attempt < 10000 && a.flickerAlpha <= 0.0f; ++attempt)
        d.tick();

    ASSERT_GT (a.flickerAlpha, 0.0f);
    const auto width = a.flickerArea.getWidth();

    // Against the left edge, moving left: it stays at 0 and turns round.
    a.flickerArea.setPosition (0, 400);
    // A step is -200 / 30, about -7 pixels, which would put the patch at x = -7. It is held at 0
    // and only the sign of the velocity changes, so the speed survives the bounce.
    a.flickerVelocity = { -200.0f, 0.0f };
    a.flickerAlpha = 0.3f;
    d.tick();
    EXPECT_EQ (a.flickerArea.getPosition(), juce::Point<int> (0, 400));
    EXPECT_EQ (a.flickerVelocity.x, 200.0f);
    EXPECT_NEAR (a.flickerAlpha, 0.3f * 0.78f, 0.0021f);

    // Moving right, it advances by velocity x 1/30 s, rounded.
    d.tick();
    EXPECT_EQ (a.flickerArea.getX(), 7);

    // Against the right edge it stops at the edge and turns round.
    a.flickerArea.setX (942 - width - 2);
    // The alpha is renewed before the bounce so that decay cannot end the patch during the test.
    // Only 2 pixels of room remain for a 7-pixel step, and the velocity is still the +200 left by
    // the first bounce.
    a.flickerAlpha = 0.3f;
    d.tick();
    EXPECT_EQ (a.flickerArea.getRight(), 942);
    EXPECT_EQ (a.flickerVelocity.x, -200.0f);
    EXPECT_EQ (a.flickerArea.getWidth(), width);

    // The same at the bottom edge.
    a.flickerArea.setY (948 - a.flickerArea.getHeight() - 1);
    // Zero horizontal velocity isolates the vertical bounce. The step of 300 / 30 = 10 pixels
    // exceeds the single pixel of room.
    a.flickerVelocity = { 0.0f, 300.0f };
    a.flickerAlpha = 0.3f;
    d.tick();
    EXPECT_EQ (a.flickerArea.getBottom(), 948);
    EXPECT_EQ (a.flickerVelocity.y, -300.0f);
}

TEST (PanelAnimationFlickerGate, ASeededAnimationRepeatsItsFlicker)
{
    // Each driver has its own random generator, so equal seeds and equal inputs must give
    // bit-identical patches; hence the exact comparisons.
    AnimationDriver first, second;
    first.animation.random.setSeed (99);
    second.animation.random.setSeed (99);

    for (int t = 0; t < 300; ++t)
    {
        first.tick();
        second.tick();
        ASSERT_EQ (first.animation.flickerArea, second.animation.flickerArea) << "tick " << t;
        ASSERT_EQ (first.animation.flickerAlpha, second.animation.flickerAlpha) << "tick " << t;
    }
}

//==============================================================================
// The editor's timer: what it reads from the processor and the buttons, and the meter
// frames it keeps loaded.
namespace
{
// A test must call open() before the other helpers, which dereference the editor and processor.
// Calling it again starts afresh with a new pair, and references taken from the old editor are
// then dangling.
class EditorTimer : public ::testing::Test
{
protected:
    void open (int width = 706, int height = 711)
    {
        editor.reset(); // it refers to the processor
        processor = test::processorWithStoredSize (width, height);
        editor = test::openEditor (*processor);
    }

    /** Sets bypass as the host would, and lets the button follow at once (the
        attachment would otherwise catch up on the message loop). */
    void setBypass (bool on)
    {
        test::setRaw (*processor, "bypass", on ? 1.0f : 0.0f);
        test::button (*editor, "bypass").setToggleState (on, juce::dontSendNotification);
    }

    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            test::EditorTestAccess::tick (*editor);
    }

    ambrel::ui::PanelAnimation& animation() { return test::EditorTestAccess::animation (*editor); }
    ambrel::ui::MeterFrameSets& meterFrames() { return test::EditorTestAccess::meterFrames (*editor); }

    // Members are destroyed in reverse order: the editor goes first, then the processor it refers
    // to, and the home folder last.
    test::ScopedHome home;
    std::unique_ptr<TallowAudioProcessor> processor;
    std::unique_ptr<TallowAudioProcessorEditor> editor;
};
} // namespace

TEST_F (EditorTimer, TheFadeFollowsTheBypassParameter)
{
    open();
    setBypass (true);
    tick();
    EXPECT_NEAR (animation().dimLevel, 0.891632f, 1.0e-6f);

    // The parameter alone, before the button catches up.
    open();
    test::setRaw (*processor, "bypass", 1.0f);
    test::button (*editor, "bypass").setToggleState (false, juce::dontSendNotification);
    tick();
    EXPECT_EQ (animation().dimTarget, 1.0f);
}

TEST_F (EditorTimer, TheNeedleFollowsThePublishedReductionUnlessTheButtonIsOn)
{
    open();
    processor->meterReductionDb = -10.0f;
    tick();
    EXPECT_NEAR (animation().meterDb, -6.3212f, 1.0e-4f);

    // The button on, the parameter still off: the needle returns.
    test::button (*editor, "bypass").setToggleState (true, juce::dontSendNotification);
    tick();
    // With the target at 0 dB the reading shrinks to -5.6064. Had the needle kept following the
    // published -10 dB, it would have moved on to -8.6466.
    EXPECT_NEAR (animation().meterDb, -6.3212f * 0.886920f, 1.0e-4f);
}

TEST_F (EditorTimer, EachTickKeepsTheActiveSetAtTheMeterSize)
{
    struct Case
    {
        juce::Point<int> editorSize, frameSize;
    };

    const auto vuOn = home.meterFolder ("VUOn");
    const auto vuOff = home.meterFolder ("VUOff");

    // The needle rests at 0 dB here, so only frame 0 is wanted. Frame 63 exists on disk too, and
    // the cached list of just 0 shows that it was not loaded.
    for (auto index : { 0, 63 })
    {
        test::writeSolidFrame (vuOn, index, 758, 540, test::frameColour (index));
        test::writeSolidFrame (vuOff, index, 758, 540, test::frameColour (index, false));
    }

    for (const auto& c : { Case { { 706, 711 }, { 568, 405 } }, Case { { 942, 948 }, { 758, 540 } }, Case { { 1884, 1896 }, { 1516, 1080 } } })
    {
        open (c.editorSize.x, c.editorSize.y);
        auto& on = test::MeterTestAccess::litFrames (meterFrames());
        auto& off = test::MeterTestAccess::unlitFrames (meterFrames());
        EXPECT_EQ (test::MeterTestAccess::folder (on), vuOn);
        EXPECT_EQ (test::MeterTestAccess::folder (off), vuOff);

        tick();
        EXPECT_EQ (test::MeterTestAccess::cachedFrameIndices (on), juce::Array<int> (0));
        EXPECT_EQ (on.getCachedFrame (0).getBounds(), juce::Rectangle<int> ({}, c.frameSize));
        EXPECT_TRUE (test::MeterTestAccess::cachedFrameIndices (off).isEmpty()) << "the inactive set is not touched";

        // Bypassed, the unlit set takes over and the lit one keeps what it had.
        setBypass (true);
        tick();
        EXPECT_EQ (test::MeterTestAccess::cachedFrameIndices (off), juce::Array<int> (0));
        EXPECT_EQ (test::MeterTestAccess::cachedFrameIndices (on), juce::Array<int> (0));
    }
}

TEST_F (EditorTimer, AResizeReloadsTheCurrentFrameAtTheNewSize)
{
    test::writeSolidFrame (home.meterFolder ("VUOn"), 0, 758, 540, test::frameColour (0));
    open (942, 948);
    tick();
    ASSERT_EQ (test::MeterTestAccess::litFrames (meterFrames()).getCachedFrame (0).getWidth(), 758);

    // The resize alone is not checked: the next tick has to notice that the cached frame has the
    // wrong size. The new one is 758 x 706 / 942 = 568 wide.
    editor->setSize (706, 711);
    tick();
    EXPECT_EQ (test::MeterTestAccess::litFrames (meterFrames()).getCachedFrame (0).getBounds(), juce::Rectangle<int> (0, 0, 568, 405));
}

TEST_F (EditorTimer, FlickersOnlyAtTheEditorsSize)
{
    open (942, 948);
    // The seed is set after open(), which creates the animation it belongs to.
    animation().random.setSeed (20240611);

    for (int t = 0; t < 2000; ++t)
    {
        tick();

        if (animation().flickerAlpha > 0.0f)
        {
            ASSERT_TRUE (editor->getLocalBounds().contains (animation().flickerArea)) << "tick " << t;
            // 220 is the smallest patch width at 942 x 948. A patch sized for the 706 x 711
            // editor, at most 209 wide, would fail here.
            ASSERT_GE (animation().flickerArea.getWidth(), 220) << "tick " << t;
        }
    }
}
