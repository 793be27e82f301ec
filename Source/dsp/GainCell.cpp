// The gain cell's coefficients.
#include "GainCell.h"

GainCell::GainCell() noexcept
{
    prepare (44100.0f);
}

void GainCell::prepare (float sampleRate) noexcept
{
    attack = DspMath::onePoleCoefficient (0.01f, sampleRate);
    fastRelease = DspMath::onePoleCoefficient (0.06f, sampleRate);
    slowRelease = DspMath::onePoleCoefficient (0.7f, sampleRate);
}

bool GainCell::isFinite() const noexcept
{
    return std::isfinite (reductionDb);
}
