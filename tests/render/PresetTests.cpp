// The renderer's --preset and --list-presets.

#include "../presets/PrintPreset.h"
#include "RenderTestUtils.h"

using namespace ambrel;

using namespace ambrel::test::rendertest;

namespace
{
// Ties each parameter ID to the command-line option that sets it, and serves in both directions.
// The spelled-out test looks options up with at(), which throws for an ID missing here, and
// textsIn walks the keys to decide which parameters to read back. A parameter left out of this map
// is therefore not compared when a state is checked.
const std::map<juce::String, juce::String> optionOf { { "peakReduction", "--peak-reduction" },
                                                      { "gain", "--gain" },
                                                      { "mode", "--mode" },
                                                      { "hfEmphasis", "--hf-emphasis" },
                                                      { "stereoLink", "--stereo-link" },
                                                      { "bypass", "--bypass" } };

// Takes the extra arguments by value because the two paths are inserted ahead of them, input
// first. A refused command line is recorded with EXPECT, since ASSERT cannot be used in a function
// that returns a value, and the render is then still attempted.
render::RenderResult renderWith (const juce::File& in, const juce::File& out, juce::StringArray extra)
{
    extra.insert (0, in.getFullPathName());
    extra.insert (1, out.getFullPathName());
    const auto parsed = render::parseOptions (extra);
    EXPECT_TRUE (parsed.ok()) << parsed.error;
    return render::renderFile (parsed.options);
}

/** The parameters of a saved state block, as their texts. */
std::map<juce::String, juce::String> textsIn (const juce::File& stateFile)
{
    // A fresh processor decodes the block, so the texts are what loading the state gives and not
    // the raw contents of the file.
    TallowAudioProcessor processor;
    juce::MemoryBlock block;
    EXPECT_TRUE (stateFile.loadFileAsData (block));
    processor.setStateInformation (block.getData(), (int) block.getSize());

    std::map<juce::String, juce::String> texts;

    // getParameter returns nullptr for an ID it does not know, so each key of optionOf has to be a
    // real parameter ID.
    for (const auto& [id, option] : optionOf)
        texts[id] = processor.parameters.getParameter (id)->getCurrentValueAsText();

    return texts;
}

class RenderPreset : public ::testing::TestWithParam<presets::FactoryPreset>
{
protected:
    TempFolder folder;
};

// Renders one input twice, by preset name and with the preset's settings as separate options, and
// wants the same samples and the same settings in the summary. Two renders could agree and both be
// wrong, so the state saved by the first is also held against the table itself.
TEST_P (RenderPreset, SoundsAndSavesAsTheTablesSettingsSpelledOut)
{
    const auto& preset = GetParam();
    const auto in = folder["in.wav"];
    // 9600 samples at 48 kHz are 0.2 s, and the noise changes level every 0.05 s, so the input
    // runs loud, quiet, loud, quiet. Its random values are seeded from sample and channel, which
    // makes them repeatable.
    writeAudio (in, makeBuffer (2, 9600, steppedNoise (48000.0)), 48000.0, 32);

    juce::StringArray spelledOut;

    for (const auto& setting : presets::settingsOf (preset))
        spelledOut.addArray ({ optionOf.at (setting.parameterID), setting.text });

    const auto byName = renderWith (in, folder["preset.wav"], { "--preset", presets::slugOf (preset), "--save-state", folder["preset.state"].getFullPathName() });
    const auto byOptions = renderWith (in, folder["options.wav"], spelledOut);
    // Stop here on a failed render, because the comparison below reads both output files.
    ASSERT_TRUE (byName.ok()) << byName.error;
    ASSERT_TRUE (byOptions.ok()) << byOptions.error;

    EXPECT_TRUE (identical (readAudio (folder["preset.wav"]).samples, readAudio (folder["options.wav"]).samples));
    EXPECT_EQ (byName.summary.settings, byOptions.summary.settings);

    const auto saved = textsIn (folder["preset.state"]);

    // The comparison is of exact text, so the table has to write values as the parameters show
    // them: a gain given as "-3" reads back as "-3.0".
    for (const auto& setting : presets::settingsOf (preset))
        EXPECT_EQ (saved.at (setting.parameterID), juce::String (setting.text)) << setting.parameterID;
}

// GoogleTest accepts only letters, digits and underscores in these names, so a slug like
// gentle-vocal becomes gentle_vocal.
std::string presetLabel (const ::testing::TestParamInfo<presets::FactoryPreset>& info)
{
    return presets::slugOf (info.param).replaceCharacter ('-', '_').toStdString();
}

// Runs over the whole table, so a preset added there is tested without a change here, as long as
// optionOf knows its parameter IDs.
INSTANTIATE_TEST_SUITE_P (Render, RenderPreset, ::testing::ValuesIn (presets::factoryPresets), presetLabel);

//==============================================================================
class RenderPresetOrder : public ::testing::Test
{
protected:
    TempFolder folder;
};

// The order of precedence is state, then preset, then single options, wherever they stand on the
// command line. Gain passes through all three: +20 in the state, Bass's own value, and finally -3
// from the option.
TEST_F (RenderPresetOrder, PresetOverridesTheStateAndOptionsOverrideThePreset)
{
    const auto in = folder["in.wav"];
    writeAudio (in, makeBuffer (1, 4800, steppedNoise (48000.0)), 48000.0, 32);

    // A state in which every parameter differs from "Bass".
    ASSERT_TRUE (renderWith (in, folder["a.wav"], { "--peak-reduction", "-45", "--gain", "+20", "--mode", "Limit", "--hf-emphasis", "80", "--stereo-link", "Off", "--bypass", "On", "--save-state", folder["start.state"].getFullPathName() }).ok());

    // The option comes before --preset on the command line and still wins.
    const auto result = renderWith (in, folder["b.wav"], { "--gain", "-3", "--state", folder["start.state"].getFullPathName(), "--preset", "BASS", "--save-state", folder["end.state"].getFullPathName() });
    ASSERT_TRUE (result.ok()) << result.error;

    // Taking the expected values from the table lets Bass be retuned without editing this list,
    // provided its settings still differ from those of the start state.
    const auto& bass = *presets::findFactoryPreset ("Bass");
    const std::map<juce::String, juce::String> expected { { "peakReduction", bass.peakReduction },
                                                          { "gain", "-3.0" },
                                                          { "mode", bass.mode },
                                                          { "hfEmphasis", bass.hfEmphasis },
                                                          { "stereoLink", bass.stereoLink },
                                                          { "bypass", bass.bypass } };
    EXPECT_EQ (textsIn (folder["end.state"]), expected);
}

//==============================================================================
TEST (RenderPresetOptions, TakeAPresetByNameInAnySpelling)
{
    // Covers the value as a separate argument and after an equals sign, with hyphen, space,
    // underscore and different case. Each must come out as the name in the table's own spelling.
    const std::pair<juce::StringArray, const char*> cases[] = {
        { { "--preset", "gentle-vocal" }, "Gentle Vocal" },
        { { "--preset", "Gentle Vocal" }, "Gentle Vocal" },
        { { "--preset=BROADCAST_LIMIT" }, "Broadcast Limit" },
        { { "--preset", "default" }, "Default" },
    };

    for (auto& [arguments, name] : cases)
    {
        auto line = arguments;
        line.insert (0, "in.wav");
        line.insert (1, "out.wav");

        const auto parsed = render::parseOptions (line);
        ASSERT_TRUE (parsed.ok()) << arguments.joinIntoString (" ") << ": " << parsed.error;
        EXPECT_EQ (parsed.options.presetName, juce::String (name)) << arguments.joinIntoString (" ");
    }

    // With no --preset the name stays empty, which is distinct from asking for "Default".
    EXPECT_TRUE (render::parseOptions ({ "in.wav", "out.wav" }).options.presetName.isEmpty());
}

TEST (RenderPresetOptions, RefuseAnUnknownPresetAndListWithoutFiles)
{
    const auto unknown = render::parseOptions ({ "in.wav", "out.wav", "--preset", "Loud" });
    EXPECT_EQ (unknown.error, "unknown preset 'Loud' (see --list-presets)");

    const auto missing = render::parseOptions ({ "in.wav", "out.wav", "--preset" });
    EXPECT_TRUE (missing.error.contains ("--preset needs a value")) << missing.error;

    // The one command line here without input and output names, which must still parse.
    const auto list = render::parseOptions ({ "--list-presets" });
    EXPECT_TRUE (list.ok()) << list.error;
    EXPECT_TRUE (list.options.listPresets);

    EXPECT_TRUE (render::usage().contains ("--preset NAME"));
    EXPECT_TRUE (render::usage().contains ("--list-presets"));
}

TEST (RenderPresetList, NamesEveryPresetWithItsSettingsOneALine)
{
    // A line break left at the end would count as an extra empty line and upset the comparison of
    // sizes.
    const auto lines = juce::StringArray::fromLines (render::formatPresetList().trimEnd());
    ASSERT_EQ (lines.size(), presets::numFactoryPresets);

    for (int i = 0; i < presets::numFactoryPresets; ++i)
    {
        const auto& preset = presets::factoryPresets[i];
        const auto& line = lines[i];

        // The two spaces mark the end of the name, so a longer name with the same beginning does
        // not match.
        EXPECT_TRUE (line.startsWith (juce::String (preset.name) + "  ")) << line;
        EXPECT_TRUE (line.contains ("Peak Reduction " + juce::String (preset.peakReduction) + " dB")) << line;
        EXPECT_TRUE (line.contains ("Gain " + juce::String (preset.gain) + " dB")) << line;
        EXPECT_TRUE (line.contains ("HF Emphasis " + juce::String (preset.hfEmphasis) + " %")) << line;
        EXPECT_TRUE (line.contains ("Stereo Link " + juce::String (preset.stereoLink))) << line;
        // The mode is printed without a label, so it is recognised by the comma and space after
        // it.
        EXPECT_TRUE (line.contains (juce::String (preset.mode) + ", ")) << line;
    }
}
} // namespace
