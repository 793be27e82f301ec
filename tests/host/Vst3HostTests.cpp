// What a VST3 host sees beyond the checks shared with LV2: the plug-in's own text forms,
// unit labels, bus layouts, and the host's bypass call.

#include "HostedPlugin.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

using namespace ambrel;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// GoogleTest builds a new fixture for each test, so each body starts with its own loaded instance
// and a layout or parameter changed in one test cannot reach the next.
class Vst3Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = test::load (test::Format::vst3, sampleRate, blockSize);
        // A fatal failure in SetUp keeps GoogleTest from running the test body, which is why the
        // bodies dereference plugin without checking it.
        ASSERT_NE (plugin, nullptr) << "the VST3 did not load from " << test::vst3Bundle().getFullPathName();
    }

    void TearDown() override
    {
        // The instance is destroyed before the message pump runs, so the pumping happens with the
        // plug-in already gone.
        plugin.reset();
        test::pumpMessages();
    }

    juce::AudioProcessorParameter& parameter (const juce::String& name)
    {
        auto* found = test::findParameter (*plugin, name);

        // ASSERT macros need a function returning void, and this one returns a reference. The
        // exception fails the running test instead, which also avoids dereferencing a null
        // pointer.
        if (found == nullptr)
            throw std::runtime_error ("no parameter named " + name.toStdString());

        return *found;
    }

    // Builds a layout with exactly one input bus and one output bus, the shape that both the query
    // and the change of layout are given.
    static juce::AudioProcessor::BusesLayout layout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        juce::AudioProcessor::BusesLayout result;
        result.inputBuses.add (in);
        result.outputBuses.add (out);
        return result;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

struct TextCase
{
    const char* parameter;
    const char* typed;
    // Normalised from 0 to 1, not in the parameter's unit. Gain runs from -12 to 36, so +10 is
    // stored as 22 / 48 = 0.45833334. Peak Reduction runs downwards from -10 to -50, so -30 is
    // stored as 20 / 40 = 0.5.
    float stored;
    const char* readBack;
};

// Text typed into the host, the value it stores, and the text the host then shows.
const TextCase textCases[] {
    { "Peak Reduction", "-30 dB", 0.5f, "-30.0" },
    { "Peak Reduction", "-60", 1.0f, "-50.0" },
    { "Peak Reduction", "abc", 0.0f, "-10.0" },
    { "Gain", "+10", 0.45833334f, "+10.0" },
    { "Gain", "40", 1.0f, "+36.0" },
    { "Gain", "-20", 0.0f, "-12.0" },
    { "Gain", "0", 0.25f, "+0.0" },
    { "HF Emphasis", "50%", 0.5f, "50" },
    { "HF Emphasis", "150", 1.0f, "100" },
    { "Mode", " LIMIT ", 1.0f, "Limit" },
    { "Mode", "off", 0.0f, "Comp" },
    { "Stereo Link", "ON", 1.0f, "On" },
    { "Stereo Link", "yes", 0.0f, "Off" },
    { "Bypass", "true", 1.0f, "On" },
};

TEST_F (Vst3Host, ReadsAndShowsTheParametersTextFormsThroughTheHost)
{
    for (const auto& c : textCases)
    {
        SCOPED_TRACE (juce::String (c.parameter) + " <- \"" + c.typed + "\"");
        auto& p = parameter (c.parameter);

        // Out-of-range text is expected to land on the nearest end: "40" for Gain gives 1.0, which
        // reads back as "+36.0".
        const auto value = p.getValueForText (c.typed);
        EXPECT_NEAR (value, c.stored, 1.0e-6f);
        EXPECT_EQ (p.getText (value, 1024), juce::String (c.readBack));

        // The checks above only convert between text and value. Setting the parameter and reading
        // its current text also covers the value it really holds.
        p.setValueNotifyingHost (value);
        EXPECT_EQ (p.getCurrentValueAsText(), juce::String (c.readBack));
    }
}

TEST_F (Vst3Host, ShowsTheSixFirstInOrderWithDefaultTextsAndLabelsThenTheFormatsBypass)
{
    const auto& parameters = plugin->getParameters();
    // Fatal, because the loop below indexes the list up to numOwnParameters and would run past the
    // end of a shorter one.
    ASSERT_EQ (parameters.size(), test::numOwnParameters + 1) << test::parameterNames (*plugin).joinIntoString (", ");

    for (int i = 0; i < test::numOwnParameters; ++i)
    {
        const auto& expected = test::expectedParameters[i];
        SCOPED_TRACE (expected.name);

        EXPECT_EQ (parameters[i]->getName (1024), juce::String (expected.name));
        EXPECT_EQ (parameters[i]->getCurrentValueAsText(), juce::String (expected.defaultText));
        EXPECT_EQ (parameters[i]->getLabel(), juce::String (expected.label));
    }

    // The wrapper's own bypass switch is appended after the plug-in's parameters.
    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    // Indices start at 0, so an index equal to the number of own parameters is the place right
    // after the last of them.
    EXPECT_EQ (plugin->getBypassParameter()->getParameterIndex(), test::numOwnParameters);
}

TEST_F (Vst3Host, AcceptsMatchingMonoOrStereoAndRefusesMismatchedLayouts)
{
    using Set = juce::AudioChannelSet;

    struct LayoutCase
    {
        const char* label;
        Set in, out;
        bool accepted;
    };

    const LayoutCase cases[] {
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // This only asks whether the layout would do and leaves the fixture's instance as it is.
        // The change itself is made on the fresh instance below, and both answers must agree.
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout (c.in, c.out)), c.accepted);

        // A fresh instance for each change of layout, as a host inserting the plug-in would.
        auto fresh = test::load (test::Format::vst3, sampleRate, blockSize);
        ASSERT_NE (fresh, nullptr);
        EXPECT_EQ (fresh->setBusesLayout (layout (c.in, c.out)), c.accepted);

        // A refused layout must leave the instance with its two channels each way. Mono to stereo
        // is refused, so 2 inputs are expected, not 1; accepted mono gives 1 and 1.
        const auto expectedChannels = c.accepted ? c.out.size() : 2;
        EXPECT_EQ (fresh->getTotalNumOutputChannels(), expectedChannels);
        EXPECT_EQ (fresh->getTotalNumInputChannels(), c.accepted ? c.in.size() : 2);
    }
}

TEST_F (Vst3Host, ProcessesMonoOnceTheHostChoseIt)
{
    // The layout is chosen before prepareToPlay, so that the plug-in prepares for one channel.
    ASSERT_TRUE (plugin->setBusesLayout (layout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    test::setFromText (*plugin, "Gain", "+6");
    plugin->prepareToPlay (sampleRate, blockSize);

    const auto stereo = test::makeProgramme (sampleRate);
    juce::AudioBuffer<float> mono (1, stereo.getNumSamples());
    // Only the first channel of the stereo programme is used, so the input has the single channel
    // the layout asks for.
    mono.copyFrom (0, 0, stereo, 0, 0, stereo.getNumSamples());

    const auto output = test::process (*plugin, mono, blockSize);

    // The quiet opening stays below the threshold, so only the output gain applies to it.
    const auto quietLength = (int) (0.5 * sampleRate);
    const auto expectedGain = juce::Decibels::decibelsToGain (6.0f);
    // Half a second is 24000 samples, and the peak is taken over samples 12000 to 23999 only,
    // which keeps anything still settling in the first quarter second out of the comparison. At +6
    // dB the output peak must be about 1.995 times the input peak.
    EXPECT_NEAR (output.getMagnitude (0, quietLength / 2, quietLength / 2), mono.getMagnitude (0, quietLength / 2, quietLength / 2) * expectedGain, 1.0e-4f);
}

TEST_F (Vst3Host, TheHostsBypassCallLeavesAudioUntouched)
{
    plugin->prepareToPlay (sampleRate, blockSize);
    const auto input = test::makeProgramme (sampleRate);

    const auto bypassed = test::process (*plugin, input, blockSize, true);
    const auto difference = test::compare (bypassed, input);
    // Bypass has to be exact: one sample that differs, by however little, fails the test.
    EXPECT_EQ (difference.differingSamples, 0) << "largest difference " << difference.largest;

    // Back from the host's bypass the plug-in levels again.
    const auto active = test::process (*plugin, input, blockSize, false);
    // The same instance is used again, so a bypass that stuck would return the input unchanged,
    // give a largest difference of 0 and fail here.
    EXPECT_GT (test::compare (active, input).largest, 0.01f);
}
} // namespace
