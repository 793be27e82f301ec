// Tests of the leveling pass on its own: the static curve reached by steady levels, the stereo link, mono, the emphasis, the release and bad input.
#include "../TestHelpers.h"
#include "dsp/Leveler.h"

using namespace ambrel;

// Constant (DC) inputs make the detector read exactly |x|, so the gain the pass applies
// can be read straight off the last output sample.
namespace
{
// Run lengths below are often given as seconds times this rate, so (int) rate * 3 is three
// seconds, or 144000 samples.
constexpr float rate = 48000.0f;

// Emphasis is off and the link is full, so with equal constant inputs the expected reduction
// follows from the threshold and mode alone. A test that needs another link or emphasis changes
// that field on the returned copy.
dsp::Leveler::Settings settings (float thresholdDb, bool limit, float outputGainDb = 0.0f)
{
    dsp::Leveler::Settings s;
    s.thresholdDb = thresholdDb;
    s.outputGainDb = outputGainDb;
    s.emphasis = 0.0f;
    s.link = 1.0f;
    s.limit = limit;
    return s;
}

/** The controls' defaults: -30 dB threshold, +10 dB gain, Comp, linked. */
dsp::Leveler::Settings defaults() { return settings (-30.0f, false, 10.0f); }

std::unique_ptr<dsp::Leveler> makeLeveler (const dsp::Leveler::Settings& s)
{
    auto leveler = std::make_unique<dsp::Leveler>();
    leveler->prepare (rate);
    leveler->setSettings (s);
    return leveler;
}

/** Runs a signal through the pass and returns the output; deepest receives the last
    block's deepest reduction. */
juce::AudioBuffer<float> run (dsp::Leveler& leveler, const test::Signal& signal, int numSamples, int blockSize, int channels = 2, float* deepest = nullptr)
{
    // The leveler is the caller's and is not prepared again here, so a second run on the same one
    // continues from the reduction the first left behind. Several tests rely on this to watch a
    // release.
    return test::run (
        channels,
        [&] (juce::AudioBuffer<float>& block)
        {
            const auto d = leveler.process (block);

            if (deepest != nullptr)
                *deepest = d;
        },
        signal,
        numSamples,
        blockSize);
}

/** Reduction in dB applied to channel ch at the end of the output, with the output gain at 0 dB. */
float reductionAt (const juce::AudioBuffer<float>& out, int ch, float input)
{
    // Output over input is the gain, and the minus sign turns its decibels into a positive
    // reduction: an output of 0.5 for an input of 1 gives about 6.02 dB. The input must be the
    // constant fed to that channel and not zero, and another output gain would shift the result.
    return -test::toDb (out.getSample (ch, out.getNumSamples() - 1) / input);
}
} // namespace

TEST (Leveler, SteadyLevelsSettleOnTheStaticCurve)
{
    struct Case
    {
        bool limit;
        float thresholdDb;
        float inputDb;
        float expectedReductionDb;
    };

    // Past the knee the reduction is the overshoot times f, where f is 2/3 in Comp and 0.9 in
    // Limit. Within 3 dB either side of the threshold it is (over + 3)^2 / 12 * f. At over = 3
    // this gives 36 / 12 = 3, so the two parts meet. In the last row over is -1.5, which gives
    // 2.25 / 12 * 0.9, about 0.17 dB.
    const Case cases[] = {
        { false, -10.0f, 0.0f, 10.0f * 2.0f / 3.0f },  // 10 dB over: two thirds of it
        { true, -10.0f, 0.0f, 9.0f },                  // nine tenths in Limit
        { false, -30.0f, -6.0f, 24.0f * 2.0f / 3.0f }, // 24 dB over
        { true, -50.0f, -20.0f, 27.0f },
        { false, -10.0f, -40.0f, 0.0f }, // well below threshold
        { false, -10.0f, -13.0f, 0.0f }, // lower knee edge
        { false, -10.0f, -7.0f, 2.0f },  // upper knee edge: f * 3
        { true, -10.0f, -7.0f, 2.7f },
        { false, -10.0f, -10.0f, 0.75f * 2.0f / 3.0f }, // knee middle: (0 + 3)^2 / 12
        { true, -20.0f, -21.5f, 2.25f / 12.0f * 0.9f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.limit ? "Limit" : "Comp") + " threshold " + juce::String (c.thresholdDb) + " input " + juce::String (c.inputDb) + " dB");
        auto leveler = makeLeveler (settings (c.thresholdDb, c.limit));
        const auto x = std::pow (10.0f, c.inputDb / 20.0f);
        // Three seconds let the detector and the smoothed reduction settle; a shorter run would
        // compare a reduction still on its way with the end value.
        const auto out = run (*leveler, test::constant (x, x), (int) rate * 3, 512);

        EXPECT_NEAR (reductionAt (out, 0, x), c.expectedReductionDb, 0.01f);
        EXPECT_NEAR (reductionAt (out, 1, x), c.expectedReductionDb, 0.01f);
        EXPECT_NEAR (leveler->getReductionDb (0), c.expectedReductionDb, 0.01f);
    }
}

TEST (Leveler, OutputGainIsAppliedAsDecibels)
{
    for (auto db : { -12.0f, 0.0f, 10.0f, 36.0f })
    {
        // The inputs lie at -60 dBFS, under the lower knee edge at -53 dBFS, so no reduction mixes
        // with the output gain being measured.
        auto leveler = makeLeveler (settings (-50.0f, false, db));
        const auto out = run (*leveler, test::constant (0.001f, -0.001f), 4096, 512);
        EXPECT_NEAR (test::toDb (out.getSample (0, 4095) / 0.001f), db, 1.0e-3f) << db;
        // The right input is negative, so dividing by -0.001 keeps the ratio positive and also
        // shows that the polarity survived.
        EXPECT_NEAR (test::toDb (out.getSample (1, 4095) / -0.001f), db, 1.0e-3f) << db;
    }
}

TEST (Leveler, StereoLinkDrivesBothChannelsFromTheMeanAmplitude)
{
    // Left at 0 dBFS, right 60 dB down. Linked, both see half the left amplitude (-6.02 dB).
    const auto quiet = 0.001f;

    auto linked = makeLeveler (settings (-10.0f, false));
    auto out = run (*linked, test::constant (1.0f, quiet), (int) rate * 2, 512);
    // The mean is 0.5005, about -6.01 dB. That is 3.99 dB over the threshold and past the knee, so
    // both channels get about 2.66 dB, although the right one alone is 50 dB under the threshold.
    const auto meanLevel = test::toDb ((1.0f + quiet) * 0.5f);
    const auto expected = (meanLevel + 10.0f) * 2.0f / 3.0f;
    EXPECT_NEAR (reductionAt (out, 0, 1.0f), expected, 0.01f);
    EXPECT_NEAR (reductionAt (out, 1, quiet), expected, 0.01f);

    auto unlinkedSettings = settings (-10.0f, false);
    // Without the link each channel follows its own level: the left is 10 dB over and gets 6.67
    // dB, the right stays far below the knee and gets none.
    unlinkedSettings.link = 0.0f;
    auto unlinked = makeLeveler (unlinkedSettings);
    out = run (*unlinked, test::constant (1.0f, quiet), (int) rate * 2, 512);
    EXPECT_NEAR (reductionAt (out, 0, 1.0f), 10.0f * 2.0f / 3.0f, 0.01f);
    EXPECT_NEAR (reductionAt (out, 1, quiet), 0.0f, 1.0e-4f);
}

TEST (Leveler, MonoLevelsLikeStereoWithIdenticalChannels)
{
    auto mono = makeLeveler (settings (-25.0f, false));
    auto stereo = makeLeveler (settings (-25.0f, false));
    const auto signal = test::sine (0.5f, 440.0f, rate);
    const auto sameOnBoth = [signal] (int, int i)
    { return signal (0, i); };

    // Reported reductions are zero or negative, so starting at 1 makes the last check fail if no
    // value was ever written.
    auto monoDeepest = 1.0f, stereoDeepest = 1.0f;
    const auto monoOut = run (*mono, sameOnBoth, 24000, 480, 1, &monoDeepest);
    const auto stereoOut = run (*stereo, sameOnBoth, 24000, 480, 2, &stereoDeepest);

    // Exact equality is expected because the mean of two identical channels is the channel itself.
    // The step of 7 just thins out the comparison.
    for (int i = 0; i < 24000; i += 7)
        ASSERT_EQ (monoOut.getSample (0, i), stereoOut.getSample (0, i)) << i;

    EXPECT_LT (std::abs (monoOut.getSample (0, 23990)), 0.5f) << "the mono signal was leveled";
    EXPECT_EQ (mono->getReductionDb (1), mono->getReductionDb (0)) << "both slots move together";
    EXPECT_EQ (monoDeepest, stereoDeepest);
    EXPECT_LT (monoDeepest, 0.0f);
}

TEST (Leveler, HfEmphasisReducesBrightSignalsMore)
{
    // With full emphasis a 10 kHz tone reads up to 6 dB hotter; a 50 Hz tone barely changes.
    auto reductionFor = [] (float frequency, float emphasis)
    {
        // Limit makes the difference easy to see: a reading 6 dB hotter adds up to 0.9 * 6 = 5.4
        // dB of reduction, clear of the 4 dB bound below. In Comp it would add about 4 dB at most.
        auto s = settings (-20.0f, true);
        s.emphasis = emphasis;
        auto leveler = makeLeveler (s);
        run (*leveler, test::sine (0.5f, frequency, rate), (int) rate, 512);
        return (leveler->getReductionDb (0) + leveler->getReductionDb (1)) / 2.0f;
    };

    EXPECT_GT (reductionFor (10000.0f, 1.0f) - reductionFor (10000.0f, 0.0f), 4.0f);
    EXPECT_LT (std::abs (reductionFor (50.0f, 1.0f) - reductionFor (50.0f, 0.0f)), 0.2f);
}

TEST (Leveler, SilenceInSilenceOut)
{
    // The +36 dB output gain would multiply a leftover signal by about 63, so an output of exactly
    // zero is a strict demand.
    auto leveler = makeLeveler (settings (-30.0f, false, 36.0f));
    run (*leveler, test::constant (1.0f, 1.0f), 4800, 480); // some reduction first
    ASSERT_GT (leveler->getReductionDb (0), 1.0f);

    // The pass reports reduction as a negative number while getReductionDb gives it as a positive
    // one. Starting at -1 makes the last check depend on a value really being written.
    auto deepest = -1.0f;
    const auto out = run (*leveler, test::constant (0.0f, 0.0f), (int) rate * 4, 480, 2, &deepest);

    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
    EXPECT_LT (leveler->getReductionDb (0), 0.01f) << "the reduction released towards 0";
    EXPECT_GT (deepest, -0.01f);
}

TEST (Leveler, ReductionOfAHundredDecibelsOrMoreGivesExactlyZero)
{
    auto leveler = makeLeveler (settings (-50.0f, false, 36.0f));
    // 1e6 is +120 dBFS: 170 dB over the threshold, so Comp wants 113 dB of reduction.
    auto deepest = 0.0f;
    const auto out = run (*leveler, test::constant (1.0e6f, -1.0e6f), (int) rate, 512, 2, &deepest);

    // Exact zero needs the cell to have passed 100 dB first. The gain alone would not get there:
    // 1e6 reduced by 113.3 dB and raised by 36 dB still leaves about 136.
    EXPECT_GE (leveler->getReductionDb (0), 100.0f);
    EXPECT_EQ (out.getSample (0, out.getNumSamples() - 1), 0.0f);
    EXPECT_EQ (out.getSample (1, out.getNumSamples() - 1), 0.0f);
    EXPECT_EQ (deepest, -20.0f) << "the reported reduction stops at -20";
}

TEST (Leveler, ReleaseSlowsAsTheReductionDeepens)
{
    // Time for the applied reduction to fall to half after a loud passage stops.
    auto halfReleaseSeconds = [] (float loudDb, float thresholdDb)
    {
        auto leveler = makeLeveler (settings (thresholdDb, true));
        const auto loud = std::pow (10.0f, loudDb / 20.0f);
        const auto start = reductionAt (run (*leveler, test::constant (loud, loud), (int) rate, 480), 0, loud);

        // At -80 dBFS this is far below both thresholds used, so the reduction heads for 0. It is
        // not silence because the gain is read as output over input, which needs a nonzero input.
        const auto quiet = 0.0001f;
        const auto out = run (*leveler, test::constant (quiet, quiet), (int) rate * 4, 480);

        // The result is the time of the first sample whose reduction is under half the starting
        // one, counted from the moment the level drops.
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (-test::toDb (out.getSample (0, i) / quiet) < start * 0.5f)
                return (float) i / (float) rate;

        // Longer than the four seconds of the run, so it cannot be mistaken for a measured time.
        return 100.0f;
    };

    const auto fromShallow = halfReleaseSeconds (-6.5f, -10.0f); // about 3 dB of reduction
    const auto fromDeep = halfReleaseSeconds (0.0f, -35.0f);     // about 31 dB
    EXPECT_LT (fromShallow, 0.08f);
    EXPECT_GT (fromDeep, fromShallow * 3.0f);
}

TEST (Leveler, SettingsActAtOnceAsSteps)
{
    auto leveler = makeLeveler (settings (-50.0f, false));
    const auto x = 0.001f; // -60 dBFS, below every threshold
    auto out = run (*leveler, test::constant (x, x), 512, 512);
    EXPECT_NEAR (out.getSample (0, 511), x, 1.0e-7f);

    // The new settings go to a running leveler without another prepare. The very first sample must
    // then be 0.001 * 1.995; a ramp would still start near 0.001.
    leveler->setSettings (settings (-50.0f, false, 6.0f));
    out = run (*leveler, test::constant (x, x), 512, 512);
    EXPECT_NEAR (out.getSample (0, 0), x * std::pow (10.0f, 6.0f / 20.0f), 1.0e-7f) << "no ramp";
}

TEST (Leveler, NonFiniteInputLeavesTheNextBlockClean)
{
    for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (bad);
        auto leveler = makeLeveler (defaults());
        run (*leveler, test::sine (0.5f, 440.0f, rate), 4800, 480);

        auto poisoned = test::makeBuffer (2, 480, test::sine (0.5f, 440.0f, rate));
        // The bad values sit at different samples of the two channels, so both detector slots meet
        // one directly.
        poisoned.setSample (0, 100, bad);
        poisoned.setSample (1, 200, bad);
        EXPECT_TRUE (std::isfinite (leveler->process (poisoned)));
        EXPECT_TRUE (std::isfinite (leveler->getReductionDb (0)));
        EXPECT_TRUE (std::isfinite (leveler->getReductionDb (1)));

        auto deepest = 0.0f;
        // The same leveler carries on without prepare or new settings, so recovery has to come
        // from the pass itself.
        const auto out = run (*leveler, test::sine (0.5f, 440.0f, rate), 48000, 480, 2, &deepest);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << "channel " << ch << " sample " << i;

        // Finite samples alone would also be met by an output stuck at zero, so the last 1000
        // samples must carry a real level too.
        EXPECT_GT (out.getMagnitude (0, 47000, 1000), 0.1f) << "audio flows again";
        EXPECT_LT (deepest, -1.0f) << "and is leveled again";
    }
}

TEST (Leveler, ABufferWithoutChannelsRunsTheDetectorsOnSilence)
{
    auto leveler = makeLeveler (settings (-10.0f, false));
    run (*leveler, test::constant (1.0f, 1.0f), 4800, 480);
    const auto before = leveler->getReductionDb (0);

    // The buffer has no channels but still a length, and those 4800 samples are the 0.1 s over
    // which the reduction releases. The returned value is still below 0 because it is the deepest
    // of the block, taken while the release is under way.
    juce::AudioBuffer<float> none (0, 4800);
    EXPECT_LT (leveler->process (none), 0.0f);
    EXPECT_LT (leveler->getReductionDb (0), before) << "the reduction releases";
}

TEST (Leveler, PrepareForgetsWhatWasHeard)
{
    auto leveler = makeLeveler (settings (-10.0f, false));
    run (*leveler, test::constant (1.0f, 1.0f), 4800, 480);
    ASSERT_GT (leveler->getReductionDb (0), 1.0f);

    leveler->prepare (rate);
    EXPECT_EQ (leveler->getReductionDb (0), 0.0f);
    EXPECT_EQ (leveler->getReductionDb (1), 0.0f);

    const auto x = 0.001f;
    // A single sample is enough and tells the most: in a longer run a leftover reduction could
    // release before it was looked at. The input is below the knee and the output gain is 0 dB, so
    // the sample must come back unchanged.
    const auto out = run (*leveler, test::constant (x, x), 1, 1);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), x) << "no reduction left over";
}
