// The static curve: the gain reduction a level asks for, through the threshold, a 6 dB soft knee and the Comp or Limit ratio.
#pragma once

class StaticCurve
{
public:
    /** Comp leaves a third of the overshoot, Limit a tenth: the factors of the overshoot taken away. */
    static constexpr float compRatioFactor = 1.0f - 1.0f / 3.0f;
    static constexpr float limitRatioFactor = 1.0f - 1.0f / 10.0f;

    void setThreshold (float newThresholdDb) noexcept { thresholdDb = newThresholdDb; }
    void setLimit (bool limit) noexcept { ratioFactor = limit ? limitRatioFactor : compRatioFactor; }

    float getThresholdDb() const noexcept { return thresholdDb; }
    float getRatioFactor() const noexcept { return ratioFactor; }

    /** The reduction in dB (0 or more) that a level in dBFS asks for. */
    float targetReductionDb (float levelDb) const noexcept
    {
        return ratioFactor * kneeReductionDb (levelDb - thresholdDb);
    }

    /** The reduction before the ratio: none up to 3 dB below the threshold, the whole
        overshoot from 3 dB above it, and between them the parabola that meets both with
        the same slope. */
    static float kneeReductionDb (float overshootDb) noexcept
    {
        if (overshootDb <= -3.0f)
            return 0.0f;

        if (overshootDb >= 3.0f)
            return overshootDb;

        const auto intoKnee = overshootDb + 3.0f;
        return intoKnee * intoKnee / 12.0f;
    }

private:
    float thresholdDb = 0.0f;
    float ratioFactor = compRatioFactor;
};
