// The LV2 bundle's description: manifest, plug-in, editor and factory presets, written from the port and preset tables.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ambrel::lv2
{
/** The URIs of the plug-in, its editor and its saved state's key. */
inline constexpr const char* pluginUri = JucePlugin_LV2URI;
inline constexpr const char* uiUri = JucePlugin_LV2URI ":UI";

/** The Turtle of each file in the bundle, for the binary of this file name. The processor
    gives the parameters' names and defaults; presets are made on a fresh instance of it. */
juce::String manifestTurtle (const juce::String& binaryFileName);
juce::String pluginTurtle (juce::AudioProcessor&);
juce::String uiTurtle();
juce::String presetsTurtle (const std::function<std::unique_ptr<juce::AudioProcessor>()>& createProcessor);

/** Writes manifest.ttl, dsp.ttl, ui.ttl and presets.ttl beside the binary. */
juce::Result writeBundleTurtle (const juce::File& binary, const std::function<std::unique_ptr<juce::AudioProcessor>()>& createProcessor);
} // namespace ambrel::lv2
