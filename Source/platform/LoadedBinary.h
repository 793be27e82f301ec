// The binary this code was loaded from: where it lies, and keeping it loaded.
#pragma once

#include <juce_core/juce_core.h>

namespace ambrel::platform
{
/** The plug-in library or the program this code was loaded from, by the path its host
    opened it with (so a bundle reached through a link is found where the link is). */
juce::File thisBinary();

/** Keeps the library this code lies in loaded until the process ends, through a reference
    of its own that is never released; the host's own references come and go as before. */
void keepThisBinaryLoaded();
} // namespace ambrel::platform
