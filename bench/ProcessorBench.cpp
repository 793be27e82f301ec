// The audio path's benchmark: processBlock in Comp, in Limit and bypassed, against a plain copy of the same audio.
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// Seconds of audio processed per second of CPU, for 48 kHz stereo in blocks of 512,
// next to a plain buffer copy of the same audio as the baseline of the same run.
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

juce::AudioBuffer<float> noiseBlock()
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (42);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);

    return buffer;
}

void reportRealtimeFactor (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / rate, benchmark::Counter::kIsRate);
}

void baselineCopy (benchmark::State& state)
{
    const auto input = noiseBlock();
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportRealtimeFactor (state);
}

void processBlock (benchmark::State& state, const char* bypass, const char* mode)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TallowAudioProcessor p;
    p.setRateAndBufferSizeDetails (rate, blockSize);
    auto* bypassParam = p.parameters.getParameter ("bypass");
    auto* modeParam = p.parameters.getParameter ("mode");
    bypassParam->setValueNotifyingHost (bypassParam->getValueForText (bypass));
    modeParam->setValueNotifyingHost (modeParam->getValueForText (mode));
    p.prepareToPlay (rate, blockSize);

    const auto input = noiseBlock();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportRealtimeFactor (state);
}
} // namespace

BENCHMARK (baselineCopy);
BENCHMARK_CAPTURE (processBlock, comp, "Off", "Comp");
BENCHMARK_CAPTURE (processBlock, limit, "Off", "Limit");
BENCHMARK_CAPTURE (processBlock, bypassed, "On", "Comp");

BENCHMARK_MAIN();
