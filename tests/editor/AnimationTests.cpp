#include "EditorTestSupport.h"

using Access = EditorTestAccess;

namespace
{
class EditorAnimation : public ::testing::Test
{
protected:
    void open (int width = 706, int height = 711)
    {
        editor.reset(); // it refers to the processor
        processor = edtest::processorWithStoredSize (width, height);
        editor = edtest::openEditor (*processor);
    }

    /** Sets bypass as the host would, and lets the button follow at once (the
        attachment would otherwise catch up on the message loop). */
    void setBypass (bool on)
    {
        test::setRaw (*processor, "bypass", on ? 1.0f : 0.0f);
        Access::bypassButton (*editor).setToggleState (on, juce::dontSendNotification);
    }

    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            Access::tick (*editor);
    }

    edtest::ScopedHome home;
    std::unique_ptr<TallowAudioProcessor> processor;
    std::unique_ptr<TallowAudioProcessorEditor> editor;
};
} // namespace

//==============================================================================
TEST_F (EditorAnimation, SwitchingBypassOnDarkensWithinFourTicks)
{
    open();
    setBypass (true);

    const float expected[] { 0.891632f, 0.988256f, 0.998727f };

    for (auto value : expected)
    {
        tick();
        EXPECT_NEAR (Access::dimLevel (*editor), value, 1.0e-6f);
        EXPECT_EQ (Access::dimTarget (*editor), 1.0f);
    }

    tick();
    EXPECT_EQ (Access::dimLevel (*editor), 1.0f) << "snaps to the target";
}

TEST_F (EditorAnimation, SwitchingBypassOffFadesBackSlowly)
{
    processor = test::makeProcessor();
    test::setRaw (*processor, "bypass", 1.0f);
    editor = edtest::openEditor (*processor);
    ASSERT_EQ (Access::dimLevel (*editor), 1.0f);

    setBypass (false);

    int firstBelowFlickerGate = 0, snapped = 0;
    auto previous = Access::dimLevel (*editor);

    for (int t = 1; t <= 60 && snapped == 0; ++t)
    {
        tick();
        const auto level = Access::dimLevel (*editor);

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

TEST_F (EditorAnimation, TheFadeFollowsTheParameterNotTheButton)
{
    open();
    test::setRaw (*processor, "bypass", 1.0f);
    Access::bypassButton (*editor).setToggleState (false, juce::dontSendNotification);
    tick();
    EXPECT_EQ (Access::dimTarget (*editor), 1.0f);
    EXPECT_GT (Access::dimLevel (*editor), 0.5f);
}

//==============================================================================
TEST_F (EditorAnimation, TheNeedleFallsFastTowardsTheReduction)
{
    open();
    processor->meterReductionDb = -10.0f;

    const struct
    {
        float db;
        int frame;
    } expected[] { { -6.3212f, 63 }, { -8.6466f, 86 }, { -9.5021f, 95 } };

    for (const auto& e : expected)
    {
        tick();
        EXPECT_NEAR (Access::meterDb (*editor), e.db, 1.0e-4f);
        EXPECT_EQ (Access::meterFrameIndex (Access::meterDb (*editor)), e.frame);
    }
}

TEST_F (EditorAnimation, TheNeedleReturnsSlowly)
{
    open();
    processor->meterReductionDb = 0.0f;
    Access::meterDb (*editor) = -10.0f;

    for (auto db : { -8.8692f, -7.8663f, -6.9768f })
    {
        tick();
        EXPECT_NEAR (Access::meterDb (*editor), db, 1.0e-4f);
    }
}

TEST_F (EditorAnimation, TheNeedleStaysOnTheScale)
{
    open();

    struct Case
    {
        float published, settles;
    };

    for (const auto& c : { Case { -35.0f, -20.0f }, Case { 3.0f, 0.0f } })
    {
        Access::meterDb (*editor) = -5.0f;
        processor->meterReductionDb = c.published;
        tick (200);
        EXPECT_NEAR (Access::meterDb (*editor), c.settles, 1.0e-4f) << "published " << c.published;
        EXPECT_GE (Access::meterDb (*editor), -20.0f);
        EXPECT_LE (Access::meterDb (*editor), 0.0f);
    }
}

TEST_F (EditorAnimation, WhileBypassedTheNeedleReturnsToZero)
{
    open();
    processor->meterReductionDb = -10.0f;
    Access::meterDb (*editor) = -10.0f;
    setBypass (true);

    tick();
    EXPECT_NEAR (Access::meterDb (*editor), -8.8692f, 1.0e-4f);
}

TEST (EditorMeterFrame, RoundsHalvesAwayFromZero)
{
    struct Case
    {
        float db;
        int frame;
    };

    for (const auto& c : { Case { -0.05f, 1 },
                           Case { -7.34f, 73 },
                           Case { -20.0f, 200 },
                           Case { -35.0f, 200 },
                           Case { -10.0f, 100 },
                           Case { 0.0f, 0 },
                           Case { 0.5f, 0 },
                           Case { -0.04f, 0 } })
        EXPECT_EQ (EditorTestAccess::meterFrameIndex (c.db), c.frame) << c.db;
}

//==============================================================================
TEST_F (EditorAnimation, EachTickKeepsTheActiveSetAtTheMeterSize)
{
    struct Case
    {
        juce::Point<int> editorSize, frameSize;
    };

    const auto vuOn = home.meterFolder ("VUOn");
    const auto vuOff = home.meterFolder ("VUOff");

    for (auto index : { 0, 63 })
    {
        edtest::writeSolidFrame (vuOn, index, 758, 540, edtest::frameColour (index));
        edtest::writeSolidFrame (vuOff, index, 758, 540, edtest::frameColour (index, false));
    }

    for (const auto& c : { Case { { 706, 711 }, { 568, 405 } }, Case { { 942, 948 }, { 758, 540 } }, Case { { 1884, 1896 }, { 1516, 1080 } } })
    {
        open (c.editorSize.x, c.editorSize.y);
        auto& on = Access::vuOnFrames (*editor);
        auto& off = Access::vuOffFrames (*editor);
        EXPECT_EQ (Access::folder (on), vuOn);
        EXPECT_EQ (Access::folder (off), vuOff);

        tick();
        EXPECT_EQ (Access::cachedFrames (on), juce::Array<int> (0));
        EXPECT_EQ (Access::cachedImage (on, 0).getBounds(), juce::Rectangle<int> ({}, c.frameSize));
        EXPECT_TRUE (Access::cachedFrames (off).isEmpty()) << "the inactive set is not touched";

        // Bypassed, the unlit set takes over and the lit one keeps what it had.
        setBypass (true);
        tick();
        EXPECT_EQ (Access::cachedFrames (off), juce::Array<int> (0));
        EXPECT_EQ (Access::cachedFrames (on), juce::Array<int> (0));
    }
}

TEST_F (EditorAnimation, AResizeReloadsTheCurrentFrameAtTheNewSize)
{
    edtest::writeSolidFrame (home.meterFolder ("VUOn"), 0, 758, 540, edtest::frameColour (0));
    open (942, 948);
    tick();
    ASSERT_EQ (Access::cachedImage (Access::vuOnFrames (*editor), 0).getWidth(), 758);

    editor->setSize (706, 711);
    tick();
    EXPECT_EQ (Access::cachedImage (Access::vuOnFrames (*editor), 0).getBounds(), juce::Rectangle<int> (0, 0, 568, 405));
}

//==============================================================================
namespace
{
struct PatchLimits
{
    juce::Point<int> editorSize;
    juce::Range<int> widths, heights; // inclusive
};

class EditorFlicker : public ::testing::TestWithParam<PatchLimits>
{
protected:
    edtest::ScopedHome home;
};
} // namespace

TEST_P (EditorFlicker, PatchesKeepTheirSizeInsideTheEditorAndStayFaint)
{
    const auto limits = GetParam();
    auto p = edtest::processorWithStoredSize (limits.editorSize.x, limits.editorSize.y);
    auto editor = edtest::openEditor (*p);
    Access::random (*editor).setSeed (20240611);

    const juce::Rectangle<int> bounds (0, 0, limits.editorSize.x, limits.editorSize.y);
    int patches = 0;
    auto previousAlpha = 0.0f;

    for (int t = 0; t < 5000; ++t)
    {
        Access::tick (*editor);
        const auto alpha = Access::flickerAlpha (*editor);
        const auto area = Access::flickerArea (*editor);

        ASSERT_GE (alpha, 0.0f);
        ASSERT_LE (alpha, 0.35f);

        if (alpha > previousAlpha + 0.05f) // a new patch starts at 0.12 or more
        {
            ++patches;
            EXPECT_GE (area.getWidth(), limits.widths.getStart()) << "tick " << t;
            EXPECT_LE (area.getWidth(), limits.widths.getEnd()) << "tick " << t;
            EXPECT_GE (area.getHeight(), limits.heights.getStart()) << "tick " << t;
            EXPECT_LE (area.getHeight(), limits.heights.getEnd()) << "tick " << t;
            EXPECT_LE (alpha, 0.26f * 0.78f + 0.002f) << "tick " << t;
        }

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
                          EditorFlicker,
                          ::testing::Values (PatchLimits { { 706, 711 }, { 164, 209 }, { 78, 108 } },
                                             PatchLimits { { 942, 948 }, { 220, 280 }, { 105, 145 } },
                                             PatchLimits { { 1884, 1896 }, { 440, 560 }, { 210, 290 } },
                                             PatchLimits { { 100, 100 }, { 23, 29 }, { 11, 15 } }),
                          [] (const auto& instance)
                          { return edtest::sizeName (instance.param.editorSize); });

TEST_F (EditorAnimation, NoFlickerWhileBypassedOrFadingIn)
{
    processor = test::makeProcessor();
    test::setRaw (*processor, "bypass", 1.0f);
    editor = edtest::openEditor (*processor);

    for (auto seed : { 1, 2, 3 })
    {
        Access::random (*editor).setSeed (seed);

        for (int t = 0; t < 500; ++t)
        {
            Access::tick (*editor);
            ASSERT_EQ (Access::flickerAlpha (*editor), 0.0f) << "bypassed, tick " << t;
        }
    }

    // A patch in flight goes out at once when bypass comes on.
    setBypass (false);
    tick (100);
    Access::flickerAlpha (*editor) = 0.2f;
    Access::flickerArea (*editor) = { 10, 10, 200, 100 };
    setBypass (true);
    tick();
    EXPECT_EQ (Access::flickerAlpha (*editor), 0.0f);
    tick (5);
    ASSERT_EQ (Access::dimLevel (*editor), 1.0f);

    // Coming back, nothing flickers before the faceplate is fully lit.
    setBypass (false);

    for (int t = 1; t < 24; ++t)
    {
        tick();
        ASSERT_EQ (Access::flickerAlpha (*editor), 0.0f) << "fading in, tick " << t;
    }
}

TEST_F (EditorAnimation, APatchDecaysAndBouncesOffTheEdges)
{
    open (942, 948);
    Access::random (*editor).setSeed (7);

    for (int attempt = 0; attempt < 10000 && Access::flickerAlpha (*editor) <= 0.0f; ++attempt)
        tick();

    ASSERT_GT (Access::flickerAlpha (*editor), 0.0f);
    auto& area = Access::flickerArea (*editor);
    auto& velocity = Access::flickerVelocity (*editor);
    const auto width = area.getWidth();

    // Against the left edge, moving left: it stays at 0 and turns round.
    area.setPosition (0, 400);
    velocity = { -200.0f, 0.0f };
    Access::flickerAlpha (*editor) = 0.3f;
    tick();
    EXPECT_EQ (area.getPosition(), juce::Point<int> (0, 400));
    EXPECT_EQ (velocity.x, 200.0f);
    EXPECT_NEAR (Access::flickerAlpha (*editor), 0.3f * 0.78f, 0.0021f);

    // Moving right, it advances by velocity x 1/30 s, rounded.
    tick();
    EXPECT_EQ (area.getX(), 7);

    // Against the right edge it stops at the edge and turns round.
    area.setX (942 - width - 2);
    Access::flickerAlpha (*editor) = 0.3f;
    tick();
    EXPECT_EQ (area.getRight(), 942);
    EXPECT_EQ (velocity.x, -200.0f);
    EXPECT_EQ (area.getWidth(), width);

    // The same at the bottom edge.
    area.setY (948 - area.getHeight() - 1);
    velocity = { 0.0f, 300.0f };
    Access::flickerAlpha (*editor) = 0.3f;
    tick();
    EXPECT_EQ (area.getBottom(), 948);
    EXPECT_EQ (velocity.y, -300.0f);
}
