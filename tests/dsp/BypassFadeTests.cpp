// Tests of the bypass state machine and its cross-fade on their own: fade lengths, the sine and cosine law across blocks, switching back mid-fade.
#include "../AllocationCounter.h"
#include "../TestHelpers.h"
#include "dsp/BypassFade.h"

using namespace ambrel;

// The fade mixes a dry block it kept with the processed block it is given; here the two
// are different signals, so every output sample shows the weights it was mixed with.
namespace
{
constexpr float rate = 48000.0f;
constexpr int fadeAt48k = 384;

const auto halfPi = juce::MathConstants<float>::halfPi;
const auto drySignal = test::sine (0.9f, 300.0f, rate);
const auto processedSignal = test::noise (0.5f, 17);

/** Runs numSamples in blocks: the switch is read at each block's start, as the block driver does. */
juce::AudioBuffer<float> runFade (dsp::BypassFade& fade, const std::function<bool (int firstSample)>& bypassedAt, int numSamples, int blockSize)
{
    juce::AudioBuffer<float> out (2, numSamples);

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const auto n = juce::jmin (blockSize, numSamples - start);
        fade.setTarget (bypassedAt (start), rate);

        auto block = test::makeBuffer (2, n, processedSignal, start);

        if (! fade.isFullyBypassed())
        {
            fade.keepDryCopy (test::makeBuffer (2, n, drySignal, start));
            fade.process (block);
        }
        else
        {
            block = test::makeBuffer (2, n, drySignal, start);
        }

        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, n);
    }

    return out;
}

void expectMixed (const juce::AudioBuffer<float>& out, int from, int to, const std::function<float (int)>& position)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = from; i < to; ++i)
        {
            const auto theta = position (i) * halfPi;
            const auto expected = drySignal (ch, i) * std::sin (theta) + processedSignal (ch, i) * std::cos (theta);
            ASSERT_NEAR (out.getSample (ch, i), expected, 1.0e-6f) << "channel " << ch << " sample " << i;
        }
}

void expectSignal (const juce::AudioBuffer<float>& out, const test::Signal& signal, int from, int to)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = from; i < to; ++i)
            ASSERT_EQ (out.getSample (ch, i), signal (ch, i)) << "channel " << ch << " sample " << i;
}
} // namespace

TEST (BypassFade, LengthIsEightMillisecondsAtEveryRate)
{
    struct Case
    {
        float rate;
        int length;
    };

    const Case cases[] = { { 22050, 176 }, { 44100, 353 }, { 48000, 384 }, { 88200, 706 }, { 96000, 768 }, { 176400, 1411 }, { 192000, 1536 }, { 2000, 32 }, { 3900, 32 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("rate " + juce::String (c.rate));
        EXPECT_EQ (dsp::BypassFade::fadeLengthFor (c.rate), c.length);

        // A fade of L samples leaves the output bypassed after exactly L samples, not L - 1.
        for (auto fadeBlock : { c.length - 1, c.length })
        {
            dsp::BypassFade fade;
            fade.prepare (c.rate, false, 2, 512);
            fade.setTarget (true, c.rate);
            auto block = test::makeBuffer (2, fadeBlock, processedSignal);
            fade.keepDryCopy (block);
            fade.process (block);

            fade.setTarget (true, c.rate);
            EXPECT_EQ (fade.isFullyBypassed(), fadeBlock == c.length) << "after " << fadeBlock << " faded samples";
        }
    }
}

TEST (BypassFade, IntoBypassFollowsTheSineCosineLawAcrossBlocks)
{
    dsp::BypassFade fade;
    fade.prepare (rate, false, 2, 100);
    const auto out = runFade (
        fade,
        [] (int)
        { return true; },
        1000,
        100);

    expectMixed (out, 0, fadeAt48k, [] (int i)
                 { return (float) i / (float) fadeAt48k; });
    EXPECT_EQ (out.getSample (0, 0), processedSignal (0, 0)) << "the first faded sample is fully processed";
    // The fade ends in the block 300..399: the rest of that block holds the end mix, exactly dry.
    expectSignal (out, drySignal, fadeAt48k, 1000);
    EXPECT_TRUE (fade.isFullyBypassed());
}

TEST (BypassFade, OutOfBypassFollowsTheLawTheOtherWay)
{
    dsp::BypassFade fade;
    fade.prepare (rate, true, 2, 128);
    EXPECT_TRUE (fade.isFullyBypassed()) << "prepared while bypassed: bypassed at once, no fade";

    const auto out = runFade (
        fade,
        [] (int)
        { return false; },
        1024,
        128);

    expectMixed (out, 0, fadeAt48k, [] (int i)
                 { return 1.0f - (float) i / (float) fadeAt48k; });
    EXPECT_EQ (out.getSample (0, 0), drySignal (0, 0)) << "the first faded sample is fully dry";
    expectSignal (out, processedSignal, fadeAt48k, 1024);
}

TEST (BypassFade, SwitchingBackDuringAFadeFinishesItThenSteps)
{
    for (auto startsBypassed : { false, true })
    {
        SCOPED_TRACE (startsBypassed ? "leaving bypass" : "entering bypass");
        dsp::BypassFade fade;
        fade.prepare (rate, startsBypassed, 2, 100);

        // Switched at sample 0 and back at sample 100, in the middle of the fade.
        const auto out = runFade (
            fade,
            [startsBypassed] (int start)
            { return start == 0 ? ! startsBypassed : startsBypassed; },
            1100,
            100);

        // The fade runs its whole course in its first direction and holds its end mix to
        // the end of its last block (300..399); then the state follows the switch, a step.
        expectMixed (out, 0, 400, [startsBypassed] (int i)
                     {
                         const auto p = (float) juce::jmin (i, fadeAt48k) / (float) fadeAt48k;
                         return startsBypassed ? 1.0f - p : p; });
        expectSignal (out, startsBypassed ? drySignal : processedSignal, 400, 1100);
        EXPECT_EQ (fade.isFullyBypassed(), startsBypassed);
    }
}

TEST (BypassFade, MidFadeGainOfAnUnchangedSignalIsSinePlusCosine)
{
    dsp::BypassFade fade;
    fade.prepare (rate, false, 2, fadeAt48k);
    fade.setTarget (true, rate);

    auto block = test::makeBuffer (2, fadeAt48k, test::constant (0.001f, 0.001f));
    fade.keepDryCopy (block);
    fade.process (block);

    EXPECT_NEAR (block.getSample (0, 192), 0.001f * std::sqrt (2.0f), 1.0e-7f); // theta = pi/4: +3 dB
    EXPECT_NEAR (block.getSample (0, 0), 0.001f, 1.0e-7f);
}

TEST (BypassFade, WithoutPrepareTheLengthComesFromTheFirstBlocksRate)
{
    dsp::BypassFade fade;
    fade.setTarget (true, 44100.0f);

    auto block = test::makeBuffer (2, 352, processedSignal);
    fade.keepDryCopy (block);
    fade.process (block);
    fade.setTarget (true, 44100.0f);
    EXPECT_FALSE (fade.isFullyBypassed());

    block = test::makeBuffer (2, 1, processedSignal);
    fade.keepDryCopy (block);
    fade.process (block);
    fade.setTarget (true, 44100.0f);
    EXPECT_TRUE (fade.isFullyBypassed()) << "353 samples at 44.1 kHz";
}

TEST (BypassFade, IdleFadeLeavesTheProcessedBlockAlone)
{
    dsp::BypassFade fade;
    fade.prepare (rate, false, 2, 256);
    fade.setTarget (false, rate);

    auto block = test::makeBuffer (2, 256, processedSignal);
    fade.keepDryCopy (test::makeBuffer (2, 256, drySignal));
    fade.process (block);
    expectSignal (block, processedSignal, 0, 256);
}

TEST (BypassFade, OutsideAFadeNoDryCopyIsTaken)
{
    // A block four times larger than prepared for would need new storage for its copy;
    // with no fade running nothing is copied, so nothing is allocated, and the block
    // stays as processed.
    dsp::BypassFade fade;
    fade.prepare (rate, false, 2, 256);
    fade.setTarget (false, rate);

    const auto dry = test::makeBuffer (2, 1024, drySignal);
    auto block = test::makeBuffer (2, 1024, processedSignal);
    {
        test::ScopedAllocationCounter counter;
        fade.keepDryCopy (dry);
        fade.process (block);
        EXPECT_EQ (counter.count(), 0u);
    }
    expectSignal (block, processedSignal, 0, 1024);

    // Once a fade starts, the copy is taken (and the larger block needs its storage).
    fade.setTarget (true, rate);
    fade.keepDryCopy (dry);
    fade.process (block);
    EXPECT_NEAR (block.getSample (0, 1000), drySignal (0, 1000), 1.0e-6f) << "past the fade's end: dry";
}
