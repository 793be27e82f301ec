// Tests of the block driver, the processor's processBlock: the bypass fade around the running leveling, the fully bypassed and host-bypassed paths, the meter, and odd blocks.
#include "TestHelpers.h"

using namespace ambrel;

// Bypass fades are checked against a twin processor that is never bypassed: the
// leveling keeps running through a fade, so the twin's output is the processed side.
namespace
{
const auto halfPi = juce::MathConstants<float>::halfPi;

void expectFaded (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& dry, const juce::AudioBuffer<float>& processed, int from, int to, std::function<float (int)> position)
{
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        for (int i = from; i < to; ++i)
        {
            const auto theta = position (i) * halfPi;
            const auto expected = dry.getSample (ch, i) * std::sin (theta) + processed.getSample (ch, i) * std::cos (theta);
            ASSERT_NEAR (out.getSample (ch, i), expected, 1.0e-6f) << "channel " << ch << " sample " << i;
        }
}

void expectIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from, int to)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = from; i < to; ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

/** Two processors at 48 kHz that have heard the same first samples of a signal. */
struct Twins
{
    std::unique_ptr<TallowAudioProcessor> p, twin;
};

Twins warmedTwins (const test::Signal& signal, int warmUpSamples, int blockSize)
{
    Twins t { test::makeProcessor (2, 48000.0, blockSize), test::makeProcessor (2, 48000.0, blockSize) };
    test::run (*t.p, signal, warmUpSamples, blockSize);
    test::run (*t.twin, signal, warmUpSamples, blockSize);
    return t;
}
} // namespace

TEST (BlockDriver, FadeLengthIsEightMillisecondsAtEveryRate)
{
    struct Case
    {
        double rate;
        int length;
    };

    const Case cases[] = { { 22050, 176 }, { 44100, 353 }, { 48000, 384 }, { 88200, 706 }, { 96000, 768 }, { 176400, 1411 }, { 192000, 1536 }, { 0, 353 }, { -1, 353 }, { 2000, 32 } };
    const auto signal = test::sine (0.8f, 1000.0f, 48000.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("rate " + juce::String (c.rate));

        // A fade of L samples leaves the output bypassed after exactly L samples, not L - 1.
        for (auto fadeBlock : { c.length - 1, c.length })
        {
            auto p = test::makeProcessor (2, c.rate);
            test::run (*p, signal, 2048, 256);
            test::setText (*p, "bypass", "On");
            test::run (*p, signal, fadeBlock, fadeBlock, 2048);

            const auto next = test::makeBuffer (2, 1, signal, 2048 + fadeBlock);
            const auto out = test::run (*p, signal, 1, 1, 2048 + fadeBlock);
            const bool bypassed = out.getSample (0, 0) == next.getSample (0, 0) && p->meterReductionDb.load() == 0.0f;
            EXPECT_EQ (bypassed, fadeBlock == c.length) << "after " << fadeBlock << " faded samples";
        }
    }
}

TEST (BlockDriver, FadeIntoBypassAt48kFollowsTheSineCosineLawAcrossBlocks)
{
    const auto signal = test::sine (0.9f, 300.0f, 48000.0);
    auto [p, twin] = warmedTwins (signal, 4800, 100);

    test::setText (*p, "bypass", "On");
    const auto out = test::run (*p, signal, 1000, 100, 4800);
    const auto processed = test::run (*twin, signal, 1000, 100, 4800);
    const auto dry = test::makeBuffer (2, 1000, signal, 4800);

    expectFaded (out, dry, processed, 0, 384, [] (int i)
                 { return (float) i / 384.0f; });
    EXPECT_EQ (out.getSample (0, 0), processed.getSample (0, 0)) << "the first faded sample is fully processed";
    // The fade ends in the block 300..399: the rest of that block holds the end mix (dry).
    expectFaded (out, dry, processed, 384, 400, [] (int)
                 { return 1.0f; });
    expectIdentical (out, dry, 400, 1000);
    EXPECT_EQ (p->meterReductionDb.load(), 0.0f);
}

TEST (BlockDriver, FadeOutOfBypassResumesTheFrozenLeveling)
{
    auto p = test::makeProcessor (2, 48000.0, 128);
    const auto signal = test::constant (1.0f, 1.0f);
    test::run (*p, signal, 48000, 128);
    const auto reducedSample = test::run (*p, signal, 1, 1).getSample (0, 0);
    ASSERT_LT (reducedSample, 1.0f);

    test::setText (*p, "bypass", "On");
    test::run (*p, signal, 384, 128);
    const auto bypassed = test::run (*p, signal, 48000, 128);
    EXPECT_EQ (bypassed.getSample (0, 47999), 1.0f);

    // Coming back, the first sample is fully dry and the gain cell picks up where it was.
    test::setText (*p, "bypass", "Off");
    const auto out = test::run (*p, signal, 1024, 128);
    EXPECT_EQ (out.getSample (0, 0), 1.0f);
    EXPECT_NEAR (out.getSample (0, 1023), reducedSample, 1.0e-3f);

    for (int i = 1; i < 384; ++i)
    {
        const auto theta = (1.0f - (float) i / 384.0f) * halfPi;
        EXPECT_NEAR (out.getSample (0, i), std::sin (theta) + std::cos (theta) * reducedSample, 2.0e-3f) << i;
    }
}

TEST (BlockDriver, SwitchingBackDuringAFadeFinishesItThenSteps)
{
    for (auto startsBypassed : { false, true })
    {
        SCOPED_TRACE (startsBypassed ? "leaving bypass" : "entering bypass");
        auto p = test::makeProcessor (2, 48000.0, 100);
        auto twin = test::makeProcessor (2, 48000.0, 100);
        const auto signal = test::sine (0.9f, 200.0f, 48000.0);
        test::setText (*p, "bypass", startsBypassed ? "On" : "Off");
        p->prepareToPlay (48000.0, 100);

        test::run (*p, signal, 600, 100);

        // A bypassed processor's leveling is frozen at its prepared state, so its twin starts fresh.
        if (! startsBypassed)
            test::run (*twin, signal, 600, 100);

        test::setText (*p, "bypass", startsBypassed ? "Off" : "On");
        auto out = test::run (*p, signal, 100, 100, 600);
        test::setText (*p, "bypass", startsBypassed ? "On" : "Off"); // back again mid-fade
        const auto rest = test::run (*p, signal, 1000, 100, 700);
        const auto processed = test::run (*twin, signal, 1100, 100, 600);
        const auto dry = test::makeBuffer (2, 1100, signal, 600);

        out.setSize (2, 1100, true);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, 100, rest, ch, 0, 1000);

        // The fade runs its whole course in its first direction and holds its end mix to
        // the end of its last block (300..399); then the state follows the target, a step.
        const auto position = [startsBypassed] (int i)
        {
            const auto fraction = (float) juce::jmin (i, 384) / 384.0f;
            return startsBypassed ? 1.0f - fraction : fraction;
        };

        expectFaded (out, dry, processed, 0, 400, position);
        expectIdentical (out, startsBypassed ? dry : processed, 400, 1100);
    }
}

TEST (BlockDriver, FullyBypassedOutputIsTheInputUntouched)
{
    auto p = test::makeProcessor (2, 44100.0, 512);
    test::setText (*p, "bypass", "On");
    p->prepareToPlay (44100.0, 512); // prepared while bypassed: bypassed at once, no fade
    test::setText (*p, "gain", "+36");

    const auto signal = test::noise (1.5f, 7);
    const auto out = test::run (*p, signal, 10000, 333);
    expectIdentical (out, test::makeBuffer (2, 10000, signal), 0, 10000);
    EXPECT_EQ (p->meterReductionDb.load(), 0.0f);
}

TEST (BlockDriver, HostBypassTouchesNothing)
{
    const auto signal = test::noise (0.9f, 3);
    auto [p, twin] = warmedTwins (signal, 2560, 256);
    test::setText (*p, "bypass", "On");
    test::setText (*twin, "bypass", "On");
    test::run (*p, signal, 128, 128, 2560); // a fade into bypass is under way
    test::run (*twin, signal, 128, 128, 2560);

    const auto meterBefore = p->meterReductionDb.load();
    juce::MidiBuffer midi;

    for (int block = 0; block < 20; ++block)
    {
        auto buffer = test::makeBuffer (2, 256, test::noise (0.5f, 11 + block));
        const auto original = buffer;
        p->processBlockBypassed (buffer, midi);
        expectIdentical (buffer, original, 0, 256);
    }

    EXPECT_EQ (p->meterReductionDb.load(), meterBefore);

    // On return the fade and the leveling continue as if no time had passed.
    const auto out = test::run (*p, signal, 2048, 256, 2688);
    const auto expected = test::run (*twin, signal, 2048, 256, 2688);
    expectIdentical (out, expected, 0, 2048);
}

TEST (BlockDriver, AnEmptyBlockChangesNothing)
{
    const auto signal = test::sine (0.9f, 100.0f, 48000.0);
    auto [p, twin] = warmedTwins (signal, 2560, 256);

    test::setText (*p, "bypass", "On");
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p->processBlock (empty, midi);
    test::setText (*p, "bypass", "Off"); // the change was never seen

    expectIdentical (test::run (*p, signal, 2560, 256, 2560), test::run (*twin, signal, 2560, 256, 2560), 0, 2560);
}

TEST (BlockDriver, MeterFollowsWithItsBallisticsAndStaysInBounds)
{
    auto p = test::makeProcessor (2, 48000.0, 480);
    test::setText (*p, "mode", "Limit");
    test::setText (*p, "peakReduction", "-10");

    test::setText (*p, "gain", "0");

    // One block of 10 ms: the meter moves (D - 0) * (1 - e^-1) towards the block's deepest
    // reduction, which a rising reduction reaches on its last sample.
    const auto loud = test::run (*p, test::constant (1.0f, 1.0f), 480, 480);
    const auto deepest = test::toDb (loud.getSample (0, 479));
    EXPECT_NEAR (p->meterReductionDb.load(), deepest * (1.0f - std::exp (-1.0f)), 1.0e-4f);

    // At a steady reduction it converges to minus the applied reduction.
    test::run (*p, test::constant (1.0f, 1.0f), 48000, 480);
    EXPECT_NEAR (p->meterReductionDb.load(), -9.0f, 0.01f);

    // Far more reduction than 20 dB reads -20, never less.
    test::setText (*p, "peakReduction", "-50");
    for (int i = 0; i < 100; ++i)
    {
        test::run (*p, test::constant (100.0f, 100.0f), 480, 480);
        ASSERT_GE (p->meterReductionDb.load(), -20.0f);
    }
    EXPECT_EQ (p->meterReductionDb.load(), -20.0f);

    // Recovery is slower (300 ms) than the attack (10 ms).
    test::run (*p, test::constant (0.0f, 0.0f), 480, 480);
    EXPECT_LT (p->meterReductionDb.load(), -15.0f);
    test::run (*p, test::constant (0.0f, 0.0f), 480000, 480);
    EXPECT_LE (p->meterReductionDb.load(), 0.0f);
    EXPECT_GT (p->meterReductionDb.load(), -0.1f);
}

TEST (BlockDriver, ProcessingWithoutPrepareUses44100)
{
    auto p = test::makeProcessor (2, 44100.0, 512, false);
    const auto signal = test::sine (0.9f, 1000.0f, 44100.0);
    test::run (*p, signal, 1024, 512);
    test::setText (*p, "bypass", "On");
    test::run (*p, signal, 353, 353, 1024);
    const auto out = test::run (*p, signal, 100, 100, 1377);
    expectIdentical (out, test::makeBuffer (2, 100, signal, 1377), 0, 100);
}

TEST (BlockDriver, TheSoundDoesNotDependOnTheBlockSize)
{
    // Parameters are read once per block, so with fixed settings every block size,
    // from single samples to blocks far larger than announced, gives the same audio.
    const auto signal = test::noise (0.9f, 21);
    auto reference = test::makeProcessor (2, 44100.0, 512);
    const auto expected = test::run (*reference, signal, 70000, 512);

    for (auto blockSize : { 1, 37, 4096, 70000 })
    {
        SCOPED_TRACE ("block size " + juce::String (blockSize));
        auto p = test::makeProcessor (2, 44100.0, 512);
        expectIdentical (test::run (*p, signal, 70000, blockSize), expected, 0, 70000);
    }
}

TEST (BlockDriver, BuffersWithNoChannelsOrAnExtraChannel)
{
    auto p = test::makeProcessor (2, 48000.0, 256);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> none (0, 256);
    p->processBlock (none, midi);
    EXPECT_EQ (p->meterReductionDb.load(), 0.0f) << "silence leaves the meter at rest";

    // A third channel is not leveled: outside a fade it passes as it came.
    auto three = test::makeBuffer (3, 256, test::noise (0.9f, 4));
    const auto original = three;
    p->processBlock (three, midi);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (three.getSample (2, i), original.getSample (2, i)) << i;

    EXPECT_NE (three.getSample (0, 100), original.getSample (0, 100)) << "the first two are";
}
