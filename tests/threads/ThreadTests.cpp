// Saving, loading, resizing and processing at once, on the threads a host uses for them;
// and the meter's frames learnt on their own thread while the message thread shows them.
// Built with ThreadSanitizer (scripts/sanitize tsan), any unsynchronised access to shared
// data ends the run with a report; the plain build runs the same checks without it.

#include "ThreadHarness.h"
#include "editor/EditorTestSupport.h"
#include "ui/meter/DiskFrameWindow.h"
#include "ui/meter/FrameFileReader.h"
#include "ui/meter/ImageResampler.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace ambrel;

namespace
{
constexpr int runMilliseconds = 6000;

std::unique_ptr<TallowAudioProcessor> preparedProcessor()
{
    auto p = std::make_unique<TallowAudioProcessor>();
    p->setRateAndBufferSizeDetails (48000.0, 512);
    p->prepareToPlay (48000.0, 512);
    return p;
}

/** What the threads leave behind must still be one consistent, loadable state. */
void expectStateRoundTrips (TallowAudioProcessor& processor)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    TallowAudioProcessor fresh;
    fresh.setStateInformation (saved.getData(), (int) saved.getSize());

    // The values the signal path reads: a switch that the host set to 0.55 reads as on.
    for (auto* parameter : processor.getParameters())
    {
        const auto id = static_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        EXPECT_EQ (fresh.parameters.getRawParameterValue (id)->load(), processor.parameters.getRawParameterValue (id)->load()) << id;
    }

    const juce::ScopedLock a (processor.editorSizeLock), b (fresh.editorSizeLock);
    EXPECT_EQ (fresh.editorWidth, processor.editorWidth);
    EXPECT_EQ (fresh.editorHeight, processor.editorHeight);
}
} // namespace

// One test: the message loop can run only once per process (see MessageThreadWork).
TEST (Threads, AudioHostAndMessageThreadsAtOnce)
{
    auto processor = preparedProcessor();

    test::HostThreads threads (*processor);
    test::MessageThreadWork messageThread (*processor, runMilliseconds);
    messageThread.run();
    threads.stop();

    std::cout << "[ threads  ] " << threads.blocksProcessed() << " blocks, " << threads.statesSaved() << " saves, "
              << threads.statesLoaded() << " loads, " << messageThread.sizesRecorded << " sizes recorded, "
              << messageThread.editorsOpened << " editors opened" << std::endl;

    EXPECT_GT (threads.blocksProcessed(), 0);
    EXPECT_GT (threads.statesLoaded(), 0);
    EXPECT_GT (messageThread.sizesRecorded, 0);
    EXPECT_GE (messageThread.editorsOpened, 1);
    EXPECT_EQ (threads.audioThreadAllocations(), 0u);
    expectStateRoundTrips (*processor);
}

//==============================================================================
TEST (Threads, MeterFramesLearntWhileTheNeedleMoves)
{
    constexpr int numFrames = 201, width = 90, height = 61;
    test::TemporaryFolder temp;
    const auto& folder = temp.folder;
    test::writeNeedleFrames (folder, 0, numFrames - 1, 120, 80);

    // Closed while its learner is still reading: the learner stops and nothing is left behind.
    {
        ambrel::ui::DiskFrameWindow early;
        early.setFolder (folder, numFrames);
        early.updateWindow (100, width, height);
    }

    ambrel::ui::DiskFrameWindow window;
    window.setFolder (folder, numFrames);
    juce::Random random (3);
    int frame = 100, mismatches = 0, moves = 0;

    // The needle moves while the learner reads, and on after it is done.
    for (bool learnt = false; ! learnt || moves < 400; ++moves)
    {
        frame = juce::jlimit (0, numFrames - 1, frame + random.nextInt ({ -9, 10 }));
        window.updateWindow (frame, width, height);

        const auto expected = ambrel::ui::ImageResampler::fillAndCrop (ambrel::ui::FrameFileReader::read (ambrel::ui::DiskFrameWindow::frameFile (folder, frame)), width, height);
        mismatches += test::sameImage (window.getCachedFrame (frame), expected) ? 0 : 1;

        learnt = learnt || test::MeterTestAccess::waitUntilFramesLearnt (window, 0);
        ASSERT_LT (moves, 100000) << "the frames were never all learnt";
    }

    std::cout << "[ threads  ] " << moves << " needle moves while and after the frames were learnt" << std::endl;
    EXPECT_EQ (mismatches, 0);
}
