// The factory presets: finding one by name and applying it to a processor.
#include "Presets.h"

namespace ambrel::presets
{
namespace
{
    juce::String normalisedName (const juce::String& name)
    {
        // Both sides of a comparison go through this, so " Mix_Bus-Glue " and "Mix Bus Glue" both
        // become "mix bus glue".
        return name.trim().toLowerCase().replaceCharacters ("-_", "  ");
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& parameterID)
    {
        // The base class carries no ID, so a parameter without one fails the cast and is skipped.
        for (auto* parameter : processor.getParameters())
            if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                if (withID->paramID == parameterID)
                    return parameter;

        return nullptr;
    }
} // namespace

const FactoryPreset* findFactoryPreset (const juce::String& name)
{
    const auto wanted = normalisedName (name);

    // The result points into the constant table, so the caller must not delete it.
    for (const auto& preset : factoryPresets)
        if (normalisedName (preset.name) == wanted)
            return &preset;

    return nullptr;
}

juce::String slugOf (const FactoryPreset& preset)
{
    return juce::String (preset.name).toLowerCase().replaceCharacter (' ', '-');
}

juce::StringArray applyFactoryPreset (const FactoryPreset& preset, juce::AudioProcessor& processor)
{
    juce::StringArray missing;

    for (const auto& setting : settingsOf (preset))
    {
        // getValueForText gives the normalised 0 to 1 value that setValueNotifyingHost expects. An
        // absent parameter is noted and the remaining settings still apply.
        if (auto* parameter = findParameter (processor, setting.parameterID))
            parameter->setValueNotifyingHost (parameter->getValueForText (setting.text));
        else
            missing.add (setting.parameterID);
    }

    return missing;
}
} // namespace ambrel::presets
