// The bypass state machine and its cross-fade.
#include "BypassFade.h"

#include <cmath>

namespace ambrel::dsp
{
int BypassFade::fadeLengthFor (float sampleRate) noexcept
{
    return juce::jmax (32, (int) std::lround (sampleRate * 0.008f));
}

void BypassFade::prepare (float sampleRate, bool bypassed, int numChannels, int maximumBlockSize)
{
    fadeLength = fadeLengthFor (sampleRate);
    reset (bypassed);

    dryBuffer.setSize (numChannels, juce::jmax (1, maximumBlockSize), false, false, true);
}

void BypassFade::reset (bool bypassed) noexcept
{
    fadeRemaining = 0;
    fadeDirection = 0;
    bypassTarget = bypassed;
    bypassActive = bypassed;
}

void BypassFade::setTarget (bool bypassed, float sampleRate) noexcept
{
    bypassTarget = bypassed;

    if (fadeLength == 0)
        fadeLength = fadeLengthFor (sampleRate);

    if (bypassTarget != bypassActive && fadeRemaining == 0)
    {
        fadeRemaining = fadeLength;
        fadeDirection = bypassTarget ? 1 : -1;
    }
}

void BypassFade::keepDryCopy (const juce::AudioBuffer<float>& input)
{
    // Outside a fade nothing is mixed, so the copy would go unread.
    if (fadeRemaining <= 0)
        return;

    // Reuses the storage from prepare whenever the block fits in it.
    dryBuffer.setSize (input.getNumChannels(), input.getNumSamples(), false, false, true);

    for (int channel = 0; channel < input.getNumChannels(); ++channel)
        dryBuffer.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());
}

void BypassFade::mixSample (juce::AudioBuffer<float>& processed, int index, int position) const noexcept
{
    auto p = (float) position / (float) juce::jmax (fadeLength, 1);

    if (fadeDirection <= 0)
        p = 1.0f - p;

    // cos (theta) written as sin (pi/2 - theta): in single precision cos (pi/2) is not
    // 0, and the end of a fade into bypass must be the dry signal exactly.
    const auto dryWeight = std::sin (p * juce::MathConstants<float>::halfPi);
    const auto wetWeight = std::sin ((1.0f - p) * juce::MathConstants<float>::halfPi);

    for (int channel = 0; channel < processed.getNumChannels(); ++channel)
    {
        auto* out = processed.getWritePointer (channel);
        out[index] = dryBuffer.getSample (channel, index) * dryWeight + out[index] * wetWeight;
    }
}

void BypassFade::process (juce::AudioBuffer<float>& processed) noexcept
{
    if (fadeRemaining <= 0)
        return;

    const auto numSamples = processed.getNumSamples();
    const auto done = fadeLength - fadeRemaining;
    const auto faded = juce::jmin (fadeRemaining, numSamples);

    for (int j = 0; j < faded; ++j)
        mixSample (processed, j, done + j);

    // A fade that ends inside the block holds its end mix for the rest of it.
    for (int j = faded; j < numSamples; ++j)
        mixSample (processed, j, done + faded);

    fadeRemaining -= numSamples;

    if (fadeRemaining <= 0)
    {
        fadeRemaining = 0;
        bypassActive = bypassTarget;
        fadeDirection = 0;
    }
}
} // namespace ambrel::dsp
