// LoadedState: strict numbers, non-finite values left as they were, limits applied.
#include "LoadedState.h"

namespace LoadedState
{
namespace
{
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    constexpr int maximumExponentDigits = 4;

    bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

    /** Moves past a run of digits and says whether there was at least one. */
    bool skipDigits (juce::String::CharPointerType& p) noexcept
    {
        const auto start = p;

        while (isDigit (*p))
            ++p;

        return p != start;
    }

    bool isPlainDecimal (const juce::String& text) noexcept
    {
        auto p = text.getCharPointer();

        if (*p == '+' || *p == '-')
            ++p;

        auto hasDigits = skipDigits (p);

        if (*p == '.')
        {
            ++p;
            hasDigits = skipDigits (p) || hasDigits;
        }

        if (! hasDigits)
            return false;

        if (*p == 'e' || *p == 'E')
        {
            ++p;

            if (*p == '+' || *p == '-')
                ++p;

            // JUCE's reader overflows an int on an exponent of ten digits; four reach
            // far past any finite double already.
            const auto exponentStart = p;

            if (! skipDigits (p) || p - exponentStart > maximumExponentDigits)
                return false;
        }

        return p.isEmpty();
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
} // namespace LoadedState
