// StateBlockReader: the wrapper, UTF-8 validation and a single-pass reader of the flat document.
#include "StateBlockReader.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ambrel::state::StateBlockReader
{
namespace
{
    // Turns a saved state block into a two-level XmlElement tree, or into nullptr when any check
    // fails. read() takes the wrapper off, parseText() checks the size and the bytes, and
    // ShapeParser walks the text once with the shared cursor pos. Each parsing step leaves pos
    // just after what it accepted, and a failure goes straight up, so no partial tree reaches the
    // caller. The UTF-8 check has to run before the parser, which copies bytes into strings
    // without looking at their encoding.
    constexpr size_t maximumNameLength = 128;

    bool isXmlSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    bool isAsciiLetter (char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    bool isAsciiDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    // Names are kept to characters that are valid both in XML and in JUCE's identifiers,
    // because every name read here becomes a juce::Identifier in the state tree.
    bool isNameStart (char c) noexcept { return isAsciiLetter (c) || c == '_' || c == ':'; }
    bool isNameChar (char c) noexcept { return isNameStart (c) || isAsciiDigit (c) || c == '-'; }

    /** Characters XML 1.0 allows in a document. */
    bool isXmlChar (juce::uint32 c) noexcept
    {
        // Zero is outside these ranges, which lets characterReference() use it as its failure
        // value.
        return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
    }

    bool hasControlCharacters (const char* text, size_t length) noexcept
    {
        // The cast matters where char is signed: bytes from 0x80 up would be negative there, and
        // every non-ASCII character would count as a control character.
        return std::any_of (text, text + length, [] (char c)
                            { return (unsigned char) c < 0x20 && ! isXmlSpace (c); });
    }

    //==============================================================================
    /** A single forward pass over text already known to be valid UTF-8. Every loop moves
        forward by at least one byte or stops, and nothing recurses more than two levels. */
    class ShapeParser
    {
    public:
        ShapeParser (const char* text, size_t length)
            : pos (text)
            , end (text + length)
        {
        }

        std::unique_ptr<juce::XmlElement> parseDocument()
        {
            // The declaration may come first, and nothing else before the root.
            skipWhiteSpace();

            if (! skipDeclaration())
                return {};

            skipWhiteSpace();
            auto root = parseElement (true);
            skipWhiteSpace();

            return pos == end ? std::move (root) : nullptr;
        }

    private:
        const char* pos;
        const char* end;

        bool startsWith (const char* prefix) const noexcept
        {
            const auto n = std::strlen (prefix);
            // The remaining length is compared first, so memcmp never reads past end.
            return (size_t) (end - pos) >= n && std::memcmp (pos, prefix, n) == 0;
        }

        bool consume (const char* expected) noexcept
        {
            if (! startsWith (expected))
                return false;

            pos += std::strlen (expected);
            return true;
        }

        void skipWhiteSpace() noexcept
        {
            while (pos < end && isXmlSpace (*pos))
                ++pos;
        }

        bool skipDeclaration() noexcept
        {
            // The declaration is optional, so its absence counts as success and leaves pos where
            // it was.
            if (! startsWith ("<?xml"))
                return true;

            pos += 5;

            // Without the white space this is another instruction, such as <?xml-stylesheet, which
            // is refused.
            if (pos == end || ! isXmlSpace (*pos))
                return false;

            // Stopping one byte short of end keeps pos[1] readable. The contents are not
            // interpreted, so an encoding named here has no effect.
            for (; pos + 1 < end; ++pos)
            {
                if (*pos == '<' || *pos == '>')
                    return false;

                if (pos[0] == '?' && pos[1] == '>')
                {
                    pos += 2;
                    return true;
                }
            }

            return false;
        }

        juce::String parseName()
        {
            const auto* start = pos;

            if (pos == end || ! isNameStart (*pos))
                return {};

            while (pos < end && isNameChar (*pos) && (size_t) (pos - start) < maximumNameLength)
                ++pos;

            // A name of exactly 128 characters passes; a 129th makes it fail. The empty string can
            // signal failure because a valid name has at least one character.
            if (pos < end && isNameChar (*pos))
                return {}; // longer than any name the plug-in writes

            return juce::String (start, (size_t) (pos - start));
        }

        /** root: the document element, whose children are read; otherwise an element at
            the second level, which must be empty. */
        std::unique_ptr<juce::XmlElement> parseElement (bool root)
        {
            if (! consume ("<"))
                return {};

            const auto name = parseName();

            if (name.isEmpty())
                return {};

            auto element = std::make_unique<juce::XmlElement> (name);

            if (! parseAttributes (*element))
                return {};

            if (consume ("/>"))
                return element;

            if (! consume (">"))
                return {};

            // For a child this step is skipped, so after its ">" only white space and the closing
            // tag can follow. That is what limits the depth to two levels.
            if (root && ! parseChildren (*element))
                return {};

            skipWhiteSpace();

            // A closing name that cannot be parsed comes back empty and so differs from name,
            // which is known not to be empty.
            if (! consume ("</") || parseName() != name)
                return {};

            skipWhiteSpace();
            return consume (">") ? std::move (element) : nullptr;
        }

        bool parseChildren (juce::XmlElement& parent)
        {
            for (int count = 0;; ++count)
            {
                skipWhiteSpace();

                if (startsWith ("</"))
                    return true;

                // Tested after the closing tag, so exactly maximumChildren children are accepted
                // and one more is refused.
                if (count == maximumChildren)
                    return false;

                auto child = parseElement (false);

                if (child == nullptr)
                    return false;

                // The parent takes ownership of the child here, hence the release().
                parent.addChildElement (child.release());
            }
        }

        bool parseAttributes (juce::XmlElement& element)
        {
            for (int count = 0;; ++count)
            {
                const auto* beforeSpace = pos;
                skipWhiteSpace();

                if (pos == end)
                    return false;

                // A lone "/" also ends the list; parseElement() then insists on "/>" or ">".
                if (*pos == '/' || *pos == '>')
                    return true;

                // An unmoved cursor means no white space came before this attribute, so x="1"y="2"
                // is refused.
                if (pos == beforeSpace || count == maximumAttributes)
                    return false;

                const auto name = parseName();

                // Checked before setAttribute(), which would otherwise replace the earlier value
                // silently.
                if (name.isEmpty() || element.hasAttribute (name))
                    return false;

                skipWhiteSpace();

                if (! consume ("="))
                    return false;

                skipWhiteSpace();
                std::string value;

                if (! parseQuotedValue (value))
                    return false;

                // The size fits an int: the text is at most maximumTextBytes long, and a reference
                // is never shorter than the bytes it yields.
                element.setAttribute (juce::Identifier (name), juce::String::fromUTF8 (value.data(), (int) value.size()));
            }
        }

        bool parseQuotedValue (std::string& value)
        {
            if (pos == end || (*pos != '"' && *pos != '\''))
                return false;

            // Only the same quote character ends the value, so the other kind may appear inside
            // it.
            const auto quote = *pos++;

            while (pos < end)
            {
                // Going byte by byte works for UTF-8, because the bytes of a multi-byte character
                // are all 0x80 or above and cannot be mistaken for a quote, "<" or "&".
                const auto c = *pos++;

                if (c == quote)
                    return true;

                if (c == '<')
                    return false;

                if (c == '&')
                {
                    if (! parseReference (value))
                        return false;
                }
                else
                {
                    value += c;
                }
            }

            return false;
        }

        /** After '&': one of the five predefined entities or a character reference. */
        bool parseReference (std::string& value)
        {
            const auto* semicolon = std::find (pos, std::min (end, pos + 12), ';');

            // The longest reference accepted below, "#x" with seven digits and the semicolon,
            // takes 10 characters, so a semicolon beyond the first 12 is not looked for.
            if (semicolon == std::min (end, pos + 12))
                return false;

            const std::string name (pos, semicolon);
            pos = semicolon + 1;

            static const std::pair<const char*, char> predefined[] = { { "amp", '&' }, { "lt", '<' }, { "gt", '>' }, { "quot", '"' }, { "apos", '\'' } };

            for (const auto& [entity, character] : predefined)
            {
                if (name == entity)
                {
                    value += character;
                    return true;
                }
            }

            const auto codePoint = characterReference (name);

            if (! isXmlChar (codePoint))
                return false;

            // The result is appended and not scanned again: "&#38;lt;" becomes the text "&lt;",
            // not "<".
            value += juce::String::charToString ((juce::juce_wchar) codePoint).toRawUTF8();
            return true;
        }

        /** "#233" or "#xE9" as a code point; 0 (not an XML character) for anything else. */
        static juce::uint32 characterReference (const std::string& name) noexcept
        {
            if (name.size() < 2 || name[0] != '#')
                return 0;

            // Only a small x marks hexadecimal; "#X41" is taken as decimal and fails at the X.
            const auto hex = name[1] == 'x';
            const auto digits = name.substr (hex ? 2 : 1);

            // Seven digits give at most 0xfffffff, so the sum below cannot overflow 32 bits.
            if (digits.empty() || digits.size() > 7)
                return 0;

            juce::uint32 result = 0;

            for (auto c : digits)
            {
                const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) c)
                                       : (isAsciiDigit (c) ? c - '0' : -1);

                if (digit < 0)
                    return 0;

                // For "#xE9" the result goes from 0 to 14, then to 14 * 16 + 9 = 233.
                result = result * (hex ? 16u : 10u) + (juce::uint32) digit;
            }

            return result;
        }
    };
} // namespace

//==============================================================================
bool isValidUtf8 (const char* text, size_t length) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    size_t i = 0;

    while (i < length)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra;
        juce::uint32 codePoint, minimum;

        // The lead byte gives the number of continuation bytes, the top bits of the code point and
        // the smallest value that needs this length. A continuation byte in lead position, or 0xf8
        // and above, matches no case.
        if ((lead & 0xe0) == 0xc0)
            extra = 1, codePoint = lead & 0x1fu, minimum = 0x80;
        else if ((lead & 0xf0) == 0xe0)
            extra = 2, codePoint = lead & 0x0fu, minimum = 0x800;
        else if ((lead & 0xf8) == 0xf0)
            extra = 3, codePoint = lead & 0x07u, minimum = 0x10000;
        else
            return false;

        // A sequence cut off by the end of the text is refused before its missing bytes would be
        // read.
        if (length - i <= extra)
            return false;

        for (size_t k = 1; k <= extra; ++k)
        {
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;

            // Each continuation byte adds six bits: for c3 a9, 3 becomes 3 * 64 + 41 = 233.
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3fu);
        }

        // The minimum catches overlong forms: c0 af decodes to 0x2f, which is below 0x80.
        if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += extra + 1;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parseText (const char* text, size_t length)
{
    if (text == nullptr || length == 0 || length > maximumTextBytes)
        return {};

    if (! isValidUtf8 (text, length) || hasControlCharacters (text, length))
        return {};

    return ShapeParser (text, length).parseDocument();
}

std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"

    // The size test comes before the reads: it covers both 4-byte header fields and leaves at
    // least one byte of text.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    // A length of 2^31 or more turns negative in the cast, so it is refused below and not cut to
    // the bytes present.
    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (declaredLength <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    // With 108 bytes in the block and a declared length of 500, 100 bytes are searched.
    const auto available = (size_t) juce::jmin (declaredLength, sizeInBytes - 8);
    // Without a zero byte, find() returns the end of the range and all available bytes are the
    // text.
    const auto length = (size_t) (std::find (text, text + available, '\0') - text);

    return parseText (text, length);
}
} // namespace ambrel::state::StateBlockReader
