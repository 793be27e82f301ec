// Tests of the leveling pass's fast form against its reference: every vector build this processor runs, on every kind of signal and setting, at every rate, in blocks of 1 to 4096 samples, and through the processor with its fades.
#include "../TestHelpers.h"
#include "dsp/Leveler.h"

#include <cstdlib>
#include <iostream>
#include <limits>

using namespace ambrel;

// The reference is the pass written one sample at a time from the units. The recursions
// run identically in both forms, so the detector state must match bit for bit; the levels
// in dB and the gains come from vector functions, so the gain cells, which smooth the
// levels, may differ by some millionths of a decibel and the audio by a few parts in a
// million.
namespace
{
// Full scale is 1; the agreement asked of the fast form. Samples louder than full scale
// (tens of dB over it, in the cases that drive the cell past 100 dB) get the same
// agreement relative to their size.
constexpr float tolerance = 1.0e-5f;

// 1e-4 dB is a gain error of 1.2e-5 parts.
constexpr float reductionToleranceDb = 1.0e-4f;

float toleranceFor (float reference) { return tolerance * std::max (1.0f, std::abs (reference)); }

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

struct Setup
{
    dsp::Leveler::Settings settings { -30.0f, 0.0f, 0.0f, 1.0f, false };
    float rate = 48000.0f;
};

struct Case
{
    const char* name;
    test::Signal signal;
    Setup setup;
    int channels = 2; // 0, 1 or 2
    std::vector<int> blockSizes { 512 };
    int numSamples = 24000;
};

/** A signal whose level jumps between loud and quiet, so the cells attack and release. */
test::Signal bursts (float loud, float quiet, int period)
{
    return [=] (int ch, int i)
    {
        juce::Random r (i * 2 + ch);
        const auto level = (i / period) % 2 == 0 ? loud : quiet;
        return level * (r.nextFloat() * 2.0f - 1.0f);
    };
}

/** A level in dBFS as a DC amplitude. */
float dc (float db) { return std::pow (10.0f, db / 20.0f); }

test::Signal withSample (test::Signal signal, int at, float value)
{
    return [=] (int ch, int i)
    { return i == at ? value : signal (ch, i); };
}

Setup with (float thresholdDb, float outputGainDb, float emphasis, float link, bool limit)
{
    return { { thresholdDb, outputGainDb, emphasis, link, limit } };
}

std::vector<Case> cases()
{
    const auto music = [] (int ch, int i)
    {
        const auto t = i / 48000.0;
        const auto swell = 0.55 + 0.45 * std::sin (6.283185 * 3.1 * t);
        return (float) (swell * (0.6 * std::sin (6.283185 * 110.0 * t + ch) + 0.3 * std::sin (6.283185 * 2900.0 * t)));
    };

    const auto linked = with (-30.0f, 0.0f, 0.0f, 1.0f, false);
    const auto unlinked = with (-30.0f, 0.0f, 0.0f, 0.0f, false);
    const auto limitDeep = with (-50.0f, 36.0f, 0.0f, 1.0f, true);
    const auto bright = with (-30.0f, 0.0f, 1.0f, 0.0f, false);
    const auto someEmphasis = with (-30.0f, 10.0f, 0.37f, 1.0f, false);
    const auto quietOut = with (-10.0f, -12.0f, 0.0f, 1.0f, false);
    const auto knee = with (-20.0f, 0.0f, 0.0f, 1.0f, false);
    const auto kneeLimitUnlinked = with (-20.0f, 0.0f, 0.0f, 0.0f, true);
    const std::vector<int> oddSizes { 1, 2, 3, 7, 15, 16, 17, 63, 64, 65, 129, 1000, 4096 };
    const auto oneSideLoud = [] (int ch, int i)
    { return ch == 0 ? 0.8f * std::sin ((float) i * 0.05f) : 0.0f; };

    return {
        { "program material, linked", music, linked },
        { "program material, unlinked", music, unlinked },
        { "program material, mono", music, linked, 1 },
        { "program material, every block size", music, someEmphasis, 2, oddSizes, 30000 },
        { "mono, every block size", music, unlinked, 1, oddSizes, 30000 },
        { "no channels", music, linked, 0, { 1, 100, 700 } },
        { "bursts, Limit, +36 dB out", bursts (0.9f, 0.001f, 2000), limitDeep },
        { "bursts, full emphasis, unlinked", bursts (0.9f, 0.02f, 3000), bright },
        { "one side loud, linked", oneSideLoud, linked },
        { "one side loud, unlinked", oneSideLoud, unlinked },
        { "-12 dB out, threshold -10", bursts (1.0f, 0.1f, 1500), quietOut },
        { "quiet, below the knee", test::sine (0.01f, 440.0f, 48000.0), linked },
        { "silence", test::constant (0.0f, 0.0f), linked },
        { "knee lower edge", test::constant (dc (-23.0f), dc (-23.0f)), knee },
        { "just under the knee", test::constant (dc (-23.0001f), dc (-23.0002f)), knee },
        { "inside the knee", test::constant (dc (-21.7f), dc (-19.2f)), knee },
        { "inside the knee, Limit, unlinked", test::constant (dc (-22.9f), dc (-17.1f)), kneeLimitUnlinked },
        { "knee upper edge", test::constant (dc (-17.0f), dc (-17.0f)), knee },
        { "over 100 dB of reduction", test::constant (2000.0f, -3000.0f), limitDeep },
        { "over 100 dB, then silence", [] (int, int i)
          { return i < 6000 ? 1.0e6f : 0.0f; },
          limitDeep,
          2,
          { 256 },
          48000 },
        { "NaN and recovery", withSample (music, 5000, nan), linked, 2, { 480 } },
        { "infinity and recovery, unlinked", withSample (music, 7000, inf), unlinked, 2, { 100 } },
        { "minus infinity, mono", withSample (music, 3000, -inf), linked, 1, { 333 } },
    };
}

/** What one form of the pass made of a case: the audio, and after every block the
    reported reduction and the state. */
struct Run
{
    std::vector<std::vector<float>> audio;
    std::vector<float> blockReductions;
    std::vector<std::array<dsp::LevelDetector::State, 2>> detectors;
    std::vector<std::array<float, 2>> reductions;
};

/** Runs the case in its block sizes (cycled) through a leveler set up by configure. */
Run runCase (const Case& c, const std::function<void (dsp::Leveler&)>& configure)
{
    dsp::Leveler leveler;
    configure (leveler);
    leveler.prepare (c.setup.rate);
    leveler.setSettings (c.setup.settings);

    Run run;
    run.audio.assign ((size_t) c.channels, std::vector<float> ((size_t) c.numSamples));

    for (int ch = 0; ch < c.channels; ++ch)
        for (int i = 0; i < c.numSamples; ++i)
            run.audio[(size_t) ch][(size_t) i] = c.signal (ch, i);

    size_t nextSize = 0;

    for (int start = 0; start < c.numSamples;)
    {
        const auto n = std::min (c.blockSizes[nextSize++ % c.blockSizes.size()], c.numSamples - start);
        auto* left = c.channels > 0 ? run.audio[0].data() + start : nullptr;
        auto* right = c.channels > 1 ? run.audio[1].data() + start : nullptr;
        run.blockReductions.push_back (leveler.process (left, right, n));
        run.detectors.push_back ({ leveler.getDetectorState (0), leveler.getDetectorState (1) });
        run.reductions.push_back ({ leveler.getReductionDb (0), leveler.getReductionDb (1) });
        start += n;
    }

    return run;
}

Run runReference (const Case& c)
{
    return runCase (c, [] (dsp::Leveler& l)
                    { l.setForm (dsp::Leveler::Form::reference); });
}

Run runFast (const Case& c, dsp::LevelingPass::Function build = dsp::LevelingPass::run)
{
    return runCase (c, [build] (dsp::Leveler& l)
                    { l.setFastBuild (build); });
}

bool agree (float a, float b, float within)
{
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b);

    if (std::isinf (a) || std::isinf (b))
        return a == b;

    return std::abs (a - b) <= within;
}

/** Checks the fast run against the reference and returns the largest difference in the
    audio, relative to full scale (or to the sample, when louder). */
float compare (const Run& fast, const Run& reference)
{
    auto largest = 0.0f;

    for (size_t ch = 0; ch < reference.audio.size(); ++ch)
    {
        for (size_t i = 0; i < reference.audio[ch].size(); ++i)
        {
            const auto a = fast.audio[ch][i], b = reference.audio[ch][i];
            EXPECT_TRUE (agree (a, b, toleranceFor (b))) << "channel " << ch << " sample " << i << ": " << a << " against " << b;

            if (std::isfinite (a) && std::isfinite (b))
                largest = std::max (largest, std::abs (a - b) / std::max (1.0f, std::abs (b)));
        }
    }

    for (size_t block = 0; block < reference.blockReductions.size(); ++block)
    {
        for (size_t slot = 0; slot < 2; ++slot)
        {
            const auto& f = fast.detectors[block][slot];
            const auto& r = reference.detectors[block][slot];
            EXPECT_EQ (f.emphasisLowpass, r.emphasisLowpass) << "block " << block << " slot " << slot;
            EXPECT_EQ (f.meanSquare, r.meanSquare) << "block " << block << " slot " << slot;
            EXPECT_TRUE (agree (fast.reductions[block][slot], reference.reductions[block][slot], reductionToleranceDb)) << "block " << block << " slot " << slot;
        }

        EXPECT_TRUE (agree (fast.blockReductions[block], reference.blockReductions[block], reductionToleranceDb)) << "block " << block;
    }

    return largest;
}
} // namespace

TEST (LevelingPass, EveryBuildAgreesWithTheReference)
{
    const auto builds = dsp::LevelingPass::availableBuilds();
    ASSERT_FALSE (builds.empty());

    for (const auto& build : builds)
    {
        auto largest = 0.0f;

        for (const auto& c : cases())
        {
            SCOPED_TRACE (std::string (build.name) + ": " + c.name);
            largest = std::max (largest, compare (runFast (c, build.run), runReference (c)));

            if (HasFailure())
                return;
        }

        std::cout << "[ build    ] " << build.name << ": largest difference from the reference " << largest << " of full scale\n";
    }
}

TEST (LevelingPass, EveryRateAgrees)
{
    for (auto rate : { 22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f })
    {
        SCOPED_TRACE ("rate " + std::to_string (rate));
        Case c { "bursts", bursts (0.7f, 0.003f, (int) (rate * 0.05f)), with (-30.0f, 0.0f, 0.5f, 0.0f, false), 2, { 64, 4096, 5 }, (int) rate };
        c.setup.rate = rate;
        compare (runFast (c), runReference (c));
    }
}

TEST (LevelingPass, BelowTheKneeAtRestTheGainIsExactlyOne)
{
    // The cells stay exactly at 0, so the output is the input times the output gain, bit
    // for bit, as in the reference.
    Case c { "quiet", test::noise (0.003f, 5), with (-30.0f, 10.0f, 0.0f, 1.0f, false), 2, { 512, 31 }, 48000 };
    const auto fast = runFast (c);
    const auto reference = runReference (c);
    const auto outputGain = std::pow (10.0f, 10.0f / 20.0f);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < c.numSamples; ++i)
        {
            ASSERT_EQ (fast.audio[(size_t) ch][(size_t) i], reference.audio[(size_t) ch][(size_t) i]) << ch << " " << i;
            ASSERT_EQ (fast.audio[(size_t) ch][(size_t) i], c.signal (ch, i) * 1.0f * outputGain) << ch << " " << i;
        }
    }

    EXPECT_EQ (fast.reductions.back()[0], 0.0f);
    EXPECT_EQ (fast.blockReductions.back(), 0.0f);
}

TEST (LevelingPass, TheActiveBuildIsTheWidestAvailableUnlessTheEnvironmentNamesAnother)
{
    const auto builds = dsp::LevelingPass::availableBuilds();
    ASSERT_FALSE (builds.empty());
    const auto* requested = std::getenv ("AMBREL_LEVELING_BUILD");
    const auto expected = requested != nullptr ? dsp::LevelingPass::chooseBuild (requested) : builds.front();
    EXPECT_STREQ (dsp::LevelingPass::activeBuild().name, expected.name);
    EXPECT_EQ (dsp::LevelingPass::activeBuild().run, expected.run);
    std::cout << "[ build    ] active: " << dsp::LevelingPass::activeBuild().name << "\n";
}

#if defined(__aarch64__)
TEST (LevelingPass, OnAArch64TheNeonBuildIsOffered)
{
    // Every AArch64 processor has NEON, so EveryBuildAgreesWithTheReference holds exactly
    // that build to the reference.
    const auto builds = dsp::LevelingPass::availableBuilds();
    ASSERT_EQ (builds.size(), 1u);
    EXPECT_STREQ (builds.front().name, "NEON");
}
#endif

TEST (LevelingPass, ABuildAskedForByNameIsChosenOnlyWhereTheProcessorRunsIt)
{
    const auto builds = dsp::LevelingPass::availableBuilds();

    for (const auto& build : builds)
        EXPECT_EQ (dsp::LevelingPass::chooseBuild (build.name).run, build.run) << build.name;

    for (const char* unavailable : { (const char*) nullptr, "", "sse2", "AVX-1024", "SSE2 " })
        EXPECT_EQ (dsp::LevelingPass::chooseBuild (unavailable).run, builds.front().run) << (unavailable != nullptr ? unavailable : "(null)");
}

TEST (LevelingPass, TheProcessorAgreesWithTheReferenceThroughFadesAtEveryBlockSize)
{
    // The same host session on two processors, one running the reference: bypass switched
    // on and off (fades), mono and stereo, blocks from 1 to 4096 samples.
    for (auto channels : { 1, 2 })
    {
        for (auto blockSize : { 1, 5, 64, 480, 4096 })
        {
            SCOPED_TRACE ("channels " + std::to_string (channels) + ", block " + std::to_string (blockSize));
            auto fast = test::makeProcessor (channels, 44100.0, blockSize);
            auto reference = test::makeProcessor (channels, 44100.0, blockSize);
            reference->setLevelingForm (dsp::Leveler::Form::reference);

            const auto signal = bursts (0.8f, 0.01f, 3000);
            auto largest = 0.0f;
            int position = 0;

            for (auto bypass : { "Off", "On", "Off", "On", "Off" })
            {
                for (auto* p : { fast.get(), reference.get() })
                    test::setText (*p, "bypass", bypass);

                const auto a = test::run (*fast, signal, 6000, blockSize, position);
                const auto b = test::run (*reference, signal, 6000, blockSize, position);
                position += 6000;

                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < 6000; ++i)
                        largest = std::max (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

                EXPECT_NEAR (fast->meterReductionDb.load(), reference->meterReductionDb.load(), reductionToleranceDb);
            }

            EXPECT_LE (largest, tolerance);
        }
    }
}
