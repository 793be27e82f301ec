// The arithmetic the signal path's units share: decibels to gain factors and one-pole smoothing coefficients.
#pragma once

#include <cmath>

namespace ambrel::dsp::DspMath
{
/** At or below this many dB a gain factor is exactly 0. */
constexpr float silenceDb = -100.0f;

/** 10^(dB/20), and exactly 0 at -100 dB or below.

    juce::Decibels::decibelsToGain has the same -100 dB cut, but it multiplies by 0.05f where
    this divides by 20: between -100 and +36 dB about one input in 160 then gives a factor
    that differs in its last bit, and a saved session must sound exactly as it did. */
inline float decibelsToGain (float decibels) noexcept
{
    return decibels > silenceDb ? std::pow (10.0f, decibels / 20.0f) : 0.0f;
}

/** The coefficient of a one-pole smoother with the given time constant, per sample. */
inline float onePoleCoefficient (float seconds, float sampleRate) noexcept
{
    return 1.0f - std::exp (-1.0f / (seconds * sampleRate));
}
} // namespace ambrel::dsp::DspMath
