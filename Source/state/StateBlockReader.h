// StateBlockReader: the state block from a host, read as untrusted input in exactly the shape the plug-in writes.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

//==============================================================================
/**
    Reads the state block that the host hands back: the framework's wrapper ("VC2!",
    a 32-bit length, UTF-8 XML text, a zero byte) around the small flat document the
    plug-in writes.

    The block comes from project files, presets and clipboards, so it is outside input.
    JUCE's general XML parser expands entities recursively, loops on some processing
    instructions, recurses per nesting level and reads past the end of invalid UTF-8;
    none of that is needed for a root element with a few attributes and a list of empty
    children. So this reader accepts exactly that shape and builds the XmlElement itself:

        [<?xml ...?>] <ROOT name="value" ...> <CHILD name="value" .../> ... </ROOT>

    - valid UTF-8 of at most maximumTextBytes, without control characters;
    - no DOCTYPE, entity declarations, comments, CDATA or processing instructions (only
      the XML declaration at the very start);
    - two levels at most: children are empty elements, and no text but white space;
    - only the five predefined entities and numeric character references;
    - bounded numbers of attributes and children, no attribute given twice.

    Anything else is a damaged block, read as nothing.
*/
namespace ambrel::state::StateBlockReader
{
/** Far more than the plug-in writes (under 1 KB), and small enough to read at once. */
constexpr size_t maximumTextBytes = 64 * 1024;
constexpr int maximumAttributes = 64;
constexpr int maximumChildren = 256;

/** The document inside a state block, or nullptr when the wrapper or the text is not
    what the plug-in writes. A length field larger than the bytes present is cut to the
    bytes present; the text ends at the first zero byte. */
std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

/** The same for the text alone (length bytes, not necessarily zero-terminated). */
std::unique_ptr<juce::XmlElement> parseText (const char* text, size_t length);

/** True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code
    points past U+10FFFF). */
bool isValidUtf8 (const char* text, size_t length) noexcept;
} // namespace ambrel::state::StateBlockReader
