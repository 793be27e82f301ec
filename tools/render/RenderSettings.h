// The processor's settings on the command line: parameters from their text, the factory presets, and the settings as a person reads them.
#pragma once

#include "RenderOptions.h"

#include <PluginProcessor.h>

namespace ambrel::render
{
/** Sets one parameter from its text form exactly as a host's text entry does. Returns an
    error for text that is not a value of that parameter; sets note when the value had
    to be clamped into the parameter's range. */
juce::String setParameterFromText (TallowAudioProcessor& processor,
                                   const juce::String& parameterID,
                                   const juce::String& text,
                                   juce::String& note);

/** The parameters as a person reads them, e.g. "Comp, Peak Reduction -35.0 dB, ...". */
juce::String describeSettings (TallowAudioProcessor& processor);

/** What --list-presets prints: each factory preset's name and its settings, one a line. */
juce::String formatPresetList();

/** The options' parameter texts, in order, set as setParameterFromText sets them; notes
    collects what they noted. Stops at the first error and returns it. */
juce::String applyParameters (TallowAudioProcessor& processor, const RenderOptions& options, juce::StringArray& notes);

/** Applies the factory preset of that name, or returns why it cannot. */
juce::String applyPreset (TallowAudioProcessor& processor, const juce::String& name);
} // namespace ambrel::render
