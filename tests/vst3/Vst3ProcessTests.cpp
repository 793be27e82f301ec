// The built VST3's process() on the audio thread, hosted through the SDK's interfaces as a DAW hosts it: nothing allocated whatever the block, and processBlock's sound whatever buffers the host gives.
#include "AllocationCounter.h"
#include "TestHelpers.h"
#include "Vst3SdkHost.h"

#include <gtest/gtest.h>

using namespace ambrel;

namespace
{
using namespace ambrel::test;

/** A loud, swelling two-channel tone, so that the leveling does its full work. */
void fillWithProgramme (juce::AudioBuffer<float>& buffer, int numSamples, int blockNumber)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = (double) (blockNumber * buffer.getNumSamples() + i) / 48000.0;
            const auto swell = 0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * 0.7 * t);
            buffer.setSample (channel, i, (float) (swell * std::sin (juce::MathConstants<double>::twoPi * (220.0 + 110.0 * channel) * t)));
        }
}

TEST (Vst3Process, NeverAllocatesWhateverTheBlock)
{
    const Vst3Module module (moduleFile());
    ASSERT_TRUE (module.error.isEmpty()) << module.error;

    constexpr int maximumBlock = 512;
    HostedVst3 hosted (module, 48000.0, maximumBlock);
    ASSERT_TRUE (hosted.error.isEmpty()) << hosted.error;

    // The first block may size what the host's first call decides; every later one must not.
    fillWithProgramme (hosted.input, maximumBlock, 0);
    ASSERT_EQ (hosted.process(), kResultTrue);

    for (const auto block : { maximumBlock, 64, 1, 17, 0, 333 })
    {
        test::ScopedAllocationCounter counter;

        for (int n = 1; n <= 50; ++n)
        {
            fillWithProgramme (hosted.input, block, n);
            hosted.process (block);
        }

        EXPECT_EQ (counter.count(), 0u) << "in 50 blocks of " << block << " frames";
    }
}
// The adapter levels in the host's output buffers where it can, and copies through its own
// scratch buffer where the host's buffers cross or overlap; either way every channel must
// come out as processBlock makes it, in the buffer the host named for it.
TEST (Vst3Process, SoundsAsProcessBlockWhateverBuffersTheHostGives)
{
    const Vst3Module module (moduleFile());
    ASSERT_TRUE (module.error.isEmpty()) << module.error;

    constexpr double rate = 48000.0;
    constexpr int block = 256;
    const std::pair<const char*, BufferLayout> layouts[] = {
        { "separate", BufferLayout::separate (block) },
        { "in place", { { 0, block }, { 0, block } } },
        { "crossed", { { 0, block }, { block, 0 } } },
        { "with channel 0's input one sample past its output", { { 1, 2 * block }, { 0, 3 * block } } },
        { "with channel 0's output one sample past its input", { { 0, 2 * block }, { 1, 3 * block } } },
        { "with channel 1's input in the second half of channel 0's output", { { 2 * block, block / 2 }, { 0, 3 * block } } },
    };

    for (const auto& [name, layout] : layouts)
    {
        HostedVst3 hosted (module, rate, block);
        ASSERT_TRUE (hosted.error.isEmpty()) << hosted.error;
        ASSERT_TRUE (hosted.arrangeBuffers (layout)) << name;

        const auto difference = largestDifferenceFromProcessBlock (hosted, *makeProcessor (2, rate, block), 100, [] (auto& input, int n)
                                                                   { fillWithProgramme (input, input.getNumSamples(), n); });
        EXPECT_LE (difference, 1.0e-6f) << "with the host's buffers " << name;
    }
}

// A block of no frames is empty, and so is one whose count is negative, which no host should
// give: the plug-in answers as for any block, reads and writes none of the host's memory, and
// goes on sounding as if the block had not come.
TEST (Vst3Process, AnEmptyOrNegativeBlockTouchesNothing)
{
    const Vst3Module module (moduleFile());
    ASSERT_TRUE (module.error.isEmpty()) << module.error;

    constexpr double rate = 48000.0;
    constexpr int block = 256;

    for (const auto numSamples : { 0, -1, -5, std::numeric_limits<int>::min() })
    {
        SCOPED_TRACE (numSamples);
        HostedVst3 hosted (module, rate, block);
        ASSERT_TRUE (hosted.error.isEmpty()) << hosted.error;

        auto& memory = hosted.hostMemory();

        for (size_t i = 0; i < memory.size(); ++i)
            memory[i] = 0.5f * std::sin (0.01f * (float) i);

        const auto before = memory;
        EXPECT_EQ (hosted.process (numSamples), kResultOk);
        EXPECT_TRUE (memory == before) << "the host's buffers changed";

        const auto difference = largestDifferenceFromProcessBlock (hosted, *makeProcessor (2, rate, block), 10, [] (auto& input, int n)
                                                                   { fillWithProgramme (input, input.getNumSamples(), n); });
        EXPECT_LE (difference, 1.0e-6f);
    }
}
} // namespace
