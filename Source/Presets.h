// The factory presets' one table, and applying a preset to a processor.
#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <iterator>

/** The factory presets: the one table from which the LV2 presets, the VST3 preset files
    and the renderer's --preset are all made.

    Each value is written in its parameter's own text form, as a host's text entry takes
    it, and is turned into a stored value only by that parameter's text-to-value function,
    so the table never depends on how a parameter maps its range.
*/
namespace ambrel::presets
{
struct FactoryPreset
{
    const char* name;
    const char* peakReduction; // threshold in dB, -10.0 to -50.0
    const char* gain;          // output gain in dB, -12.0 to +36.0
    const char* mode;          // Comp or Limit
    const char* hfEmphasis;    // detector tilt in percent, 0 to 100
    const char* stereoLink;    // On or Off
    const char* bypass;        // On or Off
};

// Thresholds assume tracks recorded around -18 dBFS RMS with peaks near -6 dBFS. The Gain
// makes up roughly what the preset takes off there, so switching one in keeps the level.
// HF Emphasis lets bright material drive the detector, so that a kick or a bass note does
// not pull everything down and sibilance is held back.
// The table reads best in columns.
// clang-format off
inline constexpr FactoryPreset factoryPresets[] {
    //  name                peak       gain     mode     HF    link   bypass
    { "Default",          "-30.0", "+10.0", "Comp",  "0",  "On",  "Off" },
    // 3 to 5 dB on a sung vocal, a little more on the bright consonants.
    { "Gentle Vocal",     "-24.0", "+4.0",  "Comp",  "20", "On",  "Off" },
    // About 10 dB: talkers at different distances come out even. Unlinked, so that a
    // two-microphone interview recorded as stereo levels each voice on its own.
    { "Spoken Word",      "-34.0", "+10.0", "Comp",  "30", "Off", "Off" },
    // The low end itself drives the detector: an even bass line without dulling it.
    { "Bass",             "-28.0", "+6.0",  "Comp",  "0",  "On",  "Off" },
    // Cymbals and snare lead the detector, so the kick does not pump the whole kit.
    { "Drum Bus",         "-20.0", "+3.0",  "Comp",  "40", "On",  "Off" },
    { "Acoustic Guitar",  "-26.0", "+6.0",  "Comp",  "25", "On",  "Off" },
    // One or two dB on the loudest passages of a whole mix.
    { "Mix Bus Glue",     "-16.0", "+1.5",  "Comp",  "10", "On",  "Off" },
    // Ten to one above the threshold: a voice that must never jump out of a broadcast.
    { "Broadcast Limit",  "-24.0", "+7.0",  "Limit", "50", "On",  "Off" },
};
// clang-format on

inline constexpr int numFactoryPresets = (int) std::size (factoryPresets);

/** One parameter of a preset: its ID and its value as text. */
struct Setting
{
    const char* parameterID;
    const char* text;
};

/** The preset's six settings, in the plug-in's parameter order. */
inline std::array<Setting, 6> settingsOf (const FactoryPreset& preset)
{
    return { {
        { Parameters::IDs::peakReduction, preset.peakReduction },
        { Parameters::IDs::gain, preset.gain },
        { Parameters::IDs::mode, preset.mode },
        { Parameters::IDs::hfEmphasis, preset.hfEmphasis },
        { Parameters::IDs::stereoLink, preset.stereoLink },
        { Parameters::IDs::bypass, preset.bypass },
    } };
}

/** The preset with this name, ignoring case and taking '-' or '_' for a space (so that
    "broadcast-limit" names "Broadcast Limit"); nullptr if there is none. */
const FactoryPreset* findFactoryPreset (const juce::String& name);

/** The name in lower case with hyphens for spaces, for file names, URIs and command lines. */
juce::String slugOf (const FactoryPreset&);

/** Sets every parameter of the preset on the processor through the parameter's own
    text-to-value function, notifying the host. Returns the IDs of any parameters the
    processor does not have (none for this plug-in). */
juce::StringArray applyFactoryPreset (const FactoryPreset&, juce::AudioProcessor&);
} // namespace ambrel::presets
