// Signals and host habits for the host-behaviour tests, and their output check.
#pragma once

#include "HostedPlugin.h"

#include <string>
#include <vector>

/** Signals and host habits for the host-behaviour tests, and the check every output of
    them must pass. */
namespace ambrel::test
{
/** Stereo test audio: digital silence, loud noise bursts, tones with the channels far
    apart in level, a near-silent stretch, and digital silence again at the end. */
juce::AudioBuffer<float> makeTestSignal (double rate, double seconds = 0.5);

juce::AudioBuffer<float> makeLoudNoise (double rate, double seconds);

/** Processes the input in blocks of the given sizes, taken in turn; a size of 0 is an
    empty block, as hosts send to flush parameters. */
juce::AudioBuffer<float> processInBlocks (juce::AudioPluginInstance&, const juce::AudioBuffer<float>& input, const std::vector<int>& sizes);

/** Blocks of random size; at random boundaries the host's bypass (the format's bypass
    parameter and processBlockBypassed) and the plug-in's own Bypass switch. */
juce::AudioBuffer<float> processWithRandomBypass (juce::AudioPluginInstance&, const juce::AudioBuffer<float>& input, juce::Random&);

/** Sub-blocks of 1 to 32 samples, as a host splits a block at automation points, with a
    random value for a random one of the plug-in's parameters before most of them. */
juce::AudioBuffer<float> processWithRandomAutomation (juce::AudioPluginInstance&, const juce::AudioBuffer<float>& input, juce::Random&);

/** The largest factor between an output and its input sample that the gain range allows:
    the top of the gain range (read from the plug-in's own text for it) and, during the
    bypass cross-fade, the dry and the leveled signal added with sine and cosine weights,
    which at most gives sqrt (1 + gain^2). */
float largestGain();

/** Sample by sample: finite, no subnormal, no louder than the input times largestGain(),
    and exactly zero wherever the input is. */
struct OutputCheck
{
    void add (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output);
    bool passed() const;
    std::string describe() const;

    float bound = largestGain();
    int compared = 0, nonFinite = 0, subnormal = 0, overBound = 0, soundFromSilence = 0;
    float largestRatio = 0.0f;
};
} // namespace ambrel::test
