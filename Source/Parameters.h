// The six parameters: their IDs, their layout, what their stored values stand for, and their text forms.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Hosts, saved projects, the editor and the renderer all meet the parameters through the
    names and conversions here; the signal path reads its decibels through the same mappings
    the text forms show, so the knob's text is always what the sound does. */
namespace Parameters
{
/** Saved projects and host automation refer to the parameters by these IDs: never rename one. */
namespace IDs
{
    inline constexpr const char* peakReduction = "peakReduction";
    inline constexpr const char* gain = "gain";
    inline constexpr const char* mode = "mode";
    inline constexpr const char* hfEmphasis = "hfEmphasis";
    inline constexpr const char* stereoLink = "stereoLink";
    inline constexpr const char* bypass = "bypass";

    /** The order in which hosts number the parameters. */
    inline constexpr const char* inHostOrder[] = { peakReduction, gain, mode, hfEmphasis, stereoLink, bypass };
} // namespace IDs

/** The six parameters in host order, ready for the processor's parameter tree. */
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

//==============================================================================
/** A switch stores 0 or 1; anything a host writes from 0.5 up counts as on. */
constexpr bool isOn (float rawValue) noexcept { return rawValue >= 0.5f; }

/** The threshold in dBFS that a stored peak reduction stands for: -10 (at 0) down to -50 (at 1). */
constexpr float thresholdDb (float stored) noexcept { return -10.0f - 40.0f * stored; }

/** The output gain in dB that a stored gain stands for: -12 (at 0) to +36 (at 1). */
constexpr float gainDb (float stored) noexcept { return 48.0f * stored - 12.0f; }

/** The emphasis in percent that a stored HF emphasis stands for. */
constexpr float emphasisPercent (float stored) noexcept { return stored * 100.0f; }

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
} // namespace Parameters
