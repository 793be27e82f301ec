#include "PresetFiles.h"

#include <PluginProcessor.h>

namespace presetfiles
{
namespace
{
    const juce::String pluginUri (JucePlugin_LV2URI);

    // The key under which JUCE's LV2 wrapper stores and restores the whole state block,
    // as text in JUCE's own base-64 form (MemoryBlock::toBase64Encoding).
    const juce::String stateKeyUri = pluginUri + ":StateString";

    // The framework's manifest entry for program n is <plugin URI:presetN>.
    const juce::String programPresetUriStart = "<" + pluginUri + ":preset";

    const juce::String sectionStart = "# Factory presets, written by ambrel-presets";
    const juce::String sectionEnd = "# End of factory presets";

    juce::String turtleString (const juce::String& text)
    {
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }

    bool endsStatement (const juce::String& line)
    {
        const auto trimmed = line.trim();
        return trimmed == "." || trimmed.endsWith (" .");
    }

    /** Drops the framework's program presets (each from its subject line to the line that
        ends the statement) and any factory preset section an earlier run appended. */
    juce::StringArray withoutOldEntries (const juce::StringArray& lines)
    {
        juce::StringArray kept;
        bool inProgramPreset = false, inSection = false;

        for (const auto& line : lines)
        {
            if (inSection)
            {
                inSection = line.trim() != sectionEnd;
                continue;
            }

            if (inProgramPreset)
            {
                inProgramPreset = ! endsStatement (line);
                continue;
            }

            if (line.trim() == sectionStart)
            {
                inSection = true;
                continue;
            }

            if (line.startsWith (programPresetUriStart))
            {
                inProgramPreset = ! endsStatement (line);
                continue;
            }

            kept.add (line);
        }

        // No run of blank lines where an entry was taken out.
        for (int i = kept.size() - 1; i > 0; --i)
            if (kept[i].trim().isEmpty() && kept[i - 1].trim().isEmpty())
                kept.remove (i);

        while (! kept.isEmpty() && kept[kept.size() - 1].trim().isEmpty())
            kept.remove (kept.size() - 1);

        return kept;
    }

    juce::Result writeText (const juce::File& file, const juce::String& text)
    {
        // Replaced in one rename, so a host scanning the bundle never reads half a file.
        juce::TemporaryFile temporary (file);

        if (! temporary.getFile().replaceWithText (text, false, false, "\n") || ! temporary.overwriteTargetFileWithTemporary())
            return juce::Result::fail ("cannot write " + file.getFullPathName());

        return juce::Result::ok();
    }

    juce::Result writeData (const juce::File& file, const juce::MemoryBlock& data)
    {
        juce::TemporaryFile temporary (file);

        if (! temporary.getFile().replaceWithData (data.getData(), data.getSize()) || ! temporary.overwriteTargetFileWithTemporary())
            return juce::Result::fail ("cannot write " + file.getFullPathName());

        return juce::Result::ok();
    }

    /** Fails if a preset names a parameter the processor lacks, rather than writing a
        preset that would silently leave that parameter alone. */
    juce::Result checkEveryPresetApplies()
    {
        for (const auto& preset : presets::factoryPresets)
            if (stateBlockFor (preset).isEmpty())
                return juce::Result::fail (juce::String ("the preset ") + preset.name + " names a parameter the plug-in does not have");

        return juce::Result::ok();
    }
} // namespace

juce::MemoryBlock stateBlockFor (const presets::FactoryPreset& preset)
{
    TallowAudioProcessor processor;

    if (! presets::applyFactoryPreset (preset, processor).isEmpty())
        return {};

    juce::MemoryBlock block;
    processor.getStateInformation (block);

    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    if (xml == nullptr)
        return {};

    xml->removeAttribute ("uiW");
    xml->removeAttribute ("uiH");

    juce::MemoryBlock withoutEditorSize;
    juce::AudioProcessor::copyXmlToBinary (*xml, withoutEditorSize);
    return withoutEditorSize;
}

//==============================================================================
juce::String lv2PresetUri (const presets::FactoryPreset& preset)
{
    return pluginUri + "/presets/" + presets::slugOf (preset);
}

juce::String lv2PresetsTurtle()
{
    juce::String ttl;
    ttl << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
           "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
           "\n"
           "<"
        << stateKeyUri << ">\n"
                          "    a rdf:Property ;\n"
                          "    rdfs:label \"Plug-in state\" ;\n"
                          "    rdfs:comment \"Every parameter of Marrow Ambrel, as the plug-in saves them in a project.\" .\n";

    for (const auto& preset : presets::factoryPresets)
    {
        ttl << "\n"
               "<"
            << lv2PresetUri (preset) << ">\n"
                                        "    a pset:Preset ;\n"
                                        "    lv2:appliesTo <"
            << pluginUri << "> ;\n"
                            "    rdfs:label "
            << turtleString (preset.name) << " ;\n"
                                             "    state:state [\n"
                                             "        <"
            << stateKeyUri << "> " << turtleString (stateBlockFor (preset).toBase64Encoding()) << "\n"
                                                                                                  "    ] .\n";
    }

    return ttl;
}

juce::String lv2ManifestWithPresets (const juce::String& manifest)
{
    auto lines = withoutOldEntries (juce::StringArray::fromLines (manifest));

    lines.add ("");
    lines.add (sectionStart);
    lines.add ("@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .");
    lines.add ("@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .");
    lines.add ("@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .");

    for (const auto& preset : presets::factoryPresets)
    {
        lines.add ("");
        lines.add ("<" + lv2PresetUri (preset) + ">");
        lines.add ("    a pset:Preset ;");
        lines.add ("    lv2:appliesTo <" + pluginUri + "> ;");
        lines.add ("    rdfs:seeAlso <presets.ttl> .");
    }

    lines.add (sectionEnd);
    return lines.joinIntoString ("\n") + "\n";
}

juce::Result writeLv2Presets (const juce::File& bundle)
{
    const auto manifestFile = bundle.getChildFile ("manifest.ttl");

    if (! manifestFile.existsAsFile())
        return juce::Result::fail ("no manifest.ttl in " + bundle.getFullPathName());

    if (auto result = checkEveryPresetApplies(); result.failed())
        return result;

    if (auto result = writeText (bundle.getChildFile ("presets.ttl"), lv2PresetsTurtle()); result.failed())
        return result;

    return writeText (manifestFile, lv2ManifestWithPresets (manifestFile.loadFileAsString()));
}

//==============================================================================
juce::String vst3ComponentClassID()
{
    // JUCE's VST3 wrapper (built without JUCE_VST3_CAN_REPLACE_VST2) declares its
    // component's class ID from these two fixed words and the plug-in's manufacturer and
    // plug-in codes; a host refuses a preset that names any other class. The SDK writes
    // the 16 bytes as 32 hex digits, the same on every platform.
    return juce::String::formatted ("%08X%08X%08X%08X",
                                    0xABCDEF01u,
                                    0x9182FAEBu,
                                    (unsigned int) JucePlugin_ManufacturerCode,
                                    (unsigned int) JucePlugin_PluginCode);
}

juce::MemoryBlock vst3PresetFile (const juce::MemoryBlock& componentState, const juce::String& classID)
{
    // Header: "VST3", version 1, the class ID as 32 ASCII characters and the offset of the
    // chunk list; then the chunks; then the list: "List", the number of entries and, per
    // entry, its four-character ID, offset and size. All numbers are little-endian.
    constexpr juce::int64 headerSize = 4 + 4 + 32 + 8;
    const auto listOffset = headerSize + (juce::int64) componentState.getSize();

    jassert (classID.length() == 32);

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.write (classID.toRawUTF8(), 32);
    out.writeInt64 (listOffset);
    out.write (componentState.getData(), componentState.getSize());
    out.write ("List", 4);
    out.writeInt (1);
    out.write ("Comp", 4);
    out.writeInt64 (headerSize);
    out.writeInt64 ((juce::int64) componentState.getSize());
    return out.getMemoryBlock();
}

juce::String vst3PresetFileName (const presets::FactoryPreset& preset)
{
    return juce::String (preset.name) + ".vstpreset";
}

juce::Result writeVst3Presets (const juce::File& folder)
{
    if (auto result = checkEveryPresetApplies(); result.failed())
        return result;

    if (! folder.createDirectory())
        return juce::Result::fail ("cannot create " + folder.getFullPathName());

    for (const auto& stale : folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
        stale.deleteFile();

    const auto classID = vst3ComponentClassID();

    for (const auto& preset : presets::factoryPresets)
        if (auto result = writeData (folder.getChildFile (vst3PresetFileName (preset)), vst3PresetFile (stateBlockFor (preset), classID)); result.failed())
            return result;

    return juce::Result::ok();
}
} // namespace presetfiles
