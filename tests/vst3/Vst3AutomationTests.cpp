// The built VST3's parameter automation, hosted through the SDK's interfaces as a DAW hosts it: a change the host queues at a sample offset inside a block takes effect on that sample, as processBlock given the change there sounds, and dense automation allocates nothing.
#include "AllocationCounter.h"
#include "TestHelpers.h"
#include "Vst3SdkHost.h"

#include <gtest/gtest.h>

using namespace ambrel;

namespace
{
using namespace ambrel::test;

constexpr double rate = 48000.0;
constexpr int maximumBlock = 512;

// Changes closer together than this after a piece's start are taken at that start.
constexpr int shortestPiece = 32;

/** A loud tone swelling in and out, so that the leveling works and a change of any control
    shows in the output at once. */
float programmeSample (int channel, int position)
{
    const auto t = (double) position / rate;
    const auto swell = 0.6 + 0.4 * std::sin (juce::MathConstants<double>::twoPi * 3.0 * t);
    return (float) (swell * std::sin (juce::MathConstants<double>::twoPi * (220.0 + 110.0 * channel) * t));
}

/** The controls a case moves: the plug-in's own parameters by their titles, and the bypass
    that JUCE's adapter adds for the host. */
enum class Control
{
    gain,
    peakReduction,
    hfEmphasis,
    mode,
    bypass,
    hostBypass
};

const char* titleOf (Control control)
{
    switch (control)
    {
        case Control::gain:
            return "Gain";
        case Control::peakReduction:
            return "Peak Reduction";
        case Control::hfEmphasis:
            return "HF Emphasis";
        case Control::mode:
            return "Mode";
        case Control::bypass:
            return "Bypass";
        case Control::hostBypass:
            break;
    }

    return "";
}

const char* parameterIdOf (Control control)
{
    switch (control)
    {
        case Control::gain:
            return "gain";
        case Control::peakReduction:
            return "peakReduction";
        case Control::hfEmphasis:
            return "hfEmphasis";
        case Control::mode:
            return "mode";
        case Control::bypass:
            return "bypass";
        case Control::hostBypass:
            break;
    }

    return "";
}

/** A point as the host queues it: in which block, how far into it, and the normalised value. */
struct HostPoint
{
    int block;
    Control control;
    int offset;
    float value;
};

/** Where a value must take effect, in samples from the start of the first block. */
struct Landing
{
    int sample;
    Control control;
    float value;
};

struct AutomationCase
{
    const char* name;
    std::vector<int> blockLengths;
    std::vector<HostPoint> points;
    std::vector<Landing> landings; // in order of sample
};

int totalLength (const AutomationCase& c)
{
    int total = 0;

    for (auto length : c.blockLengths)
        total += length;

    return total;
}

/** Points on `control` every `spacing` samples of blocks `first` to `last`, alternating
    between two values, and where each must land. */
void addEvery (AutomationCase& c, Control control, int spacing, int firstBlock, int lastBlock, float low, float high)
{
    auto blockStart = 0;

    for (int block = 0; block <= lastBlock; ++block)
    {
        if (block >= firstBlock)
        {
            for (int offset = 0; offset < c.blockLengths[(size_t) block]; offset += spacing)
            {
                const auto value = ((blockStart + offset) / spacing) % 2 == 0 ? low : high;
                c.points.push_back ({ block, control, offset, value });
                c.landings.push_back ({ blockStart + offset, control, value });
            }
        }

        blockStart += c.blockLengths[(size_t) block];
    }
}

std::vector<AutomationCase> automationCases()
{
    const std::vector<int> fourBlocks { maximumBlock, maximumBlock, maximumBlock, maximumBlock };
    using C = Control;

    std::vector<AutomationCase> cases {
        { "a step inside a block", fourBlocks, { { 1, C::gain, 188, 0.3f } }, { { 700, C::gain, 0.3f } } },
        { "a step on a block's first sample", fourBlocks, { { 2, C::gain, 0, 0.3f } }, { { 1024, C::gain, 0.3f } } },
        { "a step on a block's last sample", fourBlocks, { { 1, C::gain, 511, 0.3f } }, { { 1023, C::gain, 0.3f } } },
        { "a step on the second sample of a block",
          fourBlocks,
          { { 1, C::peakReduction, 1, 0.9f } },
          { { 513, C::peakReduction, 0.9f } } },
        { "two changes of one control closer than the shortest piece: the later value, at the first's sample",
          fourBlocks,
          { { 1, C::gain, 100, 0.6f }, { 1, C::gain, 100 + shortestPiece - 1, 0.3f } },
          { { 612, C::gain, 0.3f } } },
        { "two controls changed closer than the shortest piece: both at the first's sample",
          fourBlocks,
          { { 1, C::gain, 100, 0.3f }, { 1, C::peakReduction, 110, 0.9f } },
          { { 612, C::gain, 0.3f }, { 612, C::peakReduction, 0.9f } } },
        { "a change one shortest piece after another: each on its own sample",
          fourBlocks,
          { { 1, C::gain, 100, 0.6f }, { 1, C::gain, 100 + shortestPiece, 0.3f } },
          { { 612, C::gain, 0.6f }, { 612 + shortestPiece, C::gain, 0.3f } } },
        { "points 31 samples apart: every other one opens a piece, taking the value of the next",
          fourBlocks,
          { { 1, C::gain, 100, 0.30f }, { 1, C::gain, 131, 0.35f }, { 1, C::gain, 162, 0.40f }, { 1, C::gain, 193, 0.45f } },
          { { 612, C::gain, 0.35f }, { 674, C::gain, 0.45f } } },
        { "several controls in one block, at offsets 0, 40, 200 and 511",
          fourBlocks,
          { { 1, C::gain, 0, 0.3f }, { 1, C::hfEmphasis, 40, 0.8f }, { 1, C::peakReduction, 200, 0.95f }, { 1, C::mode, 511, 1.0f } },
          { { 512, C::gain, 0.3f }, { 552, C::hfEmphasis, 0.8f }, { 712, C::peakReduction, 0.95f }, { 1023, C::mode, 1.0f } } },
        { "several points of two controls in one block",
          fourBlocks,
          { { 2, C::gain, 64, 0.3f }, { 2, C::peakReduction, 128, 0.9f }, { 2, C::gain, 300, 0.5f }, { 2, C::peakReduction, 301, 0.7f } },
          { { 1088, C::gain, 0.3f }, { 1152, C::peakReduction, 0.9f }, { 1324, C::gain, 0.5f }, { 1324, C::peakReduction, 0.7f } } },
        { "the plug-in's own bypass switched inside a block: its fade starts on the sample",
          fourBlocks,
          { { 1, C::bypass, 250, 1.0f }, { 3, C::bypass, 77, 0.0f } },
          { { 762, C::bypass, 1.0f }, { 1613, C::bypass, 0.0f } } },
        { "the host's bypass inside a block",
          fourBlocks,
          { { 1, C::hostBypass, 250, 1.0f }, { 2, C::hostBypass, 400, 0.0f } },
          { { 762, C::hostBypass, 1.0f }, { 1424, C::hostBypass, 0.0f } } },
        { "blocks shorter than the largest and than the shortest piece",
          { 300, 17, 5, 512, 100 },
          { { 0, C::gain, 299, 0.3f }, { 1, C::gain, 16, 0.6f }, { 2, C::gain, 2, 0.4f }, { 3, C::peakReduction, 300, 0.9f } },
          { { 299, C::gain, 0.3f }, { 316, C::gain, 0.6f }, { 319, C::gain, 0.4f }, { 622, C::peakReduction, 0.9f } } },
        { "an empty block's changes: taken before the next block",
          { 512, 0, 512 },
          { { 1, C::gain, 0, 0.3f } },
          { { 512, C::gain, 0.3f } } },
        { "a point past the block's end, which no host should give: on its last sample",
          fourBlocks,
          { { 1, C::gain, 600, 0.3f } },
          { { 1023, C::gain, 0.3f } } },
    };

    AutomationCase dense { "a change every 32 samples of two controls", fourBlocks, {}, {} };
    addEvery (dense, C::gain, 32, 1, 3, 0.3f, 0.5f);
    addEvery (dense, C::peakReduction, 32, 1, 3, 0.6f, 0.9f);
    std::stable_sort (dense.landings.begin(), dense.landings.end(), [] (const Landing& a, const Landing& b)
                      { return a.sample < b.sample; });
    cases.push_back (std::move (dense));

    // A ramp with a point on every sample: one piece per shortest piece, each with the value of
    // the window's last point.
    AutomationCase ramp { "a point on every sample", fourBlocks, {}, {} };

    for (int offset = 0; offset < maximumBlock; ++offset)
        ramp.points.push_back ({ 1, C::gain, offset, 0.25f + 0.0005f * (float) offset });

    for (int start = 0; start < maximumBlock; start += shortestPiece)
        ramp.landings.push_back ({ maximumBlock + start, C::gain, 0.25f + 0.0005f * (float) (start + shortestPiece - 1) });

    cases.push_back (std::move (ramp));
    return cases;
}

//==============================================================================
/** The programme through the hosted plug-in, block by block, each with its points queued. */
juce::AudioBuffer<float> hostedOutput (const Vst3Module& module, const Vst3ParameterIds& ids, const AutomationCase& c)
{
    HostedVst3 hosted (module, rate, maximumBlock);
    EXPECT_TRUE (hosted.error.isEmpty()) << hosted.error;

    juce::AudioBuffer<float> output (2, totalLength (c));
    auto position = 0;

    for (size_t block = 0; block < c.blockLengths.size(); ++block)
    {
        const auto length = c.blockLengths[block];

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                hosted.input.setSample (channel, i, programmeSample (channel, position + i));

        for (const auto& point : c.points)
        {
            if (point.block == (int) block)
            {
                const auto id = point.control == Control::hostBypass ? ids.hostBypass() : ids.idOf (titleOf (point.control));
                EXPECT_TRUE (hosted.parameterChanges.add (id, point.offset, point.value));
            }
        }

        EXPECT_EQ (hosted.process (length), kResultOk);
        hosted.parameterChanges.clear();

        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, position, hosted.outputChannel (channel), length);

        position += length;
    }

    return output;
}

/** The programme through processBlock, as the renderer drives it (blocks of the largest size
    from the start), with each value given exactly on its landing sample: the block is split
    there by hand. The host's bypass is processBlockBypassed, as a host's bypass calls it. */
juce::AudioBuffer<float> expectedOutput (const AutomationCase& c)
{
    const auto total = totalLength (c);
    auto processor = makeProcessor (2, rate, maximumBlock);
    juce::AudioBuffer<float> output (2, total);
    juce::MidiBuffer midi;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < total; ++i)
            output.setSample (channel, i, programmeSample (channel, i));

    auto hostBypassed = false;
    size_t next = 0;

    for (int start = 0; start < total;)
    {
        for (; next < c.landings.size() && c.landings[next].sample <= start; ++next)
        {
            const auto& landing = c.landings[next];

            if (landing.control == Control::hostBypass)
                hostBypassed = landing.value >= 0.5f;
            else
                parameter (*processor, parameterIdOf (landing.control)).setValueNotifyingHost (landing.value);
        }

        auto end = juce::jmin (total, (start / maximumBlock + 1) * maximumBlock);

        if (next < c.landings.size())
            end = juce::jmin (end, c.landings[next].sample);

        juce::AudioBuffer<float> piece (output.getArrayOfWritePointers(), 2, start, end - start);
        hostBypassed ? processor->processBlockBypassed (piece, midi) : processor->processBlock (piece, midi);
        start = end;
    }

    return output;
}

/** The first sample at which the two differ in either channel, or their length. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            if (a.getSample (channel, i) != b.getSample (channel, i))
                return i;

    return a.getNumSamples();
}

/** The module and its parameters' IDs, read once for the suite. */
class Vst3Automation : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        moduleInUse = std::make_unique<Vst3Module> (moduleFile());

        if (moduleInUse->error.isEmpty())
            idsInUse = std::make_unique<Vst3ParameterIds> (*moduleInUse);
    }

    static void TearDownTestSuite()
    {
        idsInUse.reset();
        moduleInUse.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE (moduleInUse->error.isEmpty()) << moduleInUse->error;
        ASSERT_TRUE (idsInUse->error.isEmpty()) << idsInUse->error;
        ASSERT_NE (ids.hostBypass(), Vst::kNoParamId);

        for (const auto control : { Control::gain, Control::peakReduction, Control::hfEmphasis, Control::mode, Control::bypass })
            ASSERT_NE (ids.idOf (titleOf (control)), Vst::kNoParamId) << titleOf (control);
    }

    static inline std::unique_ptr<Vst3Module> moduleInUse;
    static inline std::unique_ptr<Vst3ParameterIds> idsInUse;

    const Vst3Module& module = *moduleInUse;
    const Vst3ParameterIds& ids = *idsInUse;
};

// Before and after each landing the hosted output must be processBlock's with the old and
// the new value, sample for sample: a change taken at its block's start, or a sample early or
// late, makes the two part at another sample than the output's end.
TEST_F (Vst3Automation, ChangesLandOnTheirSamples)
{
    for (const auto& c : automationCases())
    {
        SCOPED_TRACE (c.name);
        const auto hosted = hostedOutput (module, ids, c);
        const auto expected = expectedOutput (c);

        const auto parted = firstDifference (hosted, expected);
        EXPECT_EQ (parted, hosted.getNumSamples()) << "the output parts from processBlock's with the values on their samples at sample " << parted
                                                   << " (the first value should land at sample " << c.landings.front().sample << ")";
    }
}

// The hand-split reference is only worth comparing with if the values change the sound where
// they land: the same programme without the changes must part from it there.
TEST_F (Vst3Automation, EveryCaseChangesTheSoundWhereItsFirstValueLands)
{
    for (const auto& c : automationCases())
    {
        SCOPED_TRACE (c.name);
        auto unchanged = c;
        unchanged.landings.clear();

        // A bypass fade's first sample is still wholly the processed signal.
        const auto parted = firstDifference (expectedOutput (c), expectedOutput (unchanged));
        const auto landing = c.landings.front();
        EXPECT_EQ (parted, landing.sample + (landing.control == Control::bypass ? 1 : 0));
    }
}

// Dense automation on the audio thread: every block carries points, which the plug-in must take
// without allocating, in blocks of every length, after the host sets the plug-in up again.
TEST_F (Vst3Automation, DenseAutomationNeverAllocates)
{
    HostedVst3 hosted (module, rate, maximumBlock);
    ASSERT_TRUE (hosted.error.isEmpty()) << hosted.error;

    const auto gain = ids.idOf ("Gain"), peakReduction = ids.idOf ("Peak Reduction"), bypass = ids.hostBypass();

    const auto queuePoints = [&] (int length, int spacing, int blockNumber)
    {
        for (int offset = 0; offset < length; offset += spacing)
        {
            const auto up = ((offset / spacing) + blockNumber) % 2 == 0;
            hosted.parameterChanges.add (gain, offset, up ? 0.5 : 0.3);
            hosted.parameterChanges.add (peakReduction, offset, up ? 0.9 : 0.6);
        }

        hosted.parameterChanges.add (bypass, length / 2, blockNumber % 2);
    };

    const auto fill = [&] (int length, int blockNumber)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                hosted.input.setSample (channel, i, programmeSample (channel, blockNumber * maximumBlock + i));
    };

    // The first block may size what the host's first call decides, as for any block; the
    // first that carries points must not.
    fill (maximumBlock, 0);
    ASSERT_EQ (hosted.process(), kResultTrue);

    for (const auto spacing : { 32, 7, 1 })
    {
        ASSERT_TRUE (hosted.setUpAgain().isEmpty());

        for (const auto block : { maximumBlock, 64, 1, 17, 0, 333 })
        {
            test::ScopedAllocationCounter counter;

            for (int n = 1; n <= 50; ++n)
            {
                fill (block, n);
                queuePoints (block, spacing, n);
                hosted.process (block);
                hosted.parameterChanges.clear();
            }

            EXPECT_EQ (counter.count(), 0u) << "in 50 blocks of " << block << " frames with a point every " << spacing << " samples";
        }
    }
}
} // namespace
