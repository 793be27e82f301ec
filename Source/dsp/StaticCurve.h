// The static curve: the gain reduction a level asks for, through the threshold, a 6 dB soft knee and the Comp or Limit ratio.
#pragma once

#include "LevelingRecursions.h"

namespace ambrel::dsp
{
class StaticCurve
{
public:
    /** Comp leaves a third of the overshoot, Limit a tenth: the factors of the overshoot taken away. */
    static constexpr float compRatioFactor = LevelingRecursions::compRatioFactor;
    static constexpr float limitRatioFactor = LevelingRecursions::limitRatioFactor;

    void setThreshold (float newThresholdDb) noexcept { thresholdDb = newThresholdDb; }
    void setLimit (bool limit) noexcept { ratioFactor = limit ? limitRatioFactor : compRatioFactor; }

    float getThresholdDb() const noexcept { return thresholdDb; }
    float getRatioFactor() const noexcept { return ratioFactor; }

    /** The reduction in dB (0 or more) that a level in dBFS asks for. */
    float targetReductionDb (float levelDb) const noexcept
    {
        return LevelingRecursions::targetReductionDb (levelDb, thresholdDb, ratioFactor);
    }

    /** The reduction before the ratio (see LevelingRecursions::kneeReductionDb). */
    static float kneeReductionDb (float overshootDb) noexcept
    {
        return LevelingRecursions::kneeReductionDb (overshootDb);
    }

private:
    float thresholdDb = 0.0f;
    float ratioFactor = compRatioFactor;
};
} // namespace ambrel::dsp
