/*
 * Drives the whole processor with constant levels, tones, silence and non-finite samples, and
 * compares its output and its reduction meter with figures worked out from the threshold curve.
 * Parameters are set as text before a run, and most measurements put the output gain at 0 dB so
 * that the reduction is the only gain left to read. A processor keeps its leveling state from one
 * run to the next: a test that needs a loud passage followed by a quiet one reuses the instance,
 * while independent cases build a new one. The meter holds reduction as negative dB, the opposite
 * sign to reductionAt.
 */
#include "TestHelpers.h"

// Constant (DC) inputs make the detector read exactly |x|, so the gain the processor
// applies can be read straight off the last output sample.
namespace
{
constexpr double rate = 48000.0;

/** Reduction in dB applied to channel ch at the end of the output, with the output gain at 0 dB. */
float reductionAt (const juce::AudioBuffer<float>& out, int ch, float input)
{
    // The input must not be zero and must have the sign of the output. An output of 0.5 for an
    // input of 1 gives a ratio of -6.02 dB, returned as 6.02 dB of reduction.
    return -test::toDb (out.getSample (ch, out.getNumSamples() - 1) / input);
}

// Parameters not set here keep their defaults. The stereo link test relies on this, since it
// expects a linked pair without switching the link on.
std::unique_ptr<TallowAudioProcessor> levelingAtUnityGain (int channels, const char* threshold, const char* mode)
{
    auto p = test::makeProcessor (channels, rate);
    test::setText (*p, "gain", "0");
    test::setText (*p, "peakReduction", threshold);
    test::setText (*p, "mode", mode);
    return p;
}
} // namespace

// Above the knee the reduction is the excess over the threshold times two thirds in Comp or nine
// tenths in Limit. The knee runs from 3 dB below the threshold to 3 dB above, where (excess + 3)^2
// / 12 replaces the excess. For Limit at -20 with -21.5 dB in, the excess is -1.5, so 1.5^2 / 12 *
// 0.9 = 0.169 dB.
TEST (SignalPath, SteadyLevelsSettleOnTheStaticCurve)
{
    struct Case
    {
        const char* mode;
        const char* threshold;
        float inputDb;
        float expectedReductionDb;
    };

    const Case cases[] = {
        { "Comp", "-10", 0.0f, 10.0f * 2.0f / 3.0f },  // 10 dB over: two thirds of it
        { "Limit", "-10", 0.0f, 9.0f },                // nine tenths in Limit
        { "Comp", "-30", -6.0f, 24.0f * 2.0f / 3.0f }, // 24 dB over
        { "Limit", "-50", -20.0f, 27.0f },
        { "Comp", "-10", -40.0f, 0.0f }, // well below threshold
        { "Comp", "-10", -13.0f, 0.0f }, // lower knee edge
        { "Comp", "-10", -7.0f, 2.0f },  // upper knee edge: f * 3
        { "Limit", "-10", -7.0f, 2.7f },
        { "Comp", "-10", -10.0f, 0.75f * 2.0f / 3.0f }, // knee middle: (0 + 3)^2 / 12
        { "Limit", "-20", -21.5f, 2.25f / 12.0f * 0.9f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + " threshold " + c.threshold + " input " + juce::String (c.inputDb) + " dB");
        auto p = levelingAtUnityGain (2, c.threshold, c.mode);
        const auto x = std::pow (10.0f, c.inputDb / 20.0f);
        // Three seconds, 144000 samples, let the reduction settle before the last sample is read.
        // A shorter run could measure the attack and not the curve.
        const auto out = test::run (*p, test::constant (x, x), (int) rate * 3, 512);

        EXPECT_NEAR (reductionAt (out, 0, x), c.expectedReductionDb, 0.01f);
        EXPECT_NEAR (reductionAt (out, 1, x), c.expectedReductionDb, 0.01f);
    }
}

TEST (SignalPath, OutputGainFollowsItsText)
{
    for (auto [text, db] : { std::pair { "-12", -12.0f }, { "0", 0.0f }, { "+10", 10.0f }, { "+36", 36.0f } })
    {
        auto p = test::makeProcessor (2, rate);
        // Threshold and mode stay at their defaults. The -60 dBFS input lies too low to be
        // leveled, so they do not affect the result.
        test::setText (*p, "gain", text);
        const auto out = test::run (*p, test::constant (0.001f, -0.001f), 4096, 512);
        EXPECT_NEAR (test::toDb (out.getSample (0, 4095) / 0.001f), db, 1.0e-3f) << text;
        EXPECT_NEAR (test::toDb (out.getSample (1, 4095) / -0.001f), db, 1.0e-3f) << text;
    }
}

TEST (SignalPath, StereoLinkDrivesBothChannelsFromTheMeanAmplitude)
{
    // Left at 0 dBFS, right 60 dB down. Linked, both see half the left amplitude (-6.02 dB).
    const auto quiet = 0.001f;

    auto linked = levelingAtUnityGain (2, "-10", "Comp");
    auto out = test::run (*linked, test::constant (1.0f, quiet), (int) rate * 2, 512);
    const auto meanLevel = test::toDb ((1.0f + quiet) * 0.5f);
    // The mean amplitude 0.5005 is -6.01 dB, which is 3.99 dB over the threshold and so just past
    // the knee. Two thirds of that is 2.66 dB, expected on the quiet channel too although its own
    // level is far below the threshold.
    const auto expected = (meanLevel + 10.0f) * 2.0f / 3.0f;
    EXPECT_NEAR (reductionAt (out, 0, 1.0f), expected, 0.01f);
    EXPECT_NEAR (reductionAt (out, 1, quiet), expected, 0.01f);

    auto unlinked = levelingAtUnityGain (2, "-10", "Comp");
    test::setText (*unlinked, "stereoLink", "Off");
    out = test::run (*unlinked, test::constant (1.0f, quiet), (int) rate * 2, 512);
    EXPECT_NEAR (reductionAt (out, 0, 1.0f), 10.0f * 2.0f / 3.0f, 0.01f);
    EXPECT_NEAR (reductionAt (out, 1, quiet), 0.0f, 1.0e-4f);
}

TEST (SignalPath, MonoLevelsLikeStereoWithIdenticalChannels)
{
    auto mono = levelingAtUnityGain (1, "-25", "Comp");
    auto stereo = levelingAtUnityGain (2, "-25", "Comp");
    const auto signal = test::sine (0.5f, 440.0f, rate);
    // The channel argument is ignored, so left and right are identical and their mean equals the
    // mono signal. That is why the outputs can be compared exactly.
    const auto sameOnBoth = [signal] (int, int i)
    { return signal (0, i); };

    const auto monoOut = test::run (*mono, sameOnBoth, 24000, 480);
    const auto stereoOut = test::run (*stereo, sameOnBoth, 24000, 480);

    for (int i = 0; i < 24000; i += 7)
        ASSERT_EQ (monoOut.getSample (0, i), stereoOut.getSample (0, i)) << i;

    EXPECT_LT (std::abs (monoOut.getSample (0, 23990)), 0.5f) << "the mono signal was leveled";
    EXPECT_EQ (mono->meterReductionDb.load(), stereo->meterReductionDb.load());
}

TEST (SignalPath, HfEmphasisReducesBrightSignalsMore)
{
    // With full emphasis a 10 kHz tone reads up to 6 dB hotter; a 50 Hz tone barely changes.
    auto reductionFor = [] (float frequency, const char* emphasis)
    {
        auto p = levelingAtUnityGain (2, "-20", "Limit");
        test::setText (*p, "hfEmphasis", emphasis);
        test::run (*p, test::sine (0.5f, frequency, rate), (int) rate, 512);
        // The meter stops at -20 dB, so the settings must stay short of it. The tone peaks at -6
        // dB, 14 dB over the threshold. With 6 dB of emphasis that is 20 dB, and Limit takes 18 dB
        // of it.
        return -p->meterReductionDb.load();
    };

    EXPECT_GT (reductionFor (10000.0f, "100") - reductionFor (10000.0f, "0"), 4.0f);
    EXPECT_LT (std::abs (reductionFor (50.0f, "100") - reductionFor (50.0f, "0")), 0.2f);
}

TEST (SignalPath, SilenceInSilenceOut)
{
    auto p = test::makeProcessor (2, rate);
    test::setText (*p, "gain", "+36");
    test::run (*p, test::constant (1.0f, 1.0f), 4800, 480); // some reduction first
    const auto out = test::run (*p, test::constant (0.0f, 0.0f), (int) rate * 4, 480);

    // The check starts at the first silent sample, so nothing of the loud run may linger in the
    // output, not even under 36 dB of gain.
    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
    EXPECT_GT (p->meterReductionDb.load(), -0.01f) << "the reduction released towards 0";
}

TEST (SignalPath, ReductionOfAHundredDecibelsOrMoreGivesExactlyZero)
{
    auto p = test::makeProcessor (2, rate);
    test::setText (*p, "peakReduction", "-50");
    test::setText (*p, "gain", "+36");
    // 1e6 is +120 dBFS: 170 dB over the threshold, so Comp wants 113 dB of reduction.
    const auto out = test::run (*p, test::constant (1.0e6f, -1.0e6f), (int) rate, 512);

    // Taking off 113 dB and adding 36 dB would still leave about +43 dBFS. An exact zero therefore
    // shows that such a deep reduction mutes the signal.
    EXPECT_EQ (out.getSample (0, out.getNumSamples() - 1), 0.0f);
    EXPECT_EQ (out.getSample (1, out.getNumSamples() - 1), 0.0f);
    EXPECT_EQ (p->meterReductionDb.load(), -20.0f) << "the meter stops at -20";
}

TEST (SignalPath, ReleaseSlowsAsTheReductionDeepens)
{
    // Time for the applied reduction to fall to half after a loud passage stops.
    auto halfReleaseSeconds = [] (float loudDb, const char* threshold)
    {
        auto p = levelingAtUnityGain (2, threshold, "Limit");
        const auto loud = std::pow (10.0f, loudDb / 20.0f);
        const auto start = reductionAt (test::run (*p, test::constant (loud, loud), (int) rate, 480), 0, loud);

        // At -80 dBFS the input is far below both thresholds used, so the reduction heads for 0 dB
        // while the output can still be divided by a nonzero input.
        const auto quiet = 0.0001f;
        const auto out = test::run (*p, test::constant (quiet, quiet), (int) rate * 4, 480);

        for (int i = 0; i < out.getNumSamples(); ++i)
            if (-test::toDb (out.getSample (0, i) / quiet) < start * 0.5f)
                return (float) i / (float) rate;

        // Far beyond the four seconds measured, so a shallow release that never reaches half fails
        // its 0.08 s limit.
        return 100.0f;
    };

    const auto fromShallow = halfReleaseSeconds (-6.5f, "-10"); // about 3 dB of reduction
    const auto fromDeep = halfReleaseSeconds (0.0f, "-35");     // about 31 dB
    EXPECT_LT (fromShallow, 0.08f);
    // An exponential release with one fixed time constant would halve any reduction in the same
    // time. The factor of three shows that the depth matters.
    EXPECT_GT (fromDeep, fromShallow * 3.0f);
}

TEST (SignalPath, ParameterChangesActAtTheNextBlockAsSteps)
{
    // Even at a threshold of -50 the input is 10 dB below, outside the 3 dB lower half of the
    // knee, so unity gain is exact enough to check.
    auto p = levelingAtUnityGain (2, "-50", "Comp");
    const auto x = 0.001f; // -60 dBFS, below every threshold
    auto out = test::run (*p, test::constant (x, x), 512, 512);
    EXPECT_NEAR (out.getSample (0, 511), x, 1.0e-7f);

    test::setText (*p, "gain", "+6");
    out = test::run (*p, test::constant (x, x), 512, 512);
    EXPECT_NEAR (out.getSample (0, 0), x * std::pow (10.0f, 6.0f / 20.0f), 1.0e-7f) << "no ramp";
}

TEST (SignalPath, NonFiniteInputLeavesTheNextBlockClean)
{
    for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
    {
        auto p = test::makeProcessor (2, rate);
        test::run (*p, test::sine (0.5f, 440.0f, rate), 4800, 480);

        auto poisoned = test::makeBuffer (2, 480, test::sine (0.5f, 440.0f, rate));
        // The bad value enters each channel at a different sample of a single block. Only the
        // meter is checked after that block; finite output is demanded from the next one on.
        poisoned.setSample (0, 100, bad);
        poisoned.setSample (1, 200, bad);
        juce::MidiBuffer midi;
        p->processBlock (poisoned, midi);
        EXPECT_TRUE (std::isfinite (p->meterReductionDb.load()));

        // A NaN held in a recursive filter or envelope would spread to the samples that follow, so
        // a full second is examined.
        const auto out = test::run (*p, test::sine (0.5f, 440.0f, rate), 48000, 480);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << "channel " << ch << " sample " << i;

        // Finite samples alone would also pass for a processor that had gone silent, so the end of
        // the run must carry signal.
        EXPECT_GT (out.getMagnitude (0, 47000, 1000), 0.1f) << "audio flows again";
        EXPECT_TRUE (std::isfinite (p->meterReductionDb.load()));
        EXPECT_LT (p->meterReductionDb.load(), -1.0f) << "and is leveled again";
    }
}
