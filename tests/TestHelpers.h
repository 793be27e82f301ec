// Helpers the engine tests share: parameter access as a host has it, prepared processors, signal makers and a block-by-block runner.
#pragma once

#include "PluginProcessor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace ambrel::test
{
inline juce::RangedAudioParameter& parameter (TallowAudioProcessor& p, const juce::String& id)
{
    auto* param = p.parameters.getParameter (id);
    EXPECT_NE (param, nullptr) << id;
    return *param;
}

/** Sets a parameter the way a host's text entry does. */
inline void setText (TallowAudioProcessor& p, const juce::String& id, const juce::String& text)
{
    auto& param = parameter (p, id);
    param.setValueNotifyingHost (param.convertTo0to1 (param.getValueForText (text)));
}

inline void setRaw (TallowAudioProcessor& p, const juce::String& id, float stored)
{
    auto& param = parameter (p, id);
    param.setValueNotifyingHost (param.convertTo0to1 (stored));
}

inline juce::String text (TallowAudioProcessor& p, const juce::String& id)
{
    return parameter (p, id).getCurrentValueAsText();
}

/** A processor with the given channel count (1 or 2), prepared like a host would. */
inline std::unique_ptr<TallowAudioProcessor> makeProcessor (int channels = 2, double rate = 48000.0, int blockSize = 512, bool prepare = true)
{
    auto p = std::make_unique<TallowAudioProcessor>();
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    EXPECT_TRUE (p->setBusesLayout (layout));
    p->setRateAndBufferSizeDetails (rate, blockSize);

    if (prepare)
        p->prepareToPlay (rate, blockSize);

    return p;
}

inline Signal constant (float left, float right)
{
    return [=] (int ch, int)
    { return ch == 0 ? left : right; };
}

inline Signal sine (float amplitude, float frequency, double rate)
{
    return [=] (int ch, int i)
    { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate + ch * 0.3); };
}

inline Signal noise (float amplitude, juce::int64 seed)
{
    return [=] (int ch, int i)
    {
        juce::Random r (seed + ch * 1000003 + i);
        return amplitude * (r.nextFloat() * 2.0f - 1.0f);
    };
}

/** Whatever processes a block in place: a processor, or one unit of the signal path. */
using BlockProcess = std::function<void (juce::AudioBuffer<float>&)>;

/** Feeds numSamples of a signal in blocks of fresh buffers and returns the whole output. */
inline juce::AudioBuffer<float> run (int channels, const BlockProcess& process, const Signal& signal, int numSamples, int blockSize, int firstSample = 0)
{
    juce::AudioBuffer<float> output (channels, numSamples);

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const auto n = juce::jmin (blockSize, numSamples - start);
        auto block = makeBuffer (channels, n, signal, firstSample + start);
        process (block);

        for (int ch = 0; ch < channels; ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
    }

    return output;
}

/** The same through a processor's processBlock, with as many channels as its output. */
inline juce::AudioBuffer<float> run (TallowAudioProcessor& p, const Signal& signal, int numSamples, int blockSize, int firstSample = 0)
{
    juce::MidiBuffer midi;
    const auto process = [&p, &midi] (juce::AudioBuffer<float>& block)
    { p.processBlock (block, midi); };

    return run (p.getTotalNumOutputChannels(), process, signal, numSamples, blockSize, firstSample);
}

inline float toDb (float gain) { return 20.0f * std::log10 (gain); }
} // namespace ambrel::test
