// The factory presets as VST3 keeps them: one .vstpreset file each.
#pragma once

#include "PresetFiles.h"

/** The factory presets as VST3 keeps them: one .vstpreset file each, the plug-in's state
    block in the SDK's preset container. */
namespace ambrel::presets::vst3presets
{
/** The class ID that a .vstpreset names: the plug-in's VST3 component, in hex. */
juce::String componentClassID();

/** A .vstpreset file: the header naming the class, the component state chunk and the
    chunk list, as the VST3 SDK's preset file format lays them out. */
juce::MemoryBlock presetFile (const juce::MemoryBlock& componentState, const juce::String& classID);

/** The file name a host shows as the preset's name. */
juce::String fileNameFor (const presets::FactoryPreset&);

/** Writes one .vstpreset per factory preset into folder, removing any other .vstpreset
    there (so a renamed preset leaves no stale file behind). */
juce::Result writePresets (const juce::File& folder);
} // namespace ambrel::presets::vst3presets
