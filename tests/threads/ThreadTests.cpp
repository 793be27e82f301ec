// Saving, loading, resizing and processing at once, on the threads a host uses for them.
// Built with ThreadSanitizer (scripts/sanitize tsan), any unsynchronised access to shared
// data ends the run with a report; the plain build runs the same checks without it.

#include "ThreadHarness.h"

#include <gtest/gtest.h>

#include <iostream>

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

    HostThreads threads (*processor);
    MessageThreadWork messageThread (*processor, runMilliseconds);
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
