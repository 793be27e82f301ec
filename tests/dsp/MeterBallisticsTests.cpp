// Tests of the meter's ballistics: the attack and release steps per block, and the bounds.
#include "dsp/MeterBallistics.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ambrel;

// Each expected value comes from a one-pole step that leaves exp(-t / T) of the gap, with T = 10
// ms towards deeper reduction and 300 ms back. 480 samples at 48 kHz last exactly 10 ms, so from 0
// towards -9 dB the meter reaches -9 x 0.632 = -5.69 dB.
TEST (MeterBallistics, StepsTowardsTheBlocksReductionWithTheTimeConstantOfItsDirection)
{
    struct Case
    {
        const char* what;
        float shownDb, deepestDb;
        int numSamples;
        float sampleRate, expectedDb;
    };

    const auto e = std::exp (1.0f);

    const Case cases[] = {
        { "10 ms towards deeper reduction", 0.0f, -9.0f, 480, 48000.0f, -9.0f * (1.0f - 1.0f / e) },
        { "attack at another rate", -2.0f, -12.0f, 441, 44100.0f, -2.0f - 10.0f * (1.0f - 1.0f / e) },
        { "300 ms back", -9.0f, 0.0f, 14400, 48000.0f, -9.0f / e },
        { "a short block moves a little", -6.0f, 0.0f, 1, 48000.0f, -6.0f * std::exp (-1.0f / 14400.0f) },
        { "equal: stays", -4.0f, -4.0f, 512, 48000.0f, -4.0f },
        { "never below -20", -19.9f, -20.0f, 480000, 48000.0f, -20.0f },
        { "never above 0", -0.1f, 5.0f, 480000, 48000.0f, 0.0f },
        { "a reading outside is brought back", -30.0f, -30.0f, 1, 48000.0f, -20.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (dsp::MeterBallistics::follow (c.shownDb, c.deepestDb, c.numSamples, c.sampleRate), c.expectedDb, 1.0e-5f) << c.what;
}

TEST (MeterBallistics, ConvergesToASteadyReductionAndStaysInBounds)
{
    auto shown = 0.0f;

    // A 512-sample block lasts 10.7 ms and leaves about 34 % of the gap, so 1000 blocks are ample
    // to settle. The bounds are asserted after every block, which catches an overshoot that the
    // final value would hide.
    for (int block = 0; block < 1000; ++block)
    {
        shown = dsp::MeterBallistics::follow (shown, -7.5f, 512, 48000.0f);
        ASSERT_GE (shown, dsp::MeterBallistics::floorDb);
        ASSERT_LE (shown, 0.0f);
    }

    EXPECT_NEAR (shown, -7.5f, 1.0e-4f);
}
