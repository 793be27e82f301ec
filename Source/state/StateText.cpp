// StateText: the declared length checked against the digits the text really holds.
#include "StateText.h"

#include <cstring>
#include <limits>

namespace ambrel::state::StateText
{
namespace
{
    /** The digits juce::MemoryBlock::toBase64Encoding writes: its own alphabet, not RFC 4648's. */
    constexpr const char* base64Digits = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

    bool isBase64Digit (juce::juce_wchar c)
    {
        return c < 128 && c != 0 && std::strchr (base64Digits, (int) c) != nullptr;
    }

    /** The number a run of decimal digits spells, or nullopt past the largest block there can be. */
    std::optional<size_t> declaredLength (juce::String::CharPointerType digits, juce::String::CharPointerType end)
    {
        if (digits == end)
            return std::nullopt;

        size_t length = 0;

        for (; digits != end; ++digits)
        {
            if (! juce::CharacterFunctions::isDigit (*digits) || length > (size_t) std::numeric_limits<int>::max() / 10)
                return std::nullopt;

            length = length * 10 + (size_t) (*digits - '0');
        }

        return length;
    }
} // namespace

std::optional<juce::MemoryBlock> decodeStateText (juce::StringRef text)
{
    const juce::String whole (text.text);
    const auto dot = whole.indexOfChar ('.');

    if (dot <= 0)
        return std::nullopt;

    const auto begin = whole.getCharPointer();
    const auto length = declaredLength (begin, begin + dot);

    if (! length.has_value())
        return std::nullopt;

    size_t numDigits = 0;

    for (auto p = begin + dot + 1; ! p.isEmpty(); ++p, ++numDigits)
        if (! isBase64Digit (*p))
            return std::nullopt;

    // JUCE writes ceil (bytes * 8 / 6) digits: no more, no fewer.
    if (numDigits != (*length * 8 + 5) / 6)
        return std::nullopt;

    juce::MemoryBlock block;

    if (! block.fromBase64Encoding (whole) || block.getSize() != *length)
        return std::nullopt;

    return block;
}
} // namespace ambrel::state::StateText
