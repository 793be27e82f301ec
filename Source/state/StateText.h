// StateText: a saved state that arrives as text, in JUCE's base-64 form, checked before it is decoded.
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace ambrel::state::StateText
{
/** The bytes of a state written as text by juce::MemoryBlock::toBase64Encoding ("<length>.<digits>"),
    or nullopt when the text is not exactly that: the length must be a plain decimal number,
    and the digits must be JUCE's base-64 digits, exactly as many as that length takes.

    JUCE's own decoder sizes its block from the declared length before it reads a digit, so
    a damaged session or settings file declaring "-1" or "4000000000" bytes aborted the host
    (std::bad_alloc) or took gigabytes. Every place that reads a state from text calls this
    instead, and a text it refuses leaves the current settings as they are. */
std::optional<juce::MemoryBlock> decodeStateText (juce::StringRef text);
} // namespace ambrel::state::StateText
