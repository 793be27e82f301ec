// LoadedState: parameter values and the editor size of a loaded state, read strictly.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

//==============================================================================
/**
    What a loaded state tree may set, checked before the tree is installed.

    The framework converts a stored value with the loose rules of juce::var: "nan" and
    "inf" become non-finite floats that then reach the audio thread and the host, and a
    width of "99999999999" wraps around to some other int. A project must not be able to
    do that, so values are read strictly here.
*/
namespace ambrel::state::LoadedState
{
/** The number a stored text spells, or nothing when the text is not a plain decimal
    number (optional sign, digits, optional fraction and exponent) or is not finite. */
std::optional<double> parseFiniteNumber (const juce::String& text);

/** For each child of the loaded tree that sets one of the parameters: a value that is
    not a finite number is replaced by the parameter's current value, so that the
    parameter stays as it was; a finite value is limited to the parameter's range. */
void makeParameterValuesSafe (juce::ValueTree& loaded, juce::AudioProcessorValueTreeState& parameters);

/** The editor dimension a stored property asks for, limited to minimum..maximum, or
    nothing when the property is not a finite number and should be ignored. */
std::optional<int> editorDimension (const juce::var& stored, int minimum, int maximum);
} // namespace ambrel::state::LoadedState
