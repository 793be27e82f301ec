// Tests that the audio thread never allocates: processBlock in every bypass state, at smaller and larger blocks, and the host's bypass.
#include "AllocationCounter.h"
#include "TestHelpers.h"

using namespace ambrel;

namespace
{
/** Processes `blocks` blocks of noise and returns how many allocations they made. */
std::size_t allocationsWhileProcessing (TallowAudioProcessor& p, int blocks, int blockSize)
{
    auto buffer = test::makeBuffer (p.getTotalNumOutputChannels(), blockSize, test::noise (0.8f, 1));
    juce::MidiBuffer midi;
    test::ScopedAllocationCounter counter;

    for (int i = 0; i < blocks; ++i)
        p.processBlock (buffer, midi);

    return counter.count();
}
} // namespace

TEST (Realtime, TheCounterSeesAllocations)
{
    // Allocations the optimiser cannot remove: their results escape through a volatile.
    static void* volatile escape = nullptr;

    test::ScopedAllocationCounter counter;
    auto vector = std::make_unique<std::vector<int>> (100);
    escape = vector->data();
    juce::AudioBuffer<float> buffer (2, 4096);
    escape = buffer.getWritePointer (0);
    juce::String text ("more than a few characters, so that it needs the heap");
    escape = (void*) text.toRawUTF8();
    void* const lastAllocation = escape;
    EXPECT_NE (lastAllocation, nullptr);
    EXPECT_GE (counter.count(), 3u);
}

TEST (Realtime, ProcessBlockNeverAllocates)
{
    auto p = test::makeProcessor (2, 48000.0, 512);

    EXPECT_EQ (allocationsWhileProcessing (*p, 50, 512), 0u) << "steady state";
    EXPECT_EQ (allocationsWhileProcessing (*p, 50, 37), 0u) << "blocks smaller than announced";

    test::setText (*p, "bypass", "On");
    EXPECT_EQ (allocationsWhileProcessing (*p, 1, 100), 0u) << "during the fade into bypass";
    EXPECT_EQ (allocationsWhileProcessing (*p, 50, 512), 0u) << "while bypassed";

    test::setText (*p, "bypass", "Off");
    EXPECT_EQ (allocationsWhileProcessing (*p, 2, 100), 0u) << "during the fade out of bypass";

    juce::MidiBuffer midi;
    auto buffer = test::makeBuffer (2, 512, test::noise (0.8f, 2));
    test::ScopedAllocationCounter counter;
    p->processBlockBypassed (buffer, midi);
    EXPECT_EQ (counter.count(), 0u) << "host bypass";
}

TEST (Realtime, MonoAndLargerBlocksStillCopyTheWholeBlock)
{
    auto mono = test::makeProcessor (1, 44100.0, 256);
    EXPECT_EQ (allocationsWhileProcessing (*mono, 20, 256), 0u);

    // A host that sends more than it announced gets a complete dry copy (one allocation, once).
    auto p = test::makeProcessor (2, 48000.0, 64);
    test::setText (*p, "bypass", "On");
    const auto signal = test::noise (0.8f, 9);
    const auto out = test::run (*p, signal, 4096, 4096);
    const auto dry = test::makeBuffer (2, 4096, signal);
    for (int i = 384; i < 4096; ++i)
        ASSERT_EQ (out.getSample (1, i), dry.getSample (1, i)) << i;

    test::setText (*p, "bypass", "Off");
    EXPECT_EQ (allocationsWhileProcessing (*p, 5, 4096), 0u) << "the enlarged copy is kept";
}
