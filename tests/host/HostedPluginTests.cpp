// Checks that hold for every format the plug-in is built in, run against the built VST3 and LV2.

#include "AudioFiles.h"
#include "HostedPlugin.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <iostream>
#include <tuple>
#include <vector>

using namespace ambrel;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

std::string formatLabel (const ::testing::TestParamInfo<test::Format>& info)
{
    return test::formatName (info.param).toStdString();
}

/** A scratch folder that is removed with its files at the end of the test. */
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ambrel-host-test", {}, false);
};

void processSilentBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    test::process (plugin, silence, blockSize);
    test::pumpMessages();
}

/** Prepares a hosted plug-in for a run with its parameters set from text.

    Both formats get the same sequence, the one a host goes through when settings are made
    before playback starts: prepare, set the parameters, run one block of silence, stop
    and prepare again. Through LV2 a parameter change is a port value the plug-in reads at
    the next process call, so the block of silence is what carries the values to it;
    JUCE's LV2 host then builds a new plug-in instance in prepareToPlay, carrying the
    plug-in's state (now holding the values) over. Through VST3 the values arrive with the
    same block, and releaseResources is needed before prepareToPlay because JUCE's VST3 host
    skips a second prepareToPlay with unchanged settings. Either way the run starts from a
    freshly reset plug-in. */
void prepareWithSettings (juce::AudioPluginInstance& plugin, const std::vector<std::pair<juce::String, juce::String>>& parameterTexts)
{
    plugin.prepareToPlay (sampleRate, blockSize);

    for (const auto& [name, text] : parameterTexts)
    {
        ASSERT_NE (test::findParameter (plugin, name), nullptr) << name;
        test::setFromText (plugin, name, text);
    }

    processSilentBlock (plugin);
    plugin.releaseResources();
    plugin.prepareToPlay (sampleRate, blockSize);
}

//==============================================================================
class HostedPlugin : public ::testing::TestWithParam<test::Format>
{
protected:
    void SetUp() override
    {
        plugin = test::load (GetParam(), sampleRate, blockSize);
        ASSERT_NE (plugin, nullptr) << "the " << test::formatName (GetParam()) << " plug-in did not load from "
                                    << (GetParam() == test::Format::vst3 ? test::vst3Bundle() : test::lv2Bundle()).getFullPathName();
    }

    void TearDown() override
    {
        plugin.reset();
        test::pumpMessages();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (HostedPlugin, IsDescribedAsAStereoEffectByMarrowPlugins)
{
    const auto description = test::describe (GetParam());

    EXPECT_EQ (description.name, "Marrow Ambrel");
    EXPECT_EQ (description.manufacturerName, "Marrow Plugins");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);

    EXPECT_EQ (plugin->getName(), "Marrow Ambrel");
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

TEST_P (HostedPlugin, ShowsItsSixParametersWithTheirDefaultsAndOneBypassOfTheFormat)
{
    // Only the format's own bypass may join the six; VST3 and LV2 both add one, since the
    // plug-in declares none of its parameters as the host's bypass.
    EXPECT_EQ (plugin->getParameters().size(), test::numOwnParameters + 1) << test::parameterNames (*plugin).joinIntoString (", ");

    for (const auto& expected : test::expectedParameters)
    {
        SCOPED_TRACE (expected.name);
        auto* parameter = test::findParameter (*plugin, expected.name);
        ASSERT_NE (parameter, nullptr) << test::parameterNames (*plugin).joinIntoString (", ");

        EXPECT_NEAR (parameter->getDefaultValue(), expected.defaultValue, 1.0e-6f);
        EXPECT_NEAR (parameter->getValue(), expected.defaultValue, 1.0e-6f);
        EXPECT_NE (parameter, plugin->getBypassParameter());
    }
}

TEST_P (HostedPlugin, TheFormatsBypassLeavesAudioUntouchedAndIsNotThePluginsOwn)
{
    auto* formatBypass = plugin->getBypassParameter();
    ASSERT_NE (formatBypass, nullptr);
    EXPECT_EQ (formatBypass->getValue(), 0.0f);

    // Deep limiting with lots of gain: anything that reaches the leveler changes the audio.
    prepareWithSettings (*plugin, { { "Peak Reduction", "-50" }, { "Gain", "+20" }, { "Mode", "Limit" } });
    formatBypass->setValueNotifyingHost (1.0f);

    const auto input = test::makeProgramme (sampleRate);
    const auto bypassed = test::compare (test::process (*plugin, input, blockSize), input);
    EXPECT_EQ (bypassed.differingSamples, 0) << "largest difference " << bypassed.largest;
    EXPECT_EQ (test::findParameter (*plugin, "Bypass")->getValue(), 0.0f) << "the format's bypass moved the plug-in's own switch";

    formatBypass->setValueNotifyingHost (0.0f);
    const auto active = test::compare (test::process (*plugin, input, blockSize), input);
    EXPECT_GT (active.largest, 0.1f) << "the leveler did not run once the format's bypass was off";
}

TEST_P (HostedPlugin, StateRoundTripsIntoAFreshInstance)
{
    // None of them a default.
    const std::vector<std::pair<juce::String, juce::String>> settings {
        { "Peak Reduction", "-42.5" },
        { "Gain", "-3.5" },
        { "Mode", "Limit" },
        { "HF Emphasis", "37" },
        { "Stereo Link", "Off" },
        { "Bypass", "On" },
    };

    // A host saves a plug-in that has been running; through LV2 the values reach the
    // plug-in only with a process call.
    prepareWithSettings (*plugin, settings);

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 0u);

    auto restored = test::load (GetParam(), sampleRate, blockSize);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());

    // The host learns the restored values through LV2 from the plug-in's answers to a
    // process call; the instance is run as a host would after loading a project.
    restored->prepareToPlay (sampleRate, blockSize);
    processSilentBlock (*restored);

    for (const auto& [name, text] : settings)
    {
        SCOPED_TRACE (name);
        auto* original = test::findParameter (*plugin, name);
        auto* copy = test::findParameter (*restored, name);
        ASSERT_NE (original, nullptr);
        ASSERT_NE (copy, nullptr);

        EXPECT_NEAR (original->getValue(), original->getValueForText (text), 1.0e-6f) << "the setting did not take";
        EXPECT_FLOAT_EQ (copy->getValue(), original->getValue());
        EXPECT_EQ (copy->getCurrentValueAsText(), original->getCurrentValueAsText());
    }

    restored.reset();
    test::pumpMessages();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::Values (test::Format::vst3, test::Format::lv2), formatLabel);

//==============================================================================
/** A plug-in validator's state test: random values (switches too, at values between 0 and 1
    such as a host's automation may write), save, other random values, restore, and every
    parameter read back from the host's side must be what was saved.

    JUCE's VST3 host reads a parameter back from a cache of what it wrote, which keeps a
    switch's 0.3185 as written while the plug-in acts on (and saves) 0: the plug-in's side
    snaps (see ParameterTests), the host's cache does not. So through VST3 the switches are
    written at their two steps, as VST3 hosts write them; through LV2 at any value. */
class StateRestoredAsValidatorsTestIt : public ::testing::TestWithParam<std::tuple<test::Format, int>>
{
};

TEST_P (StateRestoredAsValidatorsTestIt, GivesBackEveryValueTheHostSaved)
{
    // Named, not bound as a structured binding: the lambda below captures it.
    const auto format = std::get<0> (GetParam());
    auto plugin = test::load (format, sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    juce::Random random (std::get<1> (GetParam()));

    const auto setRandomValues = [&]
    {
        for (const auto& expected : test::expectedParameters)
        {
            auto* parameter = test::findParameter (*plugin, expected.name);
            const auto value = random.nextFloat();
            const bool writtenAtItsSteps = format == test::Format::vst3 && parameter->getNumSteps() == 2;
            parameter->setValueNotifyingHost (writtenAtItsSteps ? std::round (value) : value);
        }

        processSilentBlock (*plugin);
    };

    setRandomValues();
    std::vector<float> saved;

    for (const auto& expected : test::expectedParameters)
        saved.push_back (test::findParameter (*plugin, expected.name)->getValue());

    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    setRandomValues();
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    processSilentBlock (*plugin);
    test::pumpMessages();

    // JUCE's LV2 host keeps a port's value in the port's own range and in its saved state as
    // text, and gives it back normalised, which may move it by a rounding step.
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_NEAR (test::findParameter (*plugin, test::expectedParameters[i].name)->getValue(), saved[i], 1.0e-6f) << test::expectedParameters[i].name;

    plugin.reset();
    test::pumpMessages();
}

INSTANTIATE_TEST_SUITE_P (Seeds,
                          StateRestoredAsValidatorsTestIt,
                          ::testing::Combine (::testing::Values (test::Format::vst3, test::Format::lv2), ::testing::Values (1, 7, 42, 3185, 20240611, 99991)),
                          [] (const auto& seedInfo)
                          { return test::formatName (std::get<0> (seedInfo.param)).toStdString() + "_seed" + std::to_string (std::get<1> (seedInfo.param)); });

//==============================================================================
/** What a host's transport tells the plug-in with each process call. */
class Transport : public juce::AudioPlayHead
{
public:
    explicit Transport (bool isPlaying)
        : playing (isPlaying)
    {
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setIsPlaying (playing);
        return position;
    }

private:
    bool playing;
};

/** Whatever the plug-in tells the host about its parameters: a value or a gesture is what a
    host records as the user's automation. */
struct HostSideChanges : juce::AudioProcessorParameter::Listener
{
    explicit HostSideChanges (const juce::Array<juce::AudioProcessorParameter*>& parametersToWatch)
        : parameters (parametersToWatch)
    {
        for (auto* parameter : parameters)
            parameter->addListener (this);
    }

    ~HostSideChanges() override
    {
        for (auto* parameter : parameters)
            parameter->removeListener (this);
    }

    void parameterValueChanged (int, float) override { ++values; }
    void parameterGestureChanged (int, bool) override { ++gestures; }

    juce::Array<juce::AudioProcessorParameter*> parameters;
    int values = 0, gestures = 0;
};

/** A host that sets values while no audio runs (its transport stopped, the track idle, or
    between two of its process calls) and saves then, as a validator's state test does
    straight after setting every parameter from the host several times: save, set the first
    parameter, restore, and read every parameter back from the host's side.

    JUCE's VST3 controller passes a value the host sets on to the processor at once, except
    while the host's last process call reported its transport playing: then the value waits
    for the next process call.

    Through LV2 only a state saved after a block is asked of JUCE's hosting: JUCE's LV2 host
    keeps a value it is given in a cache of its own and writes it to the plug-in's port only
    in its next processBlock, and it saves, and restores its parameters from, the ports'
    values. A state saved before that block lacks the value however the plug-in saves, since
    the plug-in is never given it. The LV2 tests (tests/lv2, through lilv, as Ardour and jalv
    host it) set the ports themselves and save before a run. */
struct SetThenSaveCase
{
    const char* label;
    test::Format format;
    bool playingAtLastBlock; // what the host's transport reported in its last process call
    bool blockBeforeSaving;
};

void PrintTo (const SetThenSaveCase& c, std::ostream* os) { *os << c.label; }

const SetThenSaveCase setThenSaveCases[] {
    { "VST3_Stopped_SavedAtOnce", test::Format::vst3, false, false },
    { "VST3_Stopped_SavedAfterABlock", test::Format::vst3, false, true },
    { "VST3_Playing_SavedAtOnce", test::Format::vst3, true, false },
    { "VST3_Playing_SavedAfterABlock", test::Format::vst3, true, true },
    { "LV2_SavedAfterABlock", test::Format::lv2, false, true },
};

class StateSavedRightAfterTheHostSetValues : public ::testing::TestWithParam<SetThenSaveCase>
{
protected:
    void SetUp() override
    {
        plugin = test::load (GetParam().format, sampleRate, blockSize);
        ASSERT_NE (plugin, nullptr);

        plugin->setPlayHead (&transport);
        plugin->prepareToPlay (sampleRate, blockSize);
        processSilentBlock (*plugin);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->setPlayHead (nullptr);

        plugin.reset();
        test::pumpMessages();
    }

    /** Every parameter the host sees, the format's bypass too, set five times over with no
        audio in between; gives the values set last. */
    std::vector<float> setEveryParameterFromTheHost()
    {
        const auto& parameters = plugin->getParameters();
        std::vector<float> set ((size_t) parameters.size());

        for (int round = 0; round < 5; ++round)
        {
            for (int i = 0; i < parameters.size(); ++i)
            {
                // A switch at its steps where the host's side keeps what it writes (see the
                // validator's test above); a format's bypass is always on or off.
                const auto value = random.nextFloat();
                const bool isFormatBypass = parameters[i] == plugin->getBypassParameter();
                const bool writtenAtItsSteps = parameters[i]->getNumSteps() == 2 && (GetParam().format == test::Format::vst3 || isFormatBypass);
                set[(size_t) i] = writtenAtItsSteps ? std::round (value) : value;
                parameters[i]->setValue (set[(size_t) i]);
            }
        }

        return set;
    }

    Transport transport { GetParam().playingAtLastBlock };
    juce::Random random { 0x3c20f03 };
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (StateSavedRightAfterTheHostSetValues, GivesBackWhatTheHostSetAndTellsTheHostNothing)
{
    const auto& parameters = plugin->getParameters();
    const auto set = setEveryParameterFromTheHost();

    if (GetParam().blockBeforeSaving)
        processSilentBlock (*plugin);

    juce::MemoryBlock state;
    {
        // A value or gesture the plug-in reported here would be recorded as automation.
        HostSideChanges changes (parameters);
        plugin->getStateInformation (state);
        EXPECT_EQ (changes.values, 0);
        EXPECT_EQ (changes.gestures, 0);
    }

    parameters[0]->setValueNotifyingHost (1.0f - set[0]);
    {
        HostSideChanges changes (parameters);
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (changes.gestures, 0);
    }

    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_NEAR (parameters[i]->getValue(), set[(size_t) i], 1.0e-6f) << parameters[i]->getName (1024);
}

TEST_P (StateSavedRightAfterTheHostSetValues, IsByteForByteTheStateSavedOnceTheValuesArrived)
{
    setEveryParameterFromTheHost();

    if (GetParam().blockBeforeSaving)
        processSilentBlock (*plugin);

    juce::MemoryBlock savedAtFirst, savedAfterTheValuesArrived;
    plugin->getStateInformation (savedAtFirst);
    processSilentBlock (*plugin);
    plugin->getStateInformation (savedAfterTheValuesArrived);

    EXPECT_EQ (savedAtFirst, savedAfterTheValuesArrived) << savedAtFirst.toString() << "\n"
                                                         << savedAfterTheValuesArrived.toString();
}

INSTANTIATE_TEST_SUITE_P (Hosts, StateSavedRightAfterTheHostSetValues, ::testing::ValuesIn (setThenSaveCases), [] (const auto& caseInfo)
                          { return std::string (caseInfo.param.label); });

//==============================================================================
/** One setting of the parameters, given both to the renderer (as options) and to the
    hosted plug-in (as text through its parameters). */
struct RenderCase
{
    const char* label;
    std::vector<std::tuple<const char*, const char*, const char*>> optionParameterText;
};

void PrintTo (const RenderCase& renderCase, std::ostream* os) { *os << renderCase.label; }

const RenderCase renderCases[] {
    { "Defaults", {} },
    { "LimitDeepUnlinkedWithEmphasis",
      { { "--peak-reduction", "Peak Reduction", "-35" },
        { "--gain", "Gain", "+4" },
        { "--mode", "Mode", "Limit" },
        { "--hf-emphasis", "HF Emphasis", "40" },
        { "--stereo-link", "Stereo Link", "Off" } } },
};

class HostedAgainstRenderer : public ::testing::TestWithParam<std::tuple<test::Format, RenderCase>>
{
};

TEST_P (HostedAgainstRenderer, GivesTheSamplesOfTheProcessorCalledDirectly)
{
    const auto [format, renderCase] = GetParam();

    const auto renderer = test::renderer();
    ASSERT_TRUE (renderer.existsAsFile()) << "ambrel-render, which drives the processor directly, was not found at '"
                                          << renderer.getFullPathName() << "'; build the target ambrel-render or set AMBREL_RENDER";

    ScratchFolder scratch;
    const auto inFile = scratch.folder.getChildFile ("programme.wav");
    const auto outFile = scratch.folder.getChildFile ("rendered.wav");

    const auto input = test::makeProgramme (sampleRate);
    ASSERT_TRUE (test::writeFloatWav (inFile, input, sampleRate));

    juce::StringArray options { "--block", juce::String (blockSize) };
    std::vector<std::pair<juce::String, juce::String>> parameterTexts;

    for (const auto& [option, parameterName, text] : renderCase.optionParameterText)
    {
        options.add (option);
        options.add (text);
        parameterTexts.emplace_back (parameterName, text);
    }

    juce::String rendererOutput;
    ASSERT_EQ (test::runRenderer (inFile, outFile, options, rendererOutput), 0) << rendererOutput;

    const auto reference = test::readAudioFile (outFile).samples;
    ASSERT_EQ (reference.getNumChannels(), 2);
    ASSERT_EQ (reference.getNumSamples(), input.getNumSamples());
    EXPECT_GT (test::compare (reference, input).largest, 0.01f) << "the renderer left the programme unchanged";

    auto plugin = test::load (format, sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    prepareWithSettings (*plugin, parameterTexts);

    const auto hosted = test::process (*plugin, input, blockSize);
    const auto difference = test::compare (hosted, reference);

    std::cout << "[ figures  ] " << test::formatName (format) << " " << renderCase.label << ": "
              << difference.differingSamples << " of " << difference.comparedSamples
              << " samples differ from the renderer's, largest difference " << difference.largest
              << (difference.differingSamples == 0 ? " (bit-identical)" : "") << std::endl;

    RecordProperty ("differingSamples", difference.differingSamples);
    RecordProperty ("largestDifference", juce::String (difference.largest, 10).toStdString());

    EXPECT_LE (difference.largest, 1.0e-6f);

    if (difference.firstSample >= 0)
        std::cout << "             first at channel " << difference.firstChannel << ", sample " << difference.firstSample
                  << ": hosted " << hosted.getSample (difference.firstChannel, difference.firstSample)
                  << ", renderer " << reference.getSample (difference.firstChannel, difference.firstSample)
                  << ", input " << input.getSample (difference.firstChannel, difference.firstSample) << std::endl;

    plugin.reset();
    test::pumpMessages();
}

std::string renderCaseLabel (const ::testing::TestParamInfo<std::tuple<test::Format, RenderCase>>& info)
{
    return (test::formatName (std::get<0> (info.param)) + "_" + std::get<1> (info.param).label).toStdString();
}

INSTANTIATE_TEST_SUITE_P (Formats,
                          HostedAgainstRenderer,
                          ::testing::Combine (::testing::Values (test::Format::vst3, test::Format::lv2), ::testing::ValuesIn (renderCases)),
                          renderCaseLabel);
} // namespace
