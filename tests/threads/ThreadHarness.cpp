// The audio, host and message threads a host runs around one instance, for ThreadSanitizer.
#include "ThreadHarness.h"

#include "AllocationCounter.h"

namespace ambrel::test
{
namespace
{
    constexpr int largestBlock = 512;
}

HostThreads::HostThreads (TallowAudioProcessor& p)
    : processor (p)
    , audio ([this]
             { runAudio(); })
    , host ([this]
            { runHost(); })
{
}

HostThreads::~HostThreads()
{
    stop();
}

void HostThreads::stop()
{
    stopping = true;

    if (audio.joinable())
        audio.join();

    if (host.joinable())
        host.join();
}

void HostThreads::runAudio()
{
    juce::Random random (1);
    juce::AudioBuffer<float> buffer (2, largestBlock);
    juce::MidiBuffer midi;
    const auto& parameters = processor.getParameters();

    while (! stopping)
    {
        const auto numSamples = 1 + random.nextInt (largestBlock);
        buffer.setSize (2, numSamples, false, false, true);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, random.nextFloat() * 1.6f - 0.8f);

        // Automation arrives with the block, on this thread.
        auto* parameter = parameters[random.nextInt (parameters.size())];
        parameter->setValueNotifyingHost (random.nextFloat());

        {
            ScopedAllocationCounter counter;
            processor.processBlock (buffer, midi);
            allocations += counter.count();
        }

        ++blocks;
    }
}

namespace
{
    /** A preset as a factory set or another version of the plug-in would carry it: the
        parameters without an editor size. */
    juce::MemoryBlock presetWithoutEditorSize (TallowAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        jassert (xml != nullptr);
        xml->removeAttribute ("uiW");
        xml->removeAttribute ("uiH");
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }
} // namespace

void HostThreads::runHost()
{
    const auto preset = presetWithoutEditorSize (processor);
    juce::MemoryBlock savedBefore;

    while (! stopping)
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        ++saves;

        // In turn: the state saved a round earlier (its values differ from the current
        // ones, so the load changes parameters and the tree for real), and the preset.
        const auto& toLoad = saves % 2 == 0 || savedBefore.isEmpty() ? preset : savedBefore;
        processor.setStateInformation (toLoad.getData(), (int) toLoad.getSize());
        ++loads;

        savedBefore = saved;
        std::this_thread::yield();
    }
}

//==============================================================================
MessageThreadWork::MessageThreadWork (TallowAudioProcessor& p, int milliseconds)
    : processor (p)
    , halfway (juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds / 2)
    , end (juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds)
{
}

MessageThreadWork::~MessageThreadWork()
{
    stopTimer();
}

void MessageThreadWork::run()
{
    startTimer (1);
    juce::MessageManager::getInstance()->runDispatchLoop();
}

void MessageThreadWork::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();

    if (now >= end)
    {
        editor.reset();
        stopTimer();
        juce::MessageManager::getInstance()->stopDispatchLoop();
        return;
    }

    if (now < halfway)
    {
        processor.setEditorSize (235 + random.nextInt (1650), 237 + random.nextInt (1660));
        ++sizesRecorded;
        return;
    }

    workWithEditor();
}

void MessageThreadWork::workWithEditor()
{
    if (editor == nullptr)
    {
        editor.reset (processor.createEditorIfNeeded());
        editorsOpened += editor != nullptr ? 1 : 0;
        resizesOfThisEditor = 0;
        return;
    }

    // Each size passes through the editor's layout into setEditorSize.
    editor->setSize (235 + random.nextInt (1650), 237 + random.nextInt (1660));

    if (++resizesOfThisEditor == 3)
        editor.reset();
}
} // namespace ambrel::test
