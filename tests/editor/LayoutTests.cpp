// The editor's layout, size and controls: where the six invisible controls sit at every size, which size opens, and what they are bound to.
#include "EditorTestSupport.h"

using namespace ambrel;

namespace
{
/** The controls' places on the design canvas, as the design gives them. */
struct DesignControl
{
    const char* parameterId;
    // x, y, width and height on a canvas of 942 x 948, the size the scale factors are taken from.
    juce::Rectangle<float> design;
};

const DesignControl designControls[] {
    { "peakReduction", { 58, 93, 235, 235 } },
    { "hfEmphasis", { 355, 93, 235, 235 } },
    { "gain", { 653, 93, 235, 235 } },
    { "mode", { 85, 793, 150, 100 } },
    { "bypass", { 427, 713, 85, 85 } },
    { "stereoLink", { 715, 793, 150, 100 } },
};

class EditorLayout : public ::testing::TestWithParam<juce::Point<int>>
{
protected:
    // As a fixture member it is in place before the test body opens an editor, and it goes after
    // the body's editor and processor are destroyed.
    test::ScopedHome home;
};
} // namespace

//==============================================================================
// Each coordinate is the design value times the axis factor, truncated.
TEST_P (EditorLayout, ControlsSitOnTheScaledDesignGrid)
{
    const auto size = GetParam();
    auto p = test::processorWithStoredSize (size.x, size.y);
    auto editor = test::openEditor (*p);
    ASSERT_EQ (editor->getWidth(), size.x);
    ASSERT_EQ (editor->getHeight(), size.y);

    const auto scaleX = (float) size.x / 942.0f;
    const auto scaleY = (float) size.y / 948.0f;

    for (auto& c : designControls)
    {
        // The four values are truncated separately, so a right edge need not be the truncated
        // design edge. At 706 x 711 the mode button's left is 63.7, cut to 63, and its width
        // 112.4, cut to 112: it ends at 175, although 235 * 706 / 942 is 176.1.
        const juce::Rectangle<int> expected ((int) (c.design.getX() * scaleX),
                                             (int) (c.design.getY() * scaleY),
                                             (int) (c.design.getWidth() * scaleX),
                                             (int) (c.design.getHeight() * scaleY));
        EXPECT_EQ (test::control (*editor, c.parameterId).getBounds(), expected) << c.parameterId << " at " << size.x << " x " << size.y;
    }
}

INSTANTIATE_TEST_SUITE_P (DocumentedSizes,
                          EditorLayout,
                          ::testing::Values (juce::Point<int> (942, 948),
                                             juce::Point<int> (706, 711),
                                             juce::Point<int> (628, 632),
                                             juce::Point<int> (235, 237),
                                             juce::Point<int> (1884, 1896)),
                          [] (const auto& instance)
                          { return test::sizeName (instance.param); });

TEST (EditorLayoutTable, MatchesTheKnownPositions)
{
    struct Case
    {
        juce::Point<int> size;
        const char* control;
        juce::Rectangle<int> expected;
    };

    // Written out as plain numbers, not worked out by the formula above, so a mistake shared by
    // that formula and the editor would still show. So would rounding: at 706 x 711 the vertical
    // factor is 0.75, and 793 * 0.75 = 594.75 must give 594, not 595.
    const Case cases[] {
        { { 706, 711 }, "peakReduction", { 43, 69, 176, 176 } },
        { { 706, 711 }, "hfEmphasis", { 266, 69, 176, 176 } },
        { { 706, 711 }, "gain", { 489, 69, 176, 176 } },
        { { 706, 711 }, "mode", { 63, 594, 112, 75 } },
        { { 706, 711 }, "bypass", { 320, 534, 63, 63 } },
        { { 706, 711 }, "stereoLink", { 535, 594, 112, 75 } },
        { { 628, 632 }, "peakReduction", { 38, 62, 156, 156 } },
        { { 628, 632 }, "mode", { 56, 528, 100, 66 } },
        { { 628, 632 }, "bypass", { 284, 475, 56, 56 } },
        { { 235, 237 }, "peakReduction", { 14, 23, 58, 58 } },
        { { 235, 237 }, "bypass", { 106, 178, 21, 21 } },
    };

    test::ScopedHome home;

    for (const auto& c : cases)
    {
        auto p = test::processorWithStoredSize (c.size.x, c.size.y);
        auto editor = test::openEditor (*p);
        EXPECT_EQ (test::control (*editor, c.control).getBounds(), c.expected) << c.control << " at " << c.size.x << " x " << c.size.y;
    }
}

TEST (EditorLayoutTable, DesignAndDoubleSizeAreExact)
{
    test::ScopedHome home;

    for (const auto factor : { 1, 2 })
    {
        auto p = test::processorWithStoredSize (942 * factor, 948 * factor);
        auto editor = test::openEditor (*p);

        // At factors 1 and 2 the products are whole numbers, so truncation has nothing to cut and
        // toNearestInt gives the same result.
        for (auto& c : designControls)
            EXPECT_EQ (test::control (*editor, c.parameterId).getBounds(), (c.design * (float) factor).toNearestInt()) << c.parameterId << " x" << factor;
    }
}

//==============================================================================
TEST (EditorSize, OpensAtTheStoredSizeCappedOrFallingBack)
{
    struct Case
    {
        juce::Point<int> stored, opened;
    };

    // Zero or a negative value in either axis discards both and opens 628 x 632, as -1 x 500 and
    // 500 x 0 show. The cap works on its own axis without keeping the proportions: 3000 x 700
    // opens at 1884 x 700.
    const Case cases[] {
        { { 706, 711 }, { 706, 711 } },
        { { 942, 948 }, { 942, 948 } },
        { { 0, 0 }, { 628, 632 } },
        { { -1, 500 }, { 628, 632 } },
        { { 500, 0 }, { 628, 632 } },
        { { 100000, 100000 }, { 1884, 1896 } },
        { { 3000, 700 }, { 1884, 700 } },
        { { 700, 5000 }, { 700, 1896 } },
        { { 1884, 1896 }, { 1884, 1896 } },
        { { 100, 100 }, { 100, 100 } }, // the limits bind only later resizing
    };

    test::ScopedHome home;

    for (const auto& c : cases)
    {
        auto p = test::processorWithStoredSize (c.stored.x, c.stored.y);
        auto editor = test::openEditor (*p);
        EXPECT_EQ (editor->getWidth(), c.opened.x) << "stored " << c.stored.x << " x " << c.stored.y;
        EXPECT_EQ (editor->getHeight(), c.opened.y) << "stored " << c.stored.x << " x " << c.stored.y;

        // The opened size is what the processor now holds (never below its own floor).
        const juce::ScopedLock sizeLock (p->editorSizeLock);
        // The two fields are read under editorSizeLock. For the stored 100 x 100 the window opens
        // at 100 x 100 while the processor holds 235 x 237, which is why the larger value is
        // expected.
        EXPECT_EQ (p->editorWidth, juce::jmax (235, c.opened.x));
        EXPECT_EQ (p->editorHeight, juce::jmax (237, c.opened.y));
    }
}

TEST (EditorSize, ClosingStoresTheSizeAndTheNextEditorRestoresIt)
{
    test::ScopedHome home;
    auto p = test::makeProcessor();

    {
        // The inner block closes the editor before the state is read. A fresh processor opens at
        // 706 x 711, unlike the 628 x 632 used for an unusable stored size; 800 x 805 differs from
        // both, so finding it later proves that it was stored.
        auto editor = test::openEditor (*p);
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 706, 711));
        editor->setSize (800, 805);
    }

    EXPECT_EQ ((int) p->parameters.state.getProperty ("uiW"), 800);
    EXPECT_EQ ((int) p->parameters.state.getProperty ("uiH"), 805);

    auto reopened = test::openEditor (*p);
    EXPECT_EQ (reopened->getWidth(), 800);
    EXPECT_EQ (reopened->getHeight(), 805);
}

TEST (EditorSize, LimitsAndAspectRatioBindResizing)
{
    test::ScopedHome home;
    auto p = test::makeProcessor();
    auto editor = test::openEditor (*p);

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 235);
    EXPECT_EQ (constrainer->getMinimumHeight(), 237);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1884);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1896);
    // 942 / 948 with the common factor 6 taken out: the proportions of the design canvas.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 157.0 / 158.0);
    EXPECT_TRUE (editor->isResizable());

    // setBoundsConstrained goes through the constrainer, which a plain setSize does not. The
    // result is checked against upper bounds because keeping the aspect ratio may leave one side
    // short of its limit.
    editor->setBoundsConstrained ({ 0, 0, 5000, 5000 });
    EXPECT_LE (editor->getWidth(), 1884);
    EXPECT_LE (editor->getHeight(), 1896);
}

//==============================================================================
TEST (EditorControls, AreInvisibleAndBoundToTheirParameters)
{
    test::ScopedHome home;
    auto p = test::makeProcessor();
    // Set before the editor opens, so the values found in the controls below were picked up on
    // opening. One button starts on and another off, so a fixed state could not satisfy both
    // checks.
    test::setRaw (*p, "mode", 1.0f);
    test::setRaw (*p, "peakReduction", 0.25f);
    test::setRaw (*p, "stereoLink", 0.0f);
    auto editor = test::openEditor (*p);

    for (auto& c : designControls)
    {
        auto& component = test::control (*editor, c.parameterId);
        // Alpha 0 hides the drawing, but the component stays visible in JUCE's sense and so still
        // takes the mouse; setVisible (false) would stop that.
        EXPECT_EQ (component.getAlpha(), 0.0f) << c.parameterId;
        EXPECT_TRUE (component.isVisible()) << c.parameterId;
        EXPECT_EQ (component.getParentComponent(), editor.get()) << c.parameterId;
    }

    auto& knob = test::slider (*editor, "peakReduction");
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (knob.getWantsKeyboardFocus());
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.25);

    EXPECT_TRUE (test::button (*editor, "mode").getToggleState());
    EXPECT_FALSE (test::button (*editor, "stereoLink").getToggleState());
    EXPECT_TRUE (test::button (*editor, "mode").getClickingTogglesState());

    // The buttons carry their names, never drawn.
    EXPECT_EQ (test::button (*editor, "bypass").getButtonText(), "Bypass");
    EXPECT_EQ (test::button (*editor, "mode").getButtonText(), "Mode");
    EXPECT_EQ (test::button (*editor, "stereoLink").getButtonText(), "Stereo Link");

    // Each control moves its own parameter.
    test::button (*editor, "stereoLink").setToggleState (true, juce::sendNotificationSync);
    EXPECT_GE (p->stereoLinkParam->load(), 0.5f);
    // sendNotificationSync runs the listeners before setValue returns, so the parameter can be
    // read on the next line.
    test::slider (*editor, "gain").setValue (0.75, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (p->gainParam->load(), 0.75f);
    test::slider (*editor, "hfEmphasis").setValue (0.4, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (p->hfEmphasisParam->load(), 0.4f);
}

TEST (EditorControls, ABypassedInstanceOpensDarkWithoutAFade)
{
    test::ScopedHome home;

    for (const auto bypassed : { false, true })
    {
        auto p = test::makeProcessor();
        test::setRaw (*p, "bypass", bypassed ? 1.0f : 0.0f);
        auto editor = test::openEditor (*p);

        const auto expected = bypassed ? 1.0f : 0.0f;
        // A fade would need level and target to differ. Finding both at the same end value
        // straight after opening, 1 when bypassed and 0 when not, shows that nothing is left to
        // animate.
        EXPECT_EQ (test::EditorTestAccess::animation (*editor).dimLevel, expected);
        EXPECT_EQ (test::EditorTestAccess::animation (*editor).dimTarget, expected);
    }
}
