#pragma once

#include <Presets.h>

/** The factory presets as the plug-in formats keep them on disk: pset:Preset resources in
    the LV2 bundle and .vstpreset files for VST3. Both carry the plug-in's own state block,
    so a host restores a preset exactly as it restores a saved project.
*/
namespace presetfiles
{
/** The state block of a fresh processor with the preset applied, without the editor size,
    so that loading a preset changes the sound and leaves the window as the user sized it. */
juce::MemoryBlock stateBlockFor (const presets::FactoryPreset&);

//==============================================================================
/** The URI of a factory preset's LV2 resource. */
juce::String lv2PresetUri (const presets::FactoryPreset&);

/** presets.ttl: every factory preset with its label and state. */
juce::String lv2PresetsTurtle();

/** The bundle's manifest with the factory presets listed (each pointing at presets.ttl),
    replacing any list an earlier run appended, so running it twice changes nothing. The
    framework's own entry for the program "Default" is dropped: loading it would select
    the single program, which changes nothing, beside the factory "Default" that resets
    every parameter under the same name. */
juce::String lv2ManifestWithPresets (const juce::String& manifest);

/** Writes presets.ttl into the bundle and lists the presets in its manifest.ttl. */
juce::Result writeLv2Presets (const juce::File& bundle);

//==============================================================================
/** The class ID that a .vstpreset names: the plug-in's VST3 component, in hex. */
juce::String vst3ComponentClassID();

/** A .vstpreset file: the header naming the class, the component state chunk and the
    chunk list, as the VST3 SDK's preset file format lays them out. */
juce::MemoryBlock vst3PresetFile (const juce::MemoryBlock& componentState, const juce::String& classID);

/** The file name a host shows as the preset's name. */
juce::String vst3PresetFileName (const presets::FactoryPreset&);

/** Writes one .vstpreset per factory preset into folder, removing any other .vstpreset
    there (so a renamed preset leaves no stale file behind). */
juce::Result writeVst3Presets (const juce::File& folder);
} // namespace presetfiles
