// The factory preset table and applying a preset to the processor.

#include "PrintPreset.h"
#include "TestHelpers.h"

#include <set>

using namespace ambrel;

namespace
{
using presets::FactoryPreset;

std::string nameOf (const ::testing::TestParamInfo<FactoryPreset>& info)
{
    return presets::slugOf (info.param).replaceCharacter ('-', '_').toStdString();
}

/** Every parameter as far from the preset's value as it goes, so a setting the preset
    failed to make would show. */
void setFarFrom (TallowAudioProcessor& processor, const FactoryPreset& preset)
{
    for (const auto& setting : presets::settingsOf (preset))
    {
        auto& param = test::parameter (processor, setting.parameterID);
        param.setValueNotifyingHost (param.getValueForText (setting.text) < 0.5f ? 1.0f : 0.0f);
    }
}

class FactoryPresetTest : public ::testing::TestWithParam<FactoryPreset>
{
};

TEST_P (FactoryPresetTest, SetsEveryParameterToTheTextInTheTable)
{
    const auto& preset = GetParam();
    TallowAudioProcessor processor;
    setFarFrom (processor, preset);

    EXPECT_TRUE (presets::applyFactoryPreset (preset, processor).isEmpty());

    // Reading back the very text proves each value is in range and written the way the
    // parameter itself writes it, so the table says exactly what a host will show.
    for (const auto& setting : presets::settingsOf (preset))
        EXPECT_EQ (test::text (processor, setting.parameterID), juce::String (setting.text)) << setting.parameterID;
}

TEST_P (FactoryPresetTest, IsFoundByItsNameInAnyCaseAndByItsSlug)
{
    const auto& preset = GetParam();
    const juce::String name (preset.name);

    for (const auto& spelling : { name, name.toUpperCase(), name.toLowerCase(), presets::slugOf (preset), name.replaceCharacter (' ', '_'), "  " + name + " " })
    {
        const auto* found = presets::findFactoryPreset (spelling);
        ASSERT_NE (found, nullptr) << spelling;
        EXPECT_STREQ (found->name, preset.name) << spelling;
    }
}

TEST_P (FactoryPresetTest, KeepsALoudSteadySignalNearItsLevelAndFinite)
{
    // Noise at about -18 dBFS RMS, the level the thresholds are chosen for: each preset's
    // Gain makes up roughly what it takes off, so switching presets does not jump in level.
    const auto& preset = GetParam();
    auto processor = test::makeProcessor (2, 48000.0);
    presets::applyFactoryPreset (preset, *processor);

    const auto amplitude = juce::Decibels::decibelsToGain (-18.0f) * std::sqrt (3.0f); // uniform noise: RMS = amplitude / sqrt 3
    const auto output = test::run (*processor, test::noise (amplitude, 7), 96000, 512);

    double sumOfSquares = 0.0;
    const int settled = 48000; // the second second, after the attack and release have settled

    for (int channel = 0; channel < 2; ++channel)
        for (int i = settled; i < output.getNumSamples(); ++i)
        {
            const auto sample = output.getSample (channel, i);
            ASSERT_TRUE (std::isfinite (sample)) << channel << ", " << i;
            sumOfSquares += (double) sample * sample;
        }

    const auto outputDb = 10.0 * std::log10 (sumOfSquares / (2.0 * (output.getNumSamples() - settled)));
    EXPECT_NEAR (outputDb, -18.0, 3.0);
}

INSTANTIATE_TEST_SUITE_P (Presets, FactoryPresetTest, ::testing::ValuesIn (presets::factoryPresets), nameOf);

//==============================================================================
TEST (FactoryPresets, DefaultIsAFreshInstance)
{
    const auto* preset = presets::findFactoryPreset ("Default");
    ASSERT_NE (preset, nullptr);

    TallowAudioProcessor fresh, withPreset;
    setFarFrom (withPreset, *preset);
    presets::applyFactoryPreset (*preset, withPreset);

    for (auto* param : fresh.getParameters())
        EXPECT_EQ (withPreset.getParameters()[param->getParameterIndex()]->getValue(), param->getValue()) << param->getName (64);
}

TEST (FactoryPresets, HaveDistinctNamesAndSettingsAndNeverBypass)
{
    std::set<juce::String> names, slugs, settings;

    for (const auto& preset : presets::factoryPresets)
    {
        names.insert (juce::String (preset.name).toLowerCase());
        slugs.insert (presets::slugOf (preset));

        juce::String all;

        for (const auto& setting : presets::settingsOf (preset))
            all << setting.text << "|";

        settings.insert (all);

        // A starting point that is bypassed would sound like no preset at all.
        EXPECT_STREQ (preset.bypass, "Off") << preset.name;

        // Names become file names and a column of the renderer's list.
        EXPECT_FALSE (juce::String (preset.name).containsAnyOf ("/\\:*?\"<>|")) << preset.name;
        EXPECT_FALSE (juce::String (preset.name).contains ("  ")) << preset.name;
    }

    EXPECT_EQ ((int) names.size(), presets::numFactoryPresets);
    EXPECT_EQ ((int) slugs.size(), presets::numFactoryPresets);
    EXPECT_EQ ((int) settings.size(), presets::numFactoryPresets);
}

TEST (FactoryPresets, SettingsFollowTheParameterOrder)
{
    TallowAudioProcessor processor;
    const auto settings = presets::settingsOf (presets::factoryPresets[0]);
    ASSERT_EQ ((int) settings.size(), processor.getParameters().size());

    for (auto* param : processor.getParameters())
        EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (param)->paramID, juce::String (settings[(size_t) param->getParameterIndex()].parameterID));
}

TEST (FactoryPresets, UnknownNamesFindNothing)
{
    for (auto* name : { "", "Loud", "Gentle", "gentle-vocal-2", "Default Default" })
        EXPECT_EQ (presets::findFactoryPreset (name), nullptr) << name;
}

TEST (FactoryPresets, ReportParametersTheProcessorLacks)
{
    // A processor of another kind, with none of these parameters: nothing set, all named.
    struct Empty : juce::AudioProcessor
    {
        using juce::AudioProcessor::processBlock;

        const juce::String getName() const override { return {}; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    } empty;

    EXPECT_EQ (presets::applyFactoryPreset (presets::factoryPresets[1], empty),
               juce::StringArray ({ "peakReduction", "gain", "mode", "hfEmphasis", "stereoLink", "bypass" }));
}

TEST (FactoryPresets, LeaveTheHostsProgramListAlone)
{
    TallowAudioProcessor processor;
    presets::applyFactoryPreset (*presets::findFactoryPreset ("Broadcast Limit"), processor);

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
}
} // namespace
