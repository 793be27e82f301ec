// What hosts do to a plug-in besides playing it straight, through JUCE's hosting of the
// built VST3 and LV2: every common sample rate with tiny, odd, huge, oversized and empty
// blocks; preparing and releasing again and again; both bypasses switched at random block
// boundaries; automation in small sub-blocks. Whatever the host does, the output stays
// finite and free of subnormals, never louder than the gain range allows, and silence in
// gives silence out.

#include "HostBehaviour.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace ambrel;

namespace
{
using test::Format;
using test::OutputCheck;

std::string formatLabel (const ::testing::TestParamInfo<Format>& info)
{
    return test::formatName (info.param).toStdString();
}

//==============================================================================
/** How the host cuts the audio into blocks: the size it announces in prepareToPlay and the
    sizes it then sends, repeated in turn. */
struct BlockCase
{
    const char* label;
    int announced;
    std::vector<int> sizes;
};

void PrintTo (const BlockCase& c, std::ostream* os) { *os << c.label; }

const BlockCase blockCases[] {
    { "Block1", 1, { 1 } },
    { "Block17", 17, { 17 } },
    { "Block64", 64, { 64 } },
    { "Block512", 512, { 512 } },
    { "Block4096", 4096, { 4096 } },
    { "LargerThanAnnounced", 64, { 1000 } },
    { "EmptyBlocksBetween", 512, { 512, 0, 0, 300, 0, 17 } },
};

const double sampleRates[] { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

using TableCase = std::tuple<Format, double, BlockCase>;

class HostBehaviourTable : public ::testing::TestWithParam<TableCase>
{
};

TEST_P (HostBehaviourTable, SoundIsFiniteAndIndependentOfTheBlocks)
{
    const auto& [format, rate, blocks] = GetParam();

    // JUCE's VST3 client copies each block into scratch storage sized for the announced
    // block (ClientBufferMapperData in juce_VST3Common.h) and writes past its end when a
    // host sends more, corrupting the heap of any JUCE VST3. The VST3 rules forbid hosts
    // that (numSamples <= maxSamplesPerBlock); LV2 hosts get the check.
    if (format == Format::vst3 && *std::max_element (blocks.sizes.begin(), blocks.sizes.end()) > blocks.announced)
        GTEST_SKIP() << "a VST3 host may not send more than it announced, and JUCE's VST3 client does not survive it";

    const auto input = test::makeTestSignal (rate);

    auto plugin = test::load (format, rate, blocks.announced);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (rate, blocks.announced);
    const auto output = test::processInBlocks (*plugin, input, blocks.sizes);
    plugin.reset();

    OutputCheck check;
    check.add (input, output);
    EXPECT_TRUE (check.passed()) << check.describe();
    EXPECT_GT (test::compare (output, input).largest, 0.1f) << "the leveler did not run";

    // The same audio in blocks of the size the host announced: the leveler works sample by
    // sample, so how the host cuts the audio must not change a single sample.
    auto reference = test::load (format, rate, 512);
    ASSERT_NE (reference, nullptr);
    reference->prepareToPlay (rate, 512);
    const auto difference = test::compare (output, test::processInBlocks (*reference, input, { 512 }));
    EXPECT_EQ (difference.differingSamples, 0) << "largest difference " << difference.largest << " first at sample " << difference.firstSample;

    reference.reset();
    test::pumpMessages();
}

std::string tableLabel (const ::testing::TestParamInfo<TableCase>& info)
{
    const auto& [format, rate, blocks] = info.param;
    return (test::formatName (format) + "_" + juce::String ((int) rate) + "_" + blocks.label).toStdString();
}

INSTANTIATE_TEST_SUITE_P (Hosts,
                          HostBehaviourTable,
                          ::testing::Combine (::testing::Values (Format::vst3, Format::lv2),
                                              ::testing::ValuesIn (sampleRates),
                                              ::testing::ValuesIn (blockCases)),
                          tableLabel);

//==============================================================================
class HostBehaviour : public ::testing::TestWithParam<Format>
{
protected:
    void TearDown() override { test::pumpMessages(); }
};

TEST_P (HostBehaviour, EveryPrepareStartsAfreshAndReleaseIsHarmless)
{
    // A host that changes its rate and block size, deactivates and reactivates (around an
    // export, a relocation or a device change), or prepares twice without a release.
    struct Step
    {
        double rate;
        int blockSize;
        bool releaseFirst;
    };

    const Step steps[] {
        { 48000.0, 512, true },
        { 44100.0, 64, true },
        { 96000.0, 1024, false },
        { 96000.0, 1024, true },
        { 22050.0, 17, false },
        { 48000.0, 512, true },
    };

    auto plugin = test::load (GetParam(), 48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.rate) + " Hz, " + juce::String (step.blockSize) + (step.releaseFirst ? ", released first" : ""));

        if (step.releaseFirst)
            plugin->releaseResources();

        plugin->prepareToPlay (step.rate, step.blockSize);
        const auto input = test::makeTestSignal (step.rate);
        const auto output = test::processInBlocks (*plugin, input, { step.blockSize });

        auto fresh = test::load (GetParam(), step.rate, step.blockSize);
        ASSERT_NE (fresh, nullptr);
        fresh->prepareToPlay (step.rate, step.blockSize);
        const auto expected = test::processInBlocks (*fresh, input, { step.blockSize });
        fresh.reset();

        const auto difference = test::compare (output, expected);
        EXPECT_EQ (difference.differingSamples, 0) << "the plug-in remembered the last run: largest difference "
                                                   << difference.largest << " first at sample " << difference.firstSample;

        // The loud end of this run is what the next prepare must forget.
        test::processInBlocks (*plugin, test::makeLoudNoise (step.rate, 0.2), { step.blockSize });
    }

    plugin->releaseResources();
}

//==============================================================================
using RandomDriver = juce::AudioBuffer<float> (*) (juce::AudioPluginInstance&, const juce::AudioBuffer<float>&, juce::Random&);

/** Loads and prepares the plug-in, plays it the test signal through a driver that does
    something at random between blocks, and checks what came out; the plug-in is returned
    for any further checks. */
std::unique_ptr<juce::AudioPluginInstance> playWithRandomDriver (Format format, double rate, double seconds, juce::int64 seed, RandomDriver drive)
{
    auto plugin = test::load (format, rate, 512);

    if (plugin == nullptr)
    {
        ADD_FAILURE() << "the plug-in did not load";
        return nullptr;
    }

    plugin->prepareToPlay (rate, 512);
    juce::Random random (seed);
    const auto input = test::makeTestSignal (rate, seconds);
    const auto output = drive (*plugin, input, random);

    OutputCheck check;
    check.add (input, output);
    EXPECT_TRUE (check.passed()) << check.describe();
    return plugin;
}

TEST_P (HostBehaviour, BothBypassesToggledAtRandomBlockBoundaries)
{
    playWithRandomDriver (GetParam(), 48000.0, 4.0, 42, test::processWithRandomBypass);
}

TEST_P (HostBehaviour, RandomAutomationInSmallSubBlocks)
{
    const auto plugin = playWithRandomDriver (GetParam(), 44100.0, 2.0, 7, test::processWithRandomAutomation);
    ASSERT_NE (plugin, nullptr);

    for (auto* parameter : plugin->getParameters())
    {
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << parameter->getName (64);
        EXPECT_GE (parameter->getValue(), 0.0f) << parameter->getName (64);
        EXPECT_LE (parameter->getValue(), 1.0f) << parameter->getName (64);
    }
}

INSTANTIATE_TEST_SUITE_P (Hosts, HostBehaviour, ::testing::Values (Format::vst3, Format::lv2), formatLabel);
} // namespace
