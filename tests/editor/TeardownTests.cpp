// The editor after it is gone: the posted re-layout reaches only a live editor, on a real message loop.
#include "EditorTestSupport.h"

namespace
{
juce::Point<int> storedSize (TallowAudioProcessor& p)
{
    const juce::ScopedLock sizeLock (p.editorSizeLock);
    return { p.editorWidth, p.editorHeight };
}
} // namespace

// This build's JUCE has no modal loops (runDispatchLoopUntil), and a dispatch loop once
// stopped cannot run again in the same process, so every check that needs the message
// loop lives in this one test. CTest runs each test in a process of its own.
TEST (EditorMessageLoop, ThePostedRelayoutReachesOnlyALiveEditor)
{
    edtest::ScopedHome home;

    auto kept = test::makeProcessor();
    auto keptEditor = edtest::openEditor (*kept);

    auto closed = test::makeProcessor();
    auto closedEditor = edtest::openEditor (*closed);
    closedEditor.reset();

    // Change the stored sizes behind the editors' backs: the posted re-layout of the live
    // editor stores its own size again; the closed editor's must do nothing at all.
    kept->setEditorSize (900, 906);
    closed->setEditorSize (800, 805);

    // Also open and close editors in a burst, as a host that rebuilds its window might.
    for (int i = 0; i < 5; ++i)
        edtest::openEditor (*closed).reset();

    closed->setEditorSize (800, 805);

    juce::Timer::callAfterDelay (300, []
                                 { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    juce::MessageManager::getInstance()->runDispatchLoop();

    EXPECT_EQ (storedSize (*kept), juce::Point<int> (706, 711));
    EXPECT_EQ (storedSize (*closed), juce::Point<int> (800, 805));

    // The live editor's timer ran on the loop meanwhile and left the needle on the scale.
    EXPECT_GE (EditorTestAccess::animation (*keptEditor).meterDb, -20.0f);
    EXPECT_LE (EditorTestAccess::animation (*keptEditor).meterDb, 0.0f);
}
