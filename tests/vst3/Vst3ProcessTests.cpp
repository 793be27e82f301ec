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
// scratch buffer where the host's buffers cross; either way every channel must come out as
// processBlock makes it, in the buffer the host named for it.
TEST (Vst3Process, SoundsAsProcessBlockWhateverBuffersTheHostGives)
{
    const Vst3Module module (moduleFile());
    ASSERT_TRUE (module.error.isEmpty()) << module.error;

    using Buffers = HostedVst3::Buffers;
    const std::pair<Buffers, const char*> arrangements[] = { { Buffers::separate, "separate" },
                                                             { Buffers::inPlace, "in place" },
                                                             { Buffers::crossed, "crossed" } };

    for (const auto& [arrangement, name] : arrangements)
    {
        constexpr double rate = 48000.0;
        constexpr int block = 256;
        HostedVst3 hosted (module, rate, block);
        ASSERT_TRUE (hosted.error.isEmpty()) << hosted.error;
        hosted.arrangeBuffers (arrangement);

        const auto difference = largestDifferenceFromProcessBlock (hosted, *makeProcessor (2, rate, block), 100, [] (auto& input, int n)
                                                                   { fillWithProgramme (input, input.getNumSamples(), n); });
        EXPECT_LE (difference, 1.0e-6f) << "with the host's buffers " << name;
    }
}
} // namespace
