// The preset files as the formats keep them: the state block they carry, the LV2 Turtle
// and manifest, and the .vstpreset container.

#include "Lv2Presets.h"
#include "PrintPreset.h"
#include "TestHelpers.h"
#include "Vst3Presets.h"

namespace
{
using presets::FactoryPreset;

std::string nameOf (const ::testing::TestParamInfo<FactoryPreset>& info)
{
    return presets::slugOf (info.param).replaceCharacter ('-', '_').toStdString();
}

juce::int64 int64At (const juce::MemoryBlock& block, size_t offset)
{
    return (juce::int64) juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (block.getData()) + offset);
}

int intAt (const juce::MemoryBlock& block, size_t offset)
{
    return (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
}

juce::String textAt (const juce::MemoryBlock& block, size_t offset, size_t length)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + offset, (int) length);
}

class PresetState : public ::testing::TestWithParam<FactoryPreset>
{
};

TEST_P (PresetState, LoadsTheTablesValuesAndKeepsTheEditorSize)
{
    const auto& preset = GetParam();
    const auto block = presetfiles::stateBlockFor (preset);
    ASSERT_GT (block.getSize(), 9u);

    TallowAudioProcessor processor;
    processor.setEditorSize (800, 805);
    processor.setStateInformation (block.getData(), (int) block.getSize());

    for (const auto& setting : presets::settingsOf (preset))
        EXPECT_EQ (test::text (processor, setting.parameterID), juce::String (setting.text)) << setting.parameterID;

    EXPECT_EQ (processor.editorWidth, 800);
    EXPECT_EQ (processor.editorHeight, 805);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("uiW"));
    EXPECT_FALSE (xml->hasAttribute ("uiH"));
}

TEST_P (PresetState, TravelsInTheLv2TurtleAsTheWrapperStoresIt)
{
    // JUCE's LV2 wrapper restores the state from its own base-64 text under <URI:StateString>.
    const auto& preset = GetParam();
    const auto ttl = lv2presets::presetsTurtle();
    const auto subject = "<" + lv2presets::presetUri (preset) + ">";
    ASSERT_TRUE (ttl.contains (subject));

    const auto entry = ttl.fromFirstOccurrenceOf (subject, false, false).upToFirstOccurrenceOf ("] .", false, false);
    EXPECT_TRUE (entry.contains ("a pset:Preset ;"));
    EXPECT_TRUE (entry.contains ("lv2:appliesTo <" JucePlugin_LV2URI "> ;"));
    EXPECT_TRUE (entry.contains ("rdfs:label \"" + juce::String (preset.name) + "\" ;"));

    const auto stateText = entry.fromFirstOccurrenceOf (JucePlugin_LV2URI ":StateString> \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock decoded;
    ASSERT_TRUE (decoded.fromBase64Encoding (stateText)) << stateText;
    EXPECT_EQ (decoded, presetfiles::stateBlockFor (preset));
}

TEST_P (PresetState, IsTheComponentChunkOfItsVstPreset)
{
    const auto& preset = GetParam();
    const auto state = presetfiles::stateBlockFor (preset);
    const auto file = vst3presets::presetFile (state, vst3presets::componentClassID());

    // Header: magic, version, class ID, offset of the chunk list.
    ASSERT_GE (file.getSize(), 48u);
    EXPECT_EQ (textAt (file, 0, 4), "VST3");
    EXPECT_EQ (intAt (file, 4), 1);
    EXPECT_EQ (textAt (file, 8, 32), vst3presets::componentClassID());

    // The chunk list: one entry, "Comp", pointing at the state block.
    const auto listOffset = (size_t) int64At (file, 40);
    ASSERT_EQ (listOffset + 4 + 4 + 20, file.getSize());
    EXPECT_EQ (textAt (file, listOffset, 4), "List");
    EXPECT_EQ (intAt (file, listOffset + 4), 1);
    EXPECT_EQ (textAt (file, listOffset + 8, 4), "Comp");

    const auto chunkOffset = (size_t) int64At (file, listOffset + 12);
    const auto chunkSize = (size_t) int64At (file, listOffset + 20);
    ASSERT_EQ (chunkSize, state.getSize());
    ASSERT_LE (chunkOffset + chunkSize, listOffset);
    EXPECT_EQ (juce::MemoryBlock (static_cast<const char*> (file.getData()) + chunkOffset, chunkSize), state);
}

INSTANTIATE_TEST_SUITE_P (Presets, PresetState, ::testing::ValuesIn (presets::factoryPresets), nameOf);

//==============================================================================
TEST (VstPresetClass, NamesTheComponentInThirtyTwoHexDigits)
{
    const auto id = vst3presets::componentClassID();
    EXPECT_EQ (id.length(), 32);
    EXPECT_TRUE (id.containsOnly ("0123456789ABCDEF")) << id;

    // The manufacturer and plug-in codes, "Mrrw" and "Ambr", end it.
    EXPECT_TRUE (id.endsWith ("4D727277416D6272")) << id;
}

//==============================================================================
// The manifest as JUCE's helper writes it for this plug-in.
const juce::String generatedManifest = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                       "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                       "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                       "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                       "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                                       "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n"
                                       "\n"
                                       "<" JucePlugin_LV2URI ">\n"
                                       "\ta lv2:Plugin ;\n"
                                       "\tlv2:binary <Marrow%20Ambrel.so> ;\n"
                                       "\trdfs:seeAlso <dsp.ttl> .\n"
                                       "\n"
                                       "<" JucePlugin_LV2URI ":UI>\n"
                                       "\ta ui:X11UI ;\n"
                                       "\tlv2:binary <Marrow%20Ambrel.so> ;\n"
                                       "\trdfs:seeAlso <ui.ttl> .\n"
                                       "\n"
                                       "<" JucePlugin_LV2URI ":preset1>\n"
                                       "\ta pset:Preset ;\n"
                                       "\tlv2:appliesTo <" JucePlugin_LV2URI "> ;\n"
                                       "\trdfs:label \"Default\" ;\n"
                                       "\tstate:state [ <" JucePlugin_LV2URI ":Program> \"0\"^^xsd:int ; ] .\n"
                                       "\n";

TEST (Lv2Manifest, ListsEveryPresetOnceAndPointsAtPresetsTtl)
{
    const auto manifest = lv2presets::manifestWithPresets (generatedManifest);

    for (const auto& preset : presets::factoryPresets)
    {
        const auto subject = "<" + lv2presets::presetUri (preset) + ">";
        EXPECT_EQ (manifest.indexOf (subject), manifest.lastIndexOf (subject)) << subject;

        const auto entry = manifest.fromFirstOccurrenceOf (subject, false, false).upToFirstOccurrenceOf (" .", true, false);
        EXPECT_TRUE (entry.contains ("a pset:Preset ;")) << entry;
        EXPECT_TRUE (entry.contains ("lv2:appliesTo <" JucePlugin_LV2URI "> ;")) << entry;
        EXPECT_TRUE (entry.contains ("rdfs:seeAlso <presets.ttl> .")) << entry;
    }
}

TEST (Lv2Manifest, KeepsThePluginAndEditorAndDropsTheProgramPreset)
{
    const auto manifest = lv2presets::manifestWithPresets (generatedManifest);

    EXPECT_TRUE (manifest.startsWith (generatedManifest.upToFirstOccurrenceOf ("<" JucePlugin_LV2URI ":preset1>", false, false).trimEnd()));
    EXPECT_FALSE (manifest.contains (":preset1>"));
    EXPECT_FALSE (manifest.contains (":Program>"));
    EXPECT_EQ (manifest.indexOf ("rdfs:label \"Default\""), -1) << "the label belongs in presets.ttl, once";
}

TEST (Lv2Manifest, WritingAgainChangesNothing)
{
    const auto once = lv2presets::manifestWithPresets (generatedManifest);
    EXPECT_EQ (lv2presets::manifestWithPresets (once), once);

    // Another tool's statement appended after ours survives a rerun, and ours stays whole.
    const auto withOther = once + "\n<urn:other> <urn:says> \"so\" .\n";
    const auto again = lv2presets::manifestWithPresets (withOther);
    EXPECT_TRUE (again.contains ("<urn:other> <urn:says> \"so\" ."));
    EXPECT_EQ (again.indexOf ("# Factory presets"), again.lastIndexOf ("# Factory presets"));
    EXPECT_EQ (lv2presets::manifestWithPresets (again), again);
}

//==============================================================================
TEST (PresetFolders, WriteEveryPresetAndNothingStale)
{
    const auto folder = juce::File::createTempFile ("ambrel-presets");
    const juce::ScopeGuard removeFolder { [folder]
                                          { folder.deleteRecursively(); } };

    ASSERT_TRUE (folder.createDirectory());
    folder.getChildFile ("Renamed Long Ago.vstpreset").replaceWithText ("old");
    folder.getChildFile ("notes.txt").replaceWithText ("kept");

    ASSERT_TRUE (vst3presets::writePresets (folder).wasOk());

    auto written = folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset");
    EXPECT_EQ (written.size(), presets::numFactoryPresets);
    EXPECT_FALSE (folder.getChildFile ("Renamed Long Ago.vstpreset").exists());
    EXPECT_TRUE (folder.getChildFile ("notes.txt").existsAsFile());

    for (const auto& preset : presets::factoryPresets)
        EXPECT_TRUE (folder.getChildFile (juce::String (preset.name) + ".vstpreset").existsAsFile()) << preset.name;

    // An LV2 bundle needs its manifest first; with one, both files are written.
    const auto bundle = folder.getChildFile ("Marrow Ambrel.lv2");
    ASSERT_TRUE (bundle.createDirectory());
    EXPECT_TRUE (lv2presets::writePresets (bundle).failed());

    bundle.getChildFile ("manifest.ttl").replaceWithText (generatedManifest);
    ASSERT_TRUE (lv2presets::writePresets (bundle).wasOk());
    EXPECT_EQ (bundle.getChildFile ("presets.ttl").loadFileAsString(), lv2presets::presetsTurtle());
    EXPECT_EQ (bundle.getChildFile ("manifest.ttl").loadFileAsString(), lv2presets::manifestWithPresets (generatedManifest));
}
} // namespace
