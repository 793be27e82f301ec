// The optical gain cell: smooths the wanted reduction with a 10 ms attack and a release that slows from 60 ms to 700 ms as the reduction deepens.
#pragma once

#include "DspMath.h"
#include "LevelingRecursions.h"

#include <juce_core/juce_core.h>

namespace ambrel::dsp
{
class GainCell
{
public:
    /** Works at 44.1 kHz until prepared. */
    GainCell() noexcept;

    /** Sets the coefficients for a sample rate; the reduction is kept. */
    void prepare (float sampleRate) noexcept;

    /** Back to no reduction. */
    void reset() noexcept { reductionDb = 0.0f; }

    /** Moves the reduction one sample towards the target, in dB (positive reduces). */
    void process (float targetReductionDb) noexcept
    {
        reductionDb = LevelingRecursions::cellStep (reductionDb, targetReductionDb, attack, fastRelease, slowRelease);
    }

    float getReductionDb() const noexcept { return reductionDb; }

    /** For a pass that runs the cell's recursion outside this class. */
    void setReductionDb (float newReductionDb) noexcept { reductionDb = newReductionDb; }
    float getAttack() const noexcept { return attack; }
    float getFastRelease() const noexcept { return fastRelease; }
    float getSlowRelease() const noexcept { return slowRelease; }

    /** The gain factor the reduction stands for; exactly 0 from 100 dB of reduction on. */
    float getGain() const noexcept { return DspMath::decibelsToGain (-reductionDb); }

    /** False once a NaN or an infinity has reached the state. */
    bool isFinite() const noexcept;

private:
    float attack = 0.0f;
    float fastRelease = 0.0f;
    float slowRelease = 0.0f;

    float reductionDb = 0.0f;
};
} // namespace ambrel::dsp
