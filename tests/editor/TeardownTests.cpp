// The editor after it is gone: the posted re-layout reaches only a live editor, on a real message loop.
#include "EditorTestSupport.h"

#include <cmath>

using namespace ambrel;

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
    test::ScopedHome home;

    auto kept = test::makeProcessor();
    auto keptEditor = test::openEditor (*kept);

    auto closed = test::makeProcessor();
    auto closedEditor = test::openEditor (*closed);
    closedEditor.reset();

    // Change the stored sizes behind the editors' backs: the posted re-layout of the live
    // editor stores its own size again; the closed editor's must do nothing at all.
    kept->setEditorSize (900, 906);
    closed->setEditorSize (800, 805);

    // Also open and close editors in a burst, as a host that rebuilds its window might.
    for (int i = 0; i < 5; ++i)
        test::openEditor (*closed).reset();

    closed->setEditorSize (800, 805);

    // Only the live editor's timer moves its needle, which starts at rest, towards the
    // reduction the processor publishes.
    constexpr float publishedDb = -12.0f;
    ASSERT_EQ (test::EditorTestAccess::animation (*keptEditor).meterDb, 0.0f);
    kept->meterReductionDb = publishedDb;

    juce::Timer::callAfterDelay (300, []
                                 { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    juce::MessageManager::getInstance()->runDispatchLoop();

    EXPECT_EQ (storedSize (*kept), juce::Point<int> (706, 711));
    EXPECT_EQ (storedSize (*closed), juce::Point<int> (800, 805));

    // The live editor's timer ran on the loop meanwhile: one tick alone moves the needle
    // most of the way (1 - 1/e) to the published reduction, and no tick moves it past it.
    const auto needleDb = test::EditorTestAccess::animation (*keptEditor).meterDb;
    EXPECT_LT (needleDb, publishedDb * (1.0f - std::exp (-1.0f)) + 0.01f);
    EXPECT_GE (needleDb, publishedDb);
}
