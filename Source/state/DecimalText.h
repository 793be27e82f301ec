// DecimalText: the shape of a decimal number at the start of a text, as JUCE's number reader takes it.
#pragma once

#include <juce_core/juce_core.h>

namespace ambrel::state::DecimalText
{
/** JUCE's number reader overflows an int on an exponent of ten digits; four already reach
    far past any finite double, so a longer exponent is refused wherever text becomes a number. */
constexpr int maximumExponentDigits = 4;

/** What a scan found: an optional sign, digits with at most one decimal point, and an
    optional exponent, the way JUCE's reader takes them. */
struct Shape
{
    juce::String::CharPointerType end; // the first character after the number
    bool hasDigits = false;
    bool hasExponent = false; // an 'e' or 'E' followed the digits
    int exponentDigits = 0;

    bool hasLongExponent() const noexcept { return exponentDigits > maximumExponentDigits; }
};

inline Shape scan (juce::String::CharPointerType p) noexcept
{
    const auto skipDigits = [&p]
    {
        const auto start = p;

        while (*p >= '0' && *p <= '9')
            ++p;

        return (int) (p - start);
    };

    Shape shape { p };

    if (*p == '+' || *p == '-')
        ++p;

    shape.hasDigits = skipDigits() > 0;

    if (*p == '.')
    {
        ++p;
        shape.hasDigits = skipDigits() > 0 || shape.hasDigits;
    }

    if (shape.hasDigits && (*p == 'e' || *p == 'E'))
    {
        ++p;
        shape.hasExponent = true;

        if (*p == '+' || *p == '-')
            ++p;

        shape.exponentDigits = skipDigits();
    }

    shape.end = p;
    return shape;
}
} // namespace ambrel::state::DecimalText
