// The meter's per-block smoothing.
#include "MeterBallistics.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace ambrel::dsp::MeterBallistics
{
float follow (float shownDb, float blockDeepestDb, int numSamples, float sampleRate) noexcept
{
    const auto seconds = (float) numSamples / sampleRate;
    // Readings are 0 or negative, so the smaller value is the deeper reduction.
    const auto timeConstant = blockDeepestDb < shownDb ? 0.01f : 0.3f;
    // The block's length sets the step: 441 samples at 44.1 kHz, going deeper, cover 1 - exp (-1),
    // about 0.63 of the distance.
    const auto coefficient = 1.0f - std::exp (-seconds / timeConstant);

    return juce::jlimit (floorDb, 0.0f, shownDb + (blockDeepestDb - shownDb) * coefficient);
}
} // namespace ambrel::dsp::MeterBallistics
