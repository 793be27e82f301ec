// The factory presets as hosts find and load them: the LV2 presets in the bundle (which
// JUCE's LV2 host, through lilv, offers as the plug-in's programs) and the .vstpreset files
// (loaded through JUCE's own VST3 preset support).

#include "../presets/PrintPreset.h"
#include "AudioFiles.h"
#include "HostedPlugin.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <tuple>

using namespace ambrel;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

using presets::FactoryPreset;

void processSilentBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    test::process (plugin, silence, blockSize);
    test::pumpMessages();
}

juce::File vst3PresetFile (const FactoryPreset& preset)
{
    return test::vst3PresetFolder().getChildFile (juce::String (preset.name) + ".vstpreset");
}

/** The LV2 host's program of this name, or -1. */
int programNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        if (plugin.getProgramName (i) == name)
            return i;

    return -1;
}

juce::StringArray programNames (juce::AudioPluginInstance& plugin)
{
    juce::StringArray names;

    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        names.add (plugin.getProgramName (i));

    return names;
}

/** Loads the preset the way the format's hosts do; false if the host could not. */
bool loadPreset (test::Format format, juce::AudioPluginInstance& plugin, const FactoryPreset& preset)
{
    if (format == test::Format::vst3)
        return test::loadVst3Preset (plugin, vst3PresetFile (preset));

    const auto program = programNamed (plugin, preset.name);

    if (program < 0)
        return false;

    plugin.setCurrentProgram (program);
    return true;
}

/** Calls use (parameter, its name, the table's text for it, the value that text stands for
    in the format's own terms) for each of the preset's six settings, as the host sees them. */
template <typename Use>
void forEachSetting (juce::AudioPluginInstance& plugin, const FactoryPreset& preset, Use&& use)
{
    const auto settings = presets::settingsOf (preset);

    for (size_t i = 0; i < settings.size(); ++i)
    {
        const auto name = test::expectedParameters[i].name;
        auto* parameter = test::findParameter (plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        use (*parameter, name, settings[i].text, parameter->getValueForText (settings[i].text));
    }
}

/** Every parameter as far from the preset's value as it goes, and run, so that the
    plug-in holds these before the preset is loaded. */
void moveAwayFrom (juce::AudioPluginInstance& plugin, const FactoryPreset& preset)
{
    forEachSetting (plugin, preset, [] (juce::AudioProcessorParameter& parameter, const auto&, const auto&, float stored)
                    { parameter.setValueNotifyingHost (stored < 0.5f ? 1.0f : 0.0f); });
    processSilentBlock (plugin);
}

/** The host's view of the six parameters against the table, through the plug-in's own
    text-to-value conversion. */
void expectTheTablesValues (juce::AudioPluginInstance& plugin, const FactoryPreset& preset)
{
    forEachSetting (plugin, preset, [] (juce::AudioProcessorParameter& parameter, const auto& name, const auto& text, float stored)
                    { EXPECT_NEAR (parameter.getValue(), stored, 1.0e-6f) << name << " should be " << text; });
}

juce::String presetLabel (const juce::String& name)
{
    return name.removeCharacters (" ");
}

std::string formatAndPresetLabel (const ::testing::TestParamInfo<std::tuple<test::Format, FactoryPreset>>& info)
{
    return (test::formatName (std::get<0> (info.param)) + "_" + presetLabel (std::get<1> (info.param).name)).toStdString();
}

std::string formatAndNameLabel (const ::testing::TestParamInfo<std::tuple<test::Format, const char*>>& info)
{
    return (test::formatName (std::get<0> (info.param)) + "_" + presetLabel (std::get<1> (info.param))).toStdString();
}

std::string formatLabel (const ::testing::TestParamInfo<test::Format>& info)
{
    return test::formatName (info.param).toStdString();
}

//==============================================================================
class HostedPreset : public ::testing::TestWithParam<std::tuple<test::Format, FactoryPreset>>
{
};

TEST_P (HostedPreset, LoadsTheTablesValuesOverOtherSettings)
{
    const auto [format, preset] = GetParam();
    auto plugin = test::load (format, sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);

    plugin->prepareToPlay (sampleRate, blockSize);
    moveAwayFrom (*plugin, preset);

    ASSERT_TRUE (loadPreset (format, *plugin, preset)) << "the host cannot load the preset " << preset.name
                                                       << (format == test::Format::lv2 ? " among the programs " + programNames (*plugin).joinIntoString (", ")
                                                                                       : " from " + vst3PresetFile (preset).getFullPathName());

    // Through LV2 the host learns the plug-in's new values from its answer to a process call.
    processSilentBlock (*plugin);
    expectTheTablesValues (*plugin, preset);

    plugin.reset();
    test::pumpMessages();
}

INSTANTIATE_TEST_SUITE_P (Presets,
                          HostedPreset,
                          ::testing::Combine (::testing::Values (test::Format::vst3, test::Format::lv2), ::testing::ValuesIn (presets::factoryPresets)),
                          formatAndPresetLabel);

//==============================================================================
class HostedPresetList : public ::testing::TestWithParam<test::Format>
{
};

TEST_P (HostedPresetList, OffersEachFactoryPresetOnce)
{
    juce::StringArray offered;

    if (GetParam() == test::Format::lv2)
    {
        auto plugin = test::load (test::Format::lv2, sampleRate, blockSize);
        ASSERT_NE (plugin, nullptr);
        offered = programNames (*plugin);
        plugin.reset();
        test::pumpMessages();
    }
    else
    {
        for (const auto& file : test::vst3PresetFolder().findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
            offered.add (file.getFileNameWithoutExtension());
    }

    juce::StringArray table;

    for (const auto& preset : presets::factoryPresets)
        table.add (preset.name);

    offered.sort (false);
    table.sort (false);
    EXPECT_EQ (offered, table);
}

INSTANTIATE_TEST_SUITE_P (Presets, HostedPresetList, ::testing::Values (test::Format::vst3, test::Format::lv2), formatLabel);

//==============================================================================
class HostedPresetSound : public ::testing::TestWithParam<std::tuple<test::Format, const char*>>
{
};

TEST_P (HostedPresetSound, IsTheRenderersWithTheSamePreset)
{
    const auto [format, presetName] = GetParam();
    // This executable has the table but not the plug-in's library, which has the lookup.
    const auto* preset = std::find_if (std::begin (presets::factoryPresets), std::end (presets::factoryPresets), [name = presetName] (const auto& p)
                                       { return juce::String (p.name) == name; });
    ASSERT_NE (preset, std::end (presets::factoryPresets)) << presetName;

    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ambrel-preset-test", {}, false);
    ASSERT_TRUE (scratch.createDirectory());
    const juce::ScopeGuard removeScratch { [scratch]
                                           { scratch.deleteRecursively(); } };

    const auto input = test::makeProgramme (sampleRate);
    ASSERT_TRUE (test::writeFloatWav (scratch.getChildFile ("in.wav"), input, sampleRate));

    juce::String rendererOutput;
    ASSERT_EQ (test::runRenderer (scratch.getChildFile ("in.wav"), scratch.getChildFile ("out.wav"), { "--block", juce::String (blockSize), "--preset", presetName }, rendererOutput), 0) << rendererOutput;
    const auto reference = test::readAudioFile (scratch.getChildFile ("out.wav")).samples;

    // As a host does it before playback: load, let a block carry the values, then start
    // the run from a freshly prepared plug-in.
    auto plugin = test::load (format, sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    ASSERT_TRUE (loadPreset (format, *plugin, *preset));
    processSilentBlock (*plugin);
    plugin->releaseResources();
    plugin->prepareToPlay (sampleRate, blockSize);

    const auto hosted = test::process (*plugin, input, blockSize);
    const auto difference = test::compare (hosted, reference);

    std::cout << "[ figures  ] " << test::formatName (format) << " preset " << presetName << ": " << difference.differingSamples
              << " of " << difference.comparedSamples << " samples differ from the renderer's, largest difference " << difference.largest << std::endl;

    EXPECT_GT (test::compare (reference, input).largest, 0.01f) << "the preset left the programme unchanged";
    EXPECT_LE (difference.largest, 1.0e-6f);

    plugin.reset();
    test::pumpMessages();
}

// Two presets that differ from the defaults in every leveling parameter between them.
INSTANTIATE_TEST_SUITE_P (Presets,
                          HostedPresetSound,
                          ::testing::Combine (::testing::Values (test::Format::vst3, test::Format::lv2), ::testing::Values ("Spoken Word", "Broadcast Limit")),
                          formatAndNameLabel);
} // namespace
