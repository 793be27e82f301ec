// One channel's level detector: a 10 ms mean-square average of the side-chain, which a 1 kHz high-frequency emphasis can tilt.
#pragma once

#include "LevelingRecursions.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace ambrel::dsp
{
class LevelDetector
{
public:
    /** Works at 44.1 kHz until prepared. */
    LevelDetector() noexcept;

    /** Sets the coefficients for a sample rate; what the detector has heard is kept. */
    void prepare (float sampleRate) noexcept;

    /** Forgets what the detector has heard. */
    void reset() noexcept;

    /** How much of the high-pass complement of a 1 kHz low-pass is added to the side-chain,
        0 to 1; at 1 it lifts the side-chain by up to 6 dB at high frequencies. */
    void setEmphasis (float amount) noexcept { emphasisAmount = amount; }

    /** Takes one input sample and returns the detector's amplitude, never below -120 dBFS. */
    float process (float input) noexcept
    {
        LevelingRecursions::detectorStep (emphasisLowpass, meanSquare, input, lowpassCoefficient, emphasisAmount, averaging);
        return std::sqrt (juce::jmax (meanSquare, LevelingRecursions::detectorPowerFloor));
    }

    /** False once a NaN or an infinity has reached the state. */
    bool isFinite() const noexcept;

    /** The recursions' state, for a pass that runs them outside this class. */
    struct State
    {
        float emphasisLowpass = 0.0f;
        float meanSquare = 0.0f;
    };

    State getState() const noexcept { return { emphasisLowpass, meanSquare }; }
    void setState (State state) noexcept;

    float getLowpassCoefficient() const noexcept { return lowpassCoefficient; }
    float getAveraging() const noexcept { return averaging; }
    float getEmphasis() const noexcept { return emphasisAmount; }

private:
    float lowpassCoefficient = 0.0f;
    float averaging = 0.0f;
    float emphasisAmount = 0.0f;

    float emphasisLowpass = 0.0f;
    float meanSquare = 0.0f;
};
} // namespace ambrel::dsp
