// Saving, loading, resizing and processing at once, on the threads a host uses for them.
// Built with ThreadSanitizer (scripts/sanitize tsan), any unsynchronised access to shared
// data ends the run with a report; the plain build runs the same checks without it.

#include "PluginEditor.h"
#include "ThreadHarness.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
constexpr int runMilliseconds = 3000;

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

    for (auto* parameter : processor.getParameters())
    {
        const auto id = static_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        EXPECT_EQ (fresh.parameters.getParameter (id)->getValue(), parameter->getValue()) << id;
    }

    const juce::ScopedLock a (processor.editorSizeLock), b (fresh.editorSizeLock);
    EXPECT_EQ (fresh.editorWidth, processor.editorWidth);
    EXPECT_EQ (fresh.editorHeight, processor.editorHeight);
}
} // namespace

TEST (Threads, AudioHostAndMessageThreadsAtOnce)
{
    auto processor = preparedProcessor();
    juce::Random random (7);

    HostThreads threads (*processor);
    resizeWhileDispatching (*processor, runMilliseconds, random);
    threads.stop();

    std::cout << "[ threads  ] " << threads.blocksProcessed() << " blocks, " << threads.statesSaved() << " saves, "
              << threads.statesLoaded() << " loads" << std::endl;

    EXPECT_GT (threads.blocksProcessed(), 0);
    EXPECT_GT (threads.statesLoaded(), 0);
    EXPECT_EQ (threads.audioThreadAllocations(), 0u);
    expectStateRoundTrips (*processor);
}

TEST (Threads, EditorOpenedAndClosedWhileAudioAndHostThreadsRun)
{
    auto processor = preparedProcessor();
    juce::Random random (11);

    HostThreads threads (*processor);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) runMilliseconds;
    int editorsOpened = 0;

    while (juce::Time::getMillisecondCounter() < end)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorAndMakeActive());
        ASSERT_NE (editor, nullptr);
        ++editorsOpened;

        // Resized by the host, with the editor's timer and the attachments running.
        for (int i = 0; i < 5; ++i)
        {
            editor->setSize (235 + random.nextInt (1650), 237 + random.nextInt (1660));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    threads.stop();

    std::cout << "[ threads  ] " << editorsOpened << " editors, " << threads.blocksProcessed() << " blocks, "
              << threads.statesLoaded() << " loads" << std::endl;

    EXPECT_GT (editorsOpened, 1);
    EXPECT_EQ (threads.audioThreadAllocations(), 0u);
    expectStateRoundTrips (*processor);
}
