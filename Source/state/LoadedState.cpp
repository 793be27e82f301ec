// LoadedState: strict numbers, non-finite values left as they were, limits applied.
#include "LoadedState.h"

#include "DecimalText.h"

namespace ambrel::state::LoadedState
{
namespace
{
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    /** A sign, digits with at most one decimal point, an exponent of one to four digits,
        and nothing else. */
    bool isPlainDecimal (const juce::String& text) noexcept
    {
        const auto shape = DecimalText::scan (text.getCharPointer());

        if (! shape.hasDigits || ! shape.end.isEmpty())
            return false;

        return ! shape.hasExponent || (shape.exponentDigits > 0 && ! shape.hasLongExponent());
    }
} // namespace

std::optional<double> parseFiniteNumber (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (! isPlainDecimal (trimmed))
        return std::nullopt;

    const auto value = trimmed.getDoubleValue();

    if (! std::isfinite (value))
        return std::nullopt;

    return value;
}

void makeParameterValuesSafe (juce::ValueTree& loaded, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : loaded)
    {
        auto* parameter = parameters.getParameter (child.getProperty (idProperty).toString());

        if (parameter == nullptr || ! child.hasProperty (valueProperty))
            continue;

        const auto range = parameter->getNormalisableRange().getRange();
        const auto stored = parseFiniteNumber (child.getProperty (valueProperty).toString());

        // A good value stays as its text was, so that a loaded block saves back unchanged.
        if (stored.has_value() && *stored >= range.getStart() && *stored <= range.getEnd())
            continue;

        const auto safe = stored.has_value() ? juce::jlimit ((double) range.getStart(), (double) range.getEnd(), *stored)
                                             : (double) parameter->convertFrom0to1 (parameter->getValue());

        child.setProperty (valueProperty, (float) safe, nullptr);
    }
}

std::optional<int> editorDimension (const juce::var& stored, int minimum, int maximum)
{
    const auto value = parseFiniteNumber (stored.toString());

    if (! value.has_value())
        return std::nullopt;

    return juce::roundToInt (juce::jlimit ((double) minimum, (double) maximum, *value));
}
} // namespace ambrel::state::LoadedState
