/*
 * Writes the factory presets into an LV2 bundle as Turtle text: one file holding each preset's
 * full state, and manifest entries that point to it. writePresets() drives the rest, checking the
 * presets first, then writing presets.ttl, then rewriting the manifest. The manifest is edited
 * line by line, not parsed, so the marker lines and the layout of each statement matter. Both
 * files take their preset addresses from presetUri(), which is what ties an entry to its data.
 */
#include "Lv2Presets.h"

namespace lv2presets
{
namespace
{
    // Has to stay above the strings built from it, as constants in one source file are initialised
    // from top to bottom.
    const juce::String pluginUri (JucePlugin_LV2URI);

    // The key under which JUCE's LV2 wrapper stores and restores the whole state block,
    // as text in JUCE's own base-64 form (MemoryBlock::toBase64Encoding).
    const juce::String stateKeyUri = pluginUri + ":StateString";

    // The framework's manifest entry for program n is <plugin URI:presetN>.
    const juce::String programPresetUriStart = "<" + pluginUri + ":preset";

    // Both markers are written out and later searched for. If their wording changed, a section
    // from an earlier run would no longer be found and a second one would be added.
    const juce::String sectionStart = "# Factory presets, written by ambrel-presets";
    const juce::String sectionEnd = "# End of factory presets";

    const juce::StringArray prefixes {
        "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .",
        "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .",
        "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .",
        "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .",
        "@prefix state: <http://lv2plug.in/ns/ext/state#> .",
    };

    juce::String turtleString (const juce::String& text)
    {
        // Backslashes go first; otherwise the ones added before quotes would be doubled in turn.
        // The text a"b becomes "a\"b".
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }

    bool endsStatement (const juce::String& line)
    {
        const auto trimmed = line.trim();
        // The space is required, so a full stop that merely ends a word or number does not count.
        return trimmed == "." || trimmed.endsWith (" .");
    }

    void removeRunsOfBlankLines (juce::StringArray& lines)
    {
        // Runs backwards so that a removal does not shift lines still to be looked at. The first
        // blank line of each run stays.
        for (int i = lines.size() - 1; i > 0; --i)
            if (lines[i].trim().isEmpty() && lines[i - 1].trim().isEmpty())
                lines.remove (i);

        while (! lines.isEmpty() && lines[lines.size() - 1].trim().isEmpty())
            lines.remove (lines.size() - 1);
    }

    /** Drops the framework's program presets (each from its subject line to the line that
        ends the statement) and any factory preset section an earlier run appended. */
    juce::StringArray withoutOldEntries (const juce::StringArray& lines)
    {
        juce::StringArray kept;
        bool inProgramPreset = false, inSection = false;

        for (const auto& line : lines)
        {
            // Inside a section only its end line is looked for, and that line is dropped too.
            // Without it, the section runs to the end of the text.
            if (inSection)
                inSection = line.trim() != sectionEnd;
            else if (inProgramPreset)
                inProgramPreset = ! endsStatement (line);
            else if (line.trim() == sectionStart)
                inSection = true;
            else if (line.startsWith (programPresetUriStart))
                inProgramPreset = ! endsStatement (line);
            else
                kept.add (line);
        }

        // Dropped entries leave their surrounding blank lines behind.
        removeRunsOfBlankLines (kept);
        return kept;
    }

    juce::Result writeText (const juce::File& file, const juce::String& text)
    {
        // The byte count leaves out the terminating null, so none ends up in the file.
        juce::MemoryBlock data (text.toRawUTF8(), text.getNumBytesAsUTF8());
        return presetfiles::replaceFile (file, data);
    }
} // namespace

juce::String presetUri (const presets::FactoryPreset& preset)
{
    return pluginUri + "/presets/" + presets::slugOf (preset);
}

juce::String presetsTurtle()
{
    auto lines = prefixes;
    lines.addArray ({ "",
                      "<" + stateKeyUri + ">",
                      "    a rdf:Property ;",
                      "    rdfs:label \"Plug-in state\" ;",
                      "    rdfs:comment \"Every parameter of Marrow Ambrel, as the plug-in saves them in a project.\" ." });

    // Each preset stores its whole state block as a single text value under the wrapper's key.
    for (const auto& preset : presets::factoryPresets)
    {
        lines.addArray ({ "",
                          "<" + presetUri (preset) + ">",
                          "    a pset:Preset ;",
                          "    lv2:appliesTo <" + pluginUri + "> ;",
                          "    rdfs:label " + turtleString (preset.name) + " ;",
                          "    state:state [",
                          "        <" + stateKeyUri + "> " + turtleString (presetfiles::stateBlockFor (preset).toBase64Encoding()),
                          "    ] ." });
    }

    return lines.joinIntoString ("\n") + "\n";
}

juce::String manifestWithPresets (const juce::String& manifest)
{
    // Old entries go before new ones are added, so running the tool again on its own output gives
    // the same text.
    auto lines = withoutOldEntries (juce::StringArray::fromLines (manifest));
    lines.addArray ({ "", sectionStart });
    // Turtle allows a prefix to be declared again, so it does no harm if the manifest already has
    // these.
    lines.addArray (prefixes);

    for (const auto& preset : presets::factoryPresets)
    {
        lines.addArray ({ "",
                          "<" + presetUri (preset) + ">",
                          "    a pset:Preset ;",
                          "    lv2:appliesTo <" + pluginUri + "> ;",
                          "    rdfs:seeAlso <presets.ttl> ." });
    }

    lines.addArray ({ "", sectionEnd });
    return lines.joinIntoString ("\n") + "\n";
}

juce::Result writePresets (const juce::File& bundle)
{
    const auto manifestFile = bundle.getChildFile ("manifest.ttl");

    if (! manifestFile.existsAsFile())
        return juce::Result::fail ("no manifest.ttl in " + bundle.getFullPathName());

    // Comes before any writing, so a preset that fails leaves the bundle as it was.
    if (auto result = presetfiles::checkEveryPresetApplies(); result.failed())
        return result;

    // Written before the manifest: if this fails, the manifest has not yet been changed to point
    // to it.
    if (auto result = writeText (bundle.getChildFile ("presets.ttl"), presetsTurtle()); result.failed())
        return result;

    return writeText (manifestFile, manifestWithPresets (manifestFile.loadFileAsString()));
}
} // namespace lv2presets
