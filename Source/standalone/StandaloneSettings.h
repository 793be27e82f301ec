// StandaloneSettings: the Standalone's settings file, made safe before JUCE's window reads the state in it.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ambrel::standalone::StandaloneSettings
{
/** The key under which JUCE's Standalone keeps the plug-in's state, as base-64 text. */
inline constexpr const char* stateKey = "filterState";

/** Empties a saved state that StateText::decodeStateText refuses, so that the Standalone
    starts with its defaults instead of handing the text to JUCE's decoder, which sizes its
    block from the declared length and aborted the app on "-1.VMjLgHQ". True when it did. */
bool dropUnreadableState (juce::PropertySet& settings);
} // namespace ambrel::standalone::StandaloneSettings
