// The preset files as the formats keep them: the state block they carry, the LV2 Turtle
// and manifest, and the .vstpreset container.

#include "PluginProcessor.h"
#include "PrintPreset.h"
#include "TestHelpers.h"
#include "Vst3Presets.h"
#include "lv2/Lv2Ports.h"
#include "lv2/Lv2Turtle.h"

using namespace ambrel;

namespace
{
using presets::FactoryPreset;

// GoogleTest accepts only letters, digits and underscores in these names, so the hyphens of a slug
// are replaced.
std::string nameOf (const ::testing::TestParamInfo<FactoryPreset>& info)
{
    return presets::slugOf (info.param).replaceCharacter ('-', '_').toStdString();
}

// Reads eight bytes in little-endian order on any machine. There is no bounds check here, so
// callers assert the block's size before they trust an offset.
juce::int64 int64At (const juce::MemoryBlock& block, size_t offset)
{
    return (juce::int64) juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (block.getData()) + offset);
}

int intAt (const juce::MemoryBlock& block, size_t offset)
{
    return (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
}

// `length` counts bytes, not characters.
juce::String textAt (const juce::MemoryBlock& block, size_t offset, size_t length)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + offset, (int) length);
}

class PresetState : public ::testing::TestWithParam<FactoryPreset>
{
};

// The editor size is set before the state is loaded, so a different size carried in the block
// would show afterwards as a change. The parameters are compared as display text, the form in
// which the table gives them.
TEST_P (PresetState, LoadsTheTablesValuesAndKeepsTheEditorSize)
{
    const auto& preset = GetParam();
    const auto block = presets::presetfiles::stateBlockFor (preset);
    ASSERT_GT (block.getSize(), 9u);

    TallowAudioProcessor processor;
    processor.setEditorSize (800, 805);
    processor.setStateInformation (block.getData(), (int) block.getSize());

    for (const auto& setting : presets::settingsOf (preset))
        EXPECT_EQ (test::text (processor, setting.parameterID), juce::String (setting.text)) << setting.parameterID;

    EXPECT_EQ (processor.editorWidth, 800);
    EXPECT_EQ (processor.editorHeight, 805);

    // The block itself is parsed as well, so the size must be absent from the data and not merely
    // ignored by the processor on loading.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("uiW"));
    EXPECT_FALSE (xml->hasAttribute ("uiH"));
}

// Handed as a function to the Turtle writers, which can make a processor of their own with it.
// Each call gives a new one, so no settings carry over from another test.
std::unique_ptr<juce::AudioProcessor> freshProcessor()
{
    return std::make_unique<TallowAudioProcessor>();
}

// Takes one preset's entry out of the whole Turtle text, reads each port's value as a host would,
// and converts it with the port's own storedFor. The result must equal, with no tolerance, the
// value a second processor holds after the preset is applied directly.
TEST_P (PresetState, IsAnLv2PresetOfPortValuesThatGiveTheTablesValues)
{
    // Every LV2 host applies a preset's port values itself; each must store exactly what
    // the table's text gives the parameter.
    const auto& preset = GetParam();
    const auto ttl = ambrel::lv2::presetsTurtle (freshProcessor);
    const auto subject = "<" JucePlugin_LV2URI "/presets/" + presets::slugOf (preset) + ">";
    // Equal first and last positions mean the subject occurs at most once. They are also equal, at
    // -1, when it is missing, so the next line checks that it is there. The closing ">" in the
    // subject keeps a slug from matching a longer one that begins with it.
    ASSERT_EQ (ttl.indexOf (subject), ttl.lastIndexOf (subject)) << subject;
    ASSERT_TRUE (ttl.contains (subject));

    // The entry runs from just after the subject to the "] ." that closes its last port, so later
    // presets' values are not searched.
    const auto entry = ttl.fromFirstOccurrenceOf (subject, false, false).upToFirstOccurrenceOf ("] .", false, false);
    EXPECT_TRUE (entry.contains ("a pset:Preset ;"));
    EXPECT_TRUE (entry.contains ("lv2:appliesTo <" JucePlugin_LV2URI "> ;"));
    EXPECT_TRUE (entry.contains ("rdfs:label \"" + juce::String (preset.name) + "\" ;"));
    EXPECT_FALSE (entry.contains ("state:state")) << "a preset leaves the editor's size alone";

    TallowAudioProcessor expected;
    presets::applyFactoryPreset (preset, expected);

    for (const auto& port : ambrel::lv2::parameterPorts())
    {
        // The closing quote is part of the search text, so a symbol cannot match a longer one that
        // starts the same way.
        const auto symbol = juce::String ("lv2:symbol \"") + port.symbol + "\" ;";
        ASSERT_TRUE (entry.contains (symbol)) << symbol;
        // Goes to the symbol, then to the first "pset:value " after it, then takes the rest of
        // that line. For example, a symbol line followed by "pset:value 40.0" gives "40.0". The
        // value must therefore come after its symbol within the port's block.
        const auto valueText = entry.fromFirstOccurrenceOf (symbol, false, false).fromFirstOccurrenceOf ("pset:value ", false, false).upToFirstOccurrenceOf ("\n", false, false);
        const auto stored = port.storedFor ((float) valueText.getDoubleValue());

        // Ends the test before an empty optional is dereferenced below.
        ASSERT_TRUE (stored.has_value()) << valueText;
        EXPECT_EQ (*stored, expected.parameters.getParameter (port.symbol)->getValue()) << port.symbol << " = " << valueText;
    }
}

// Follows the container's offsets as a reader would: the header's field at byte 40 gives the chunk
// list, and the list's entry gives the state. The bytes found there must be exactly the state
// block. The size check of 48 covers that eight-byte field, which ends at 40 + 8.
TEST_P (PresetState, IsTheComponentChunkOfItsVstPreset)
{
    const auto& preset = GetParam();
    const auto state = presets::presetfiles::stateBlockFor (preset);
    const auto file = presets::vst3presets::presetFile (state, presets::vst3presets::componentClassID());

    // Header: magic, version, class ID, offset of the chunk list.
    ASSERT_GE (file.getSize(), 48u);
    EXPECT_EQ (textAt (file, 0, 4), "VST3");
    EXPECT_EQ (intAt (file, 4), 1);
    EXPECT_EQ (textAt (file, 8, 32), presets::vst3presets::componentClassID());

    // The chunk list: one entry, "Comp", pointing at the state block.
    const auto listOffset = (size_t) int64At (file, 40);
    // The list is the last thing in the file: a four-byte ID, a four-byte count and one entry of
    // 20 bytes (ID 4, offset 8, size 8). With a state of 1000 bytes directly after the header, the
    // list would start at 1048 and the file would end at 1076.
    ASSERT_EQ (listOffset + 4 + 4 + 20, file.getSize());
    EXPECT_EQ (textAt (file, listOffset, 4), "List");
    EXPECT_EQ (intAt (file, listOffset + 4), 1);
    EXPECT_EQ (textAt (file, listOffset + 8, 4), "Comp");

    const auto chunkOffset = (size_t) int64At (file, listOffset + 12);
    const auto chunkSize = (size_t) int64At (file, listOffset + 20);
    ASSERT_EQ (chunkSize, state.getSize());
    // The state must end before the list starts, which also keeps the read below inside the file.
    ASSERT_LE (chunkOffset + chunkSize, listOffset);
    EXPECT_EQ (juce::MemoryBlock (static_cast<const char*> (file.getData()) + chunkOffset, chunkSize), state);
}

// Runs each PresetState test once for each factory preset, so a new preset in the table is covered
// without a change here.
INSTANTIATE_TEST_SUITE_P (Presets, PresetState, ::testing::ValuesIn (presets::factoryPresets), nameOf);

//==============================================================================
TEST (VstPresetClass, NamesTheComponentInThirtyTwoHexDigits)
{
    const auto id = presets::vst3presets::componentClassID();
    EXPECT_EQ (id.length(), 32);
    EXPECT_TRUE (id.containsOnly ("0123456789ABCDEF")) << id;

    // The manufacturer and plug-in codes, "Mrrw" and "Ambr", end it.
    EXPECT_TRUE (id.endsWith ("4D727277416D6272")) << id;
}

//==============================================================================
TEST (Lv2Manifest, ListsThePluginItsEditorAndEveryPresetOnce)
{
    // The file name has a space on purpose: a Turtle IRI cannot hold one, so the manifest must
    // write it as %20.
    const auto manifest = ambrel::lv2::manifestTurtle ("Marrow Ambrel.so");

    EXPECT_TRUE (manifest.contains ("<" JucePlugin_LV2URI ">\n\ta lv2:Plugin ;\n\tlv2:binary <Marrow%20Ambrel.so> ;"));
    EXPECT_TRUE (manifest.contains ("<" JucePlugin_LV2URI ":UI>\n\ta ui:X11UI ;"));

    for (const auto& preset : presets::factoryPresets)
    {
        const auto subject = "<" JucePlugin_LV2URI "/presets/" + presets::slugOf (preset) + ">";
        // This also passes when the subject is missing, as both positions are then -1. The entry
        // taken below would then be empty, and its checks would fail.
        EXPECT_EQ (manifest.indexOf (subject), manifest.lastIndexOf (subject)) << subject;

        // The closing " ." is kept in the entry, because the last check below looks for it after
        // presets.ttl.
        const auto entry = manifest.fromFirstOccurrenceOf (subject, false, false).upToFirstOccurrenceOf (" .", true, false);
        EXPECT_TRUE (entry.contains ("a pset:Preset ;")) << entry;
        EXPECT_TRUE (entry.contains ("lv2:appliesTo <" JucePlugin_LV2URI "> ;")) << entry;
        EXPECT_TRUE (entry.contains ("rdfs:seeAlso <presets.ttl> .")) << entry;
    }
}

//==============================================================================
TEST (PresetFolders, WriteEveryPresetAndNothingStale)
{
    const auto folder = juce::File::createTempFile ("ambrel-presets");
    // Removes the folder on every way out, including the early return of a failed ASSERT.
    // createTempFile only chooses an unused path, so the folder is made separately below.
    const juce::ScopeGuard removeFolder { [folder]
                                          { folder.deleteRecursively(); } };

    ASSERT_TRUE (folder.createDirectory());
    // Two files from before the write: a preset that is no longer in the table, which must go, and
    // a file of another type, which must stay.
    folder.getChildFile ("Renamed Long Ago.vstpreset").replaceWithText ("old");
    folder.getChildFile ("notes.txt").replaceWithText ("kept");

    ASSERT_TRUE (presets::vst3presets::writePresets (folder).wasOk());

    auto written = folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset");
    EXPECT_EQ (written.size(), presets::numFactoryPresets);
    EXPECT_FALSE (folder.getChildFile ("Renamed Long Ago.vstpreset").exists());
    EXPECT_TRUE (folder.getChildFile ("notes.txt").existsAsFile());

    for (const auto& preset : presets::factoryPresets)
        EXPECT_TRUE (folder.getChildFile (juce::String (preset.name) + ".vstpreset").existsAsFile()) << preset.name;

    // The LV2 bundle's Turtle, written beside its binary as the build does.
    const auto binary = folder.getChildFile ("Marrow Ambrel.lv2").getChildFile ("libMarrow Ambrel.so");
    // Only the bundle's folder is made. The binary never exists here, so the Turtle must be
    // written from its path alone.
    ASSERT_TRUE (binary.getParentDirectory().createDirectory());
    ASSERT_TRUE (ambrel::lv2::writeBundleTurtle (binary, freshProcessor).wasOk());
    // The files must match freshly generated text exactly, so the generators have to give the same
    // text on each call.
    EXPECT_EQ (binary.getSiblingFile ("presets.ttl").loadFileAsString(), ambrel::lv2::presetsTurtle (freshProcessor));
    EXPECT_EQ (binary.getSiblingFile ("manifest.ttl").loadFileAsString(), ambrel::lv2::manifestTurtle (binary.getFileName()));
    EXPECT_TRUE (binary.getSiblingFile ("dsp.ttl").loadFileAsString().contains ("lv2:symbol \"peakReduction\""));
    EXPECT_TRUE (binary.getSiblingFile ("ui.ttl").existsAsFile());
}
} // namespace
