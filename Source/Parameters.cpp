// The six parameters' layout, mappings and text forms.
#include "Parameters.h"

#include "state/DecimalText.h"

#include <atomic>
#include <cmath>

namespace ambrel::Parameters
{
namespace
{
    /*  Every path that sets a parameter ends in its setValue: the host's (VST3 setNormalized,
        LV2 port and patch values, automation), setValueNotifyingHost from the editor or the
        parameter tree, a text the host converted. Guarding it here guards them all: a
        value that is not a finite number (a NaN silenced the output and wrote undefined
        numbers into the next saved state) leaves the parameter as it was.

        JUCE keeps its parameters' values in members that only its own private setValue
        writes, so these classes keep theirs here and answer getValue() from it; every host
        path, the parameter tree and the text forms read the value through getValue(). The
        base classes' get() and assignment operators would see only the default: nothing
        here uses them. */
    /** Through the public interface: JUCE's parameter classes make their own overrides private. */
    float defaultOf (const juce::AudioProcessorParameter& parameter) { return parameter.getDefaultValue(); }

    class ContinuousParameter final : public juce::AudioParameterFloat
    {
    public:
        using AudioParameterFloat::AudioParameterFloat;

        float getValue() const override { return stored.load (std::memory_order_relaxed); }

        void setValue (float newValue) override
        {
            if (std::isfinite (newValue))
                stored.store (juce::jlimit (0.0f, 1.0f, newValue), std::memory_order_relaxed);
        }

    private:
        std::atomic<float> stored { defaultOf (*this) };
    };

    /** A switch stores exactly 0 or 1, so that a host reads back the value that acts: JUCE's
        own keeps whatever fraction a host sets, while a loaded state gives back 0 or 1. */
    class SwitchParameter final : public juce::AudioParameterBool
    {
    public:
        using AudioParameterBool::AudioParameterBool;

        float getValue() const override { return stored.load (std::memory_order_relaxed); }

        void setValue (float newValue) override
        {
            if (std::isfinite (newValue))
                stored.store (isOn (newValue) ? 1.0f : 0.0f, std::memory_order_relaxed);
        }

    private:
        std::atomic<float> stored { defaultOf (*this) };
    };

    /** The number a text starts with ("-10.0 dB" gives -10), limited to +-1e6; 0 for a text
        that spells none, and for "nan", which JUCE reads as a number. */
    float readLeadingNumber (const juce::String& text)
    {
        if (state::DecimalText::scan (text.getCharPointer().findEndOfWhitespace()).hasLongExponent())
            return 0.0f;

        auto p = text.getCharPointer();
        const auto number = juce::CharacterFunctions::readDoubleValue (p);

        if (std::isnan (number))
            return 0.0f;

        return (float) juce::jlimit (-1.0e6, 1.0e6, number);
    }

    float clampStored (float stored) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, stored);
    }

    juce::String oneDecimal (float value)
    {
        return juce::String ((double) value, 1);
    }

    std::unique_ptr<ContinuousParameter> makeContinuous (const char* id,
                                                         const char* name,
                                                         float defaultValue,
                                                         const char* label,
                                                         juce::String (*toText) (float),
                                                         float (*fromText) (const juce::String&))
    {
        // Texts are never shortened to the host's maximum length: a cut number would lie.
        return std::make_unique<ContinuousParameter> (juce::ParameterID { id, 1 },
                                                      name,
                                                      juce::NormalisableRange<float> (0.0f, 1.0f),
                                                      defaultValue,
                                                      juce::AudioParameterFloatAttributes()
                                                          .withLabel (label)
                                                          .withStringFromValueFunction ([toText] (float v, int)
                                                                                        { return toText (v); })
                                                          .withValueFromStringFunction (fromText));
    }

    std::unique_ptr<SwitchParameter> makeSwitch (const char* id, const char* name, bool defaultValue)
    {
        const juce::String switchID (id);

        return std::make_unique<SwitchParameter> (juce::ParameterID { id, 1 },
                                                  name,
                                                  defaultValue,
                                                  juce::AudioParameterBoolAttributes()
                                                      .withStringFromValueFunction ([switchID] (bool on, int)
                                                                                    { return switchToText (switchID, on); })
                                                      .withValueFromStringFunction ([switchID] (const juce::String& text)
                                                                                    { return meansOn (switchID, text); }));
    }
    std::unique_ptr<juce::RangedAudioParameter> makeParameter (const juce::String& id)
    {
        if (id == IDs::peakReduction)
            return makeContinuous (IDs::peakReduction, "Peak Reduction", Defaults::peakReduction, "dB", peakReductionToText, peakReductionFromText);

        if (id == IDs::gain)
            return makeContinuous (IDs::gain, "Gain", Defaults::gain, "dB", gainToText, gainFromText);

        if (id == IDs::mode)
            return makeSwitch (IDs::mode, "Mode", Defaults::mode);

        if (id == IDs::hfEmphasis)
            return makeContinuous (IDs::hfEmphasis, "HF Emphasis", Defaults::hfEmphasis, "%", hfEmphasisToText, hfEmphasisFromText);

        if (id == IDs::stereoLink)
            return makeSwitch (IDs::stereoLink, "Stereo Link", Defaults::stereoLink);

        jassert (id == IDs::bypass);
        return makeSwitch (IDs::bypass, "Bypass", Defaults::bypass);
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const juce::String id : IDs::inHostOrder)
        layout.add (makeParameter (id));

    return layout;
}

//==============================================================================
float storedForThresholdDb (float decibels) noexcept { return clampStored ((decibels + 10.0f) / -40.0f); }
float storedForGainDb (float decibels) noexcept { return clampStored ((decibels + 12.0f) / 48.0f); }
float storedForEmphasisPercent (float percent) noexcept { return clampStored (percent / 100.0f); }

juce::Range<float> displayedRange (const juce::String& parameterID)
{
    if (parameterID == IDs::peakReduction)
        return juce::Range<float>::between (thresholdDb (0.0f), thresholdDb (1.0f));

    if (parameterID == IDs::gain)
        return { gainDb (0.0f), gainDb (1.0f) };

    if (parameterID == IDs::hfEmphasis)
        return { emphasisPercent (0.0f), emphasisPercent (1.0f) };

    return {};
}

//==============================================================================
juce::String peakReductionToText (float stored)
{
    return oneDecimal (thresholdDb (stored));
}

juce::String gainToText (float stored)
{
    // A gain between -0.05 and 0 keeps the minus sign that one decimal gives it.
    const auto decibels = gainDb (stored);
    return decibels >= 0.0f ? "+" + oneDecimal (decibels) : oneDecimal (decibels);
}

juce::String hfEmphasisToText (float stored)
{
    return juce::String ((int) std::lround (emphasisPercent (stored)));
}

float peakReductionFromText (const juce::String& text) { return storedForThresholdDb (readLeadingNumber (text)); }
float gainFromText (const juce::String& text) { return storedForGainDb (readLeadingNumber (text)); }
float hfEmphasisFromText (const juce::String& text) { return storedForEmphasisPercent (readLeadingNumber (text)); }

//==============================================================================
juce::String switchToText (const juce::String& switchID, bool on)
{
    if (switchID == IDs::mode)
        return on ? "Limit" : "Comp";

    return on ? "On" : "Off";
}

const juce::StringArray& onWords (const juce::String& switchID)
{
    static const juce::StringArray modeWords { "limit", "1", "on", "true" };
    static const juce::StringArray switchWords { "on", "1", "true" };
    return switchID == IDs::mode ? modeWords : switchWords;
}

const juce::StringArray& offWords (const juce::String& switchID)
{
    static const juce::StringArray modeWords { "comp", "0", "off", "false" };
    static const juce::StringArray switchWords { "off", "0", "false" };
    return switchID == IDs::mode ? modeWords : switchWords;
}

bool meansOn (const juce::String& switchID, const juce::String& text)
{
    return onWords (switchID).contains (text.trim().toLowerCase());
}
} // namespace ambrel::Parameters
