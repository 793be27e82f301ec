// The gain-reduction meter's ballistics: towards deeper reduction in 10 ms, back in 300 ms, evaluated once per block, between -20 and 0 dB.
#pragma once

#include "LevelingRecursions.h"

namespace ambrel::dsp::MeterBallistics
{
/** The meter shows 20 dB of reduction at most; a block never reports more. */
inline constexpr float floorDb = LevelingRecursions::meterFloorDb;

/** The meter's next reading after a block: from the reading shown, a step towards the
    block's deepest reduction with the time constant for that direction. */
float follow (float shownDb, float blockDeepestDb, int numSamples, float sampleRate) noexcept;
} // namespace ambrel::dsp::MeterBallistics
