// The gain cell's coefficients.
#include "GainCell.h"

namespace ambrel::dsp
{
GainCell::GainCell() noexcept
{
    prepare (44100.0f);
}

void GainCell::prepare (float sampleRate) noexcept
{
    // A longer time gives a smaller coefficient and slower movement. Only coefficients change
    // here; reductionDb keeps its value.
    attack = DspMath::onePoleCoefficient (LevelingRecursions::attackSeconds, sampleRate);
    fastRelease = DspMath::onePoleCoefficient (LevelingRecursions::fastReleaseSeconds, sampleRate);
    slowRelease = DspMath::onePoleCoefficient (LevelingRecursions::slowReleaseSeconds, sampleRate);
}

bool GainCell::isFinite() const noexcept
{
    // A NaN fed back through a recursion never decays, so the state itself is tested.
    return std::isfinite (reductionDb);
}
} // namespace ambrel::dsp
