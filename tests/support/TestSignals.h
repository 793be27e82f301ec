// Test signals every test target shares: a signal as a function of channel and sample, the buffer it fills, and the programme the hosted and DAW tests play.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace ambrel::test
{
using Signal = std::function<float (int channel, int sampleIndex)>;

/** The signal's samples from firstSample on, so that consecutive blocks continue one signal. */
juce::AudioBuffer<float> makeBuffer (int channels, int numSamples, const Signal& signal, int firstSample = 0);

constexpr double programmeSeconds = 4.0;

/** Four seconds of stereo tones and noise bursts, loud and quiet, that the leveler has to work
    on. It starts quiet and ends loud, so that a plug-in that is not reset between two runs
    carries its gain reduction into the second one's start, where it shows. */
juce::AudioBuffer<float> makeProgramme (double rate);
} // namespace ambrel::test
