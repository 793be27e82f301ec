// Tests of the static curve: the knee's shape and edges, and the Comp and Limit ratios.
#include "dsp/StaticCurve.h"

#include <gtest/gtest.h>

using namespace ambrel;

TEST (StaticCurve, KneeMeetsBothStraightLines)
{
    struct Case
    {
        float overshootDb, reductionDb;
    };

    const Case cases[] = {
        { -40.0f, 0.0f },
        { -3.0f, 0.0f },          // lower edge: nothing yet
        { -1.5f, 2.25f / 12.0f }, // growing with the square of (o + 3)
        { 0.0f, 0.75f },          // at the threshold
        { 1.5f, 20.25f / 12.0f },
        { 3.0f, 3.0f }, // upper edge: the whole overshoot
        { 10.0f, 10.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (dsp::StaticCurve::kneeReductionDb (c.overshootDb), c.reductionDb) << c.overshootDb;

    // Continuous and smooth at both edges: the knee's slope runs from 0 to 1.
    const auto slopeAt = [] (float o)
    { return (dsp::StaticCurve::kneeReductionDb (o + 1.0e-3f) - dsp::StaticCurve::kneeReductionDb (o - 1.0e-3f)) / 2.0e-3f; };
    EXPECT_NEAR (slopeAt (-3.0f), 0.0f, 1.0e-3f);
    EXPECT_NEAR (slopeAt (-2.9f), 0.1f / 6.0f, 1.0e-3f);
    EXPECT_NEAR (slopeAt (2.9f), 5.9f / 6.0f, 1.0e-3f);
    EXPECT_NEAR (slopeAt (3.0f), 1.0f, 1.0e-3f);
}

TEST (StaticCurve, ThresholdAndRatio)
{
    struct Case
    {
        bool limit;
        float thresholdDb, levelDb, targetDb;
    };

    const Case cases[] = {
        { false, -10.0f, 0.0f, 10.0f * (1.0f - 1.0f / 3.0f) }, // a third of the overshoot remains
        { true, -10.0f, 0.0f, 9.0f },                          // a tenth remains
        { false, -30.0f, -40.0f, 0.0f },
        { true, -50.0f, -50.0f, 0.75f * 0.9f },
        { false, -20.0f, -17.0f, 2.0f },
    };

    for (const auto& c : cases)
    {
        dsp::StaticCurve curve;
        curve.setThreshold (c.thresholdDb);
        curve.setLimit (c.limit);
        EXPECT_FLOAT_EQ (curve.targetReductionDb (c.levelDb), c.targetDb) << c.thresholdDb << " " << c.levelDb;
    }
}
