// The level detector's coefficients and state.
#include "LevelDetector.h"

#include "DspMath.h"

namespace ambrel::dsp
{
LevelDetector::LevelDetector() noexcept
{
    prepare (44100.0f);
}

void LevelDetector::prepare (float sampleRate) noexcept
{
    // One-pole step from the corner's angle per sample: at 44.1 kHz, 1 - exp (-0.1425), about
    // 0.133.
    lowpassCoefficient = 1.0f - std::exp (-juce::MathConstants<float>::twoPi * LevelingRecursions::emphasisCornerHz / sampleRate);
    averaging = DspMath::onePoleCoefficient (LevelingRecursions::averagingSeconds, sampleRate);
}

void LevelDetector::reset() noexcept
{
    emphasisLowpass = 0.0f;
    meanSquare = 0.0f;
}

void LevelDetector::setState (State state) noexcept
{
    emphasisLowpass = state.emphasisLowpass;
    meanSquare = state.meanSquare;
}

bool LevelDetector::isFinite() const noexcept
{
    // Both are tested because a large finite input, say 1e20, overflows the mean square to
    // infinity while the low-pass stays finite.
    return std::isfinite (emphasisLowpass) && std::isfinite (meanSquare);
}
} // namespace ambrel::dsp
