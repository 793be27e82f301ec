// What the LV2 and VST3 preset writers share.
#pragma once

#include <Presets.h>

/** What the LV2 and VST3 preset writers share: the state block a preset file carries
    (so a host restores a preset exactly as it restores a saved project) and writing a
    file in one piece.
*/
namespace ambrel::presets::presetfiles
{
/** The state block of a fresh processor with the preset applied, without the editor size,
    so that loading a preset changes the sound and leaves the window as the user sized it.
    Empty if the preset names a parameter the processor lacks. */
juce::MemoryBlock stateBlockFor (const presets::FactoryPreset&);

/** Fails if any preset names a parameter the processor lacks, rather than letting a
    preset file silently leave that parameter alone. */
juce::Result checkEveryPresetApplies();

/** Replaces the file in one rename, so a host scanning the folder never reads half of it. */
juce::Result replaceFile (const juce::File&, const juce::MemoryBlock& data);
} // namespace ambrel::presets::presetfiles
