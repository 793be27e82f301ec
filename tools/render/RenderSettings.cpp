// Setting the processor from the command line: parameter texts checked as strictly as a person means them, and the factory presets.
#include "RenderSettings.h"

#include <Parameters.h>
#include <Presets.h>
#include <state/DecimalText.h>

namespace ambrel::render
{
namespace
{
    // Strips one trailing unit, in upper or lower case, and the spaces round it, then requires the
    // rest to be a plain decimal. With the unit "dB", "-35 db" is cut to "-35" and passes, while
    // "-35 dBx" keeps its tail and fails.
    bool isNumberWithUnit (const juce::String& text, const juce::String& unit)
    {
        auto number = text.trim();

        if (unit.isNotEmpty() && number.endsWithIgnoreCase (unit))
            number = number.dropLastCharacters (unit.length()).trimEnd();

        // A plain decimal, as the parameters show their values: an exponent on the command
        // line is more likely a typo than a way of writing a gain.
        const auto shape = state::DecimalText::scan (number.getCharPointer());
        // Text with no digits, such as an empty one or a bare unit, fails hasDigits. The test on
        // shape.end makes sure the scan used up the whole text, so trailing characters are
        // refused.
        return shape.hasDigits && ! shape.hasExponent && shape.end.isEmpty();
    }

    /** A word that clearly means on or off; a host would take any other word as off, but on
        the command line it is more likely a typo. */
    bool isSwitchWord (const juce::String& switchID, const juce::String& text)
    {
        const auto word = text.trim().toLowerCase();
        return Parameters::onWords (switchID).contains (word) || Parameters::offWords (switchID).contains (word);
    }

    bool isSwitch (juce::RangedAudioParameter& param) { return dynamic_cast<juce::AudioParameterBool*> (&param) != nullptr; }
} // namespace

juce::String setParameterFromText (TallowAudioProcessor& processor,
                                   const juce::String& parameterID,
                                   const juce::String& text,
                                   juce::String& note)
{
    auto* param = processor.parameters.getParameter (parameterID);

    if (param == nullptr)
        return "unknown parameter " + parameterID;

    // The messages name the parameter the way it is typed: "Peak Reduction" becomes
    // "--peak-reduction".
    const auto option = "--" + param->getName (64).toLowerCase().replaceCharacter (' ', '-');

    if (isSwitch (*param))
    {
        // Both checks return before the parameter is touched, so bad text leaves the processor as
        // it was. The texts for 0 and 1 put the switch's own off and on words into the message.
        if (! isSwitchWord (parameterID, text))
            return "bad value for " + option + ": '" + printable (text) + "' (use " + param->getText (0.0f, 32) + " or " + param->getText (1.0f, 32) + ")";
    }
    else if (! isNumberWithUnit (text, param->getLabel()))
    {
        return "bad value for " + option + ": '" + printable (text) + "' (a number in " + param->getLabel() + ")";
    }

    param->setValueNotifyingHost (param->convertTo0to1 (param->getValueForText (text)));

    if (! isSwitch (*param))
    {
        const auto ends = Parameters::displayedRange (parameterID);
        const auto asked = text.getFloatValue();

        // Range::contains leaves out the upper end, so a value equal to it is tested separately.
        // With a range of -10 to 10, asking for 10 gives no note and 10.5 does. The message reads
        // the parameter back, so it has to be built after the value is set.
        if (! ends.contains (asked) && asked != ends.getEnd())
            note = option + " " + text + " is outside " + juce::String (ends.getStart()) + " to " + juce::String (ends.getEnd())
                   + " " + param->getLabel() + "; set to " + param->getCurrentValueAsText() + " " + param->getLabel();
    }

    return {};
}

juce::String describeSettings (TallowAudioProcessor& processor)
{
    auto& params = processor.parameters;
    // The id must name an existing parameter, because the pointer is used at once. A parameter
    // without a label would leave a space at the end, which trimEnd removes.
    const auto textOf = [&params] (const char* id)
    {
        auto* p = params.getParameter (id);
        return (p->getCurrentValueAsText() + " " + p->getLabel()).trimEnd();
    };

    namespace IDs = Parameters::IDs;
    auto settings = textOf (IDs::mode) + ", Peak Reduction " + textOf (IDs::peakReduction) + ", Gain " + textOf (IDs::gain)
                    + ", HF Emphasis " + textOf (IDs::hfEmphasis) + ", Stereo Link " + textOf (IDs::stereoLink);

    // Bypass is mentioned only when it is on, so its absence from the text means off.
    if (Parameters::isOn (processor.bypassParam->load()))
        settings << ", Bypass On";

    return settings;
}

juce::String formatPresetList()
{
    // The first pass finds the longest name so that the second can line up the settings: if that
    // is 12 characters, each name is padded to 14.
    int nameWidth = 0;

    for (const auto& preset : presets::factoryPresets)
        nameWidth = juce::jmax (nameWidth, juce::String (preset.name).length());

    juce::String list;

    for (const auto& preset : presets::factoryPresets)
    {
        // A new processor for each preset keeps the values of one preset from showing up in the
        // line of the next.
        TallowAudioProcessor processor;
        presets::applyFactoryPreset (preset, processor);
        list << juce::String (preset.name).paddedRight (' ', nameWidth + 2) << describeSettings (processor) << "\n";
    }

    return list;
}

juce::String applyParameters (TallowAudioProcessor& processor, const RenderOptions& options, juce::StringArray& notes)
{
    // Since the texts are applied in order, a later one for the same parameter wins. After an
    // error, the parameters already set keep their new values.
    for (const auto& [id, text] : options.parameterTexts)
    {
        // This is declared inside the loop because setParameterFromText leaves note alone when it
        // has nothing to say; a shared string would repeat an earlier note.
        juce::String note;
        const auto error = setParameterFromText (processor, id, text, note);

        if (error.isNotEmpty())
            return error;

        if (note.isNotEmpty())
            notes.add (note);
    }

    return {};
}

juce::String applyPreset (TallowAudioProcessor& processor, const juce::String& name)
{
    const auto* preset = presets::findFactoryPreset (name);

    if (preset == nullptr)
        return "unknown preset '" + printable (name) + "' (see --list-presets)";

    if (const auto missing = presets::applyFactoryPreset (*preset, processor); ! missing.isEmpty())
        return "the preset " + name + " sets parameters the processor does not have: " + missing.joinIntoString (", ");

    return {};
}
} // namespace ambrel::render
