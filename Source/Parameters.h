// The six parameters as JUCE parameters: their layout, the stored values for a reading, and their text forms.
#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The parameters of ParameterTable.h as the processor's parameter tree holds them, and the
    conversions between their stored values, readings and texts. */
namespace ambrel::Parameters
{
/** The six parameters in host order, ready for the processor's parameter tree. */
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

//==============================================================================
/** The stored values for a threshold, a gain or a percentage, limited to 0..1. */
float storedForThresholdDb (float decibels) noexcept;
float storedForGainDb (float decibels) noexcept;
float storedForEmphasisPercent (float percent) noexcept;

/** The range a continuous parameter's text form spans (-50..-10 dB, -12..+36 dB, 0..100 %);
    empty for a switch. */
juce::Range<float> displayedRange (const juce::String& parameterID);

//==============================================================================
/** The text forms of the continuous parameters: one decimal for decibels (the gain signed),
    a whole number for the percentage, with the unit left to the parameter's label. */
juce::String peakReductionToText (float stored);
juce::String gainToText (float stored);
juce::String hfEmphasisToText (float stored);

/** The leading number of a text, read as the unit the text form shows; no number reads as 0. */
float peakReductionFromText (const juce::String& text);
float gainFromText (const juce::String& text);
float hfEmphasisFromText (const juce::String& text);

/** What a switch shows: "Limit" or "Comp" for mode, "On" or "Off" for the others. */
juce::String switchToText (const juce::String& switchID, bool on);

/** The words that turn a switch on, in lower case; a text means on when, trimmed and
    lower-cased, it is one of them. Any other text turns the switch off. */
const juce::StringArray& onWords (const juce::String& switchID);

/** The words that clearly mean off, in lower case: the switch's own off text and the usual
    negatives. Hosts need not tell them from typos, but a command line can. */
const juce::StringArray& offWords (const juce::String& switchID);

bool meansOn (const juce::String& switchID, const juce::String& text);
} // namespace ambrel::Parameters
