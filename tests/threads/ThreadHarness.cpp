#include "ThreadHarness.h"

#include "AllocationCounter.h"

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

void HostThreads::runHost()
{
    juce::MemoryBlock loadedLast;

    while (! stopping)
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        ++saves;

        // Loading back what was saved a round earlier: the values differ from the current
        // ones, so the load changes parameters and the tree for real.
        if (! loadedLast.isEmpty())
        {
            processor.setStateInformation (loadedLast.getData(), (int) loadedLast.getSize());
            ++loads;
        }

        loadedLast = saved;
        std::this_thread::yield();
    }
}

void resizeWhileDispatching (TallowAudioProcessor& processor, int milliseconds, juce::Random& random)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
    {
        processor.setEditorSize (235 + random.nextInt (1650), 237 + random.nextInt (1660));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
}
