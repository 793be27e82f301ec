#pragma once

#include "PresetFiles.h"

/** The factory presets as LV2 keeps them: pset:Preset resources in presets.ttl, each
    holding the plug-in's state block, and listed in the bundle's manifest.ttl. */
namespace lv2presets
{
/** The URI of a factory preset's LV2 resource. */
juce::String presetUri (const presets::FactoryPreset&);

/** presets.ttl: every factory preset with its label and state. */
juce::String presetsTurtle();

/** The bundle's manifest with the factory presets listed (each pointing at presets.ttl),
    replacing any list an earlier run appended, so running it twice changes nothing. The
    framework's own entry for the program "Default" is dropped: loading it would select
    the single program, which changes nothing, beside the factory "Default" that resets
    every parameter under the same name. */
juce::String manifestWithPresets (const juce::String& manifest);

/** Writes presets.ttl into the bundle and lists the presets in its manifest.ttl. */
juce::Result writePresets (const juce::File& bundle);
} // namespace lv2presets
