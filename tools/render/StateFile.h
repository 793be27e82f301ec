// Reading the state file given to --state: a regular file of a state block's size, opened so that nothing can make it wait.
#pragma once

#include <juce_core/juce_core.h>

namespace ambrel::render
{
/** The most a state file may hold. The plug-in writes a few hundred bytes; this leaves room
    for any block it could write, while a file that can only be a mistake (a recording, a
    disk image) is refused before it is read. */
constexpr juce::int64 maximumStateFileBytes = 1024 * 1024;

/** Reads the whole of a state file into block, or returns why it cannot (one line, without
    the file's name); an empty string when it was read.

    Only a regular file of at most maximumStateFileBytes is read. The file is opened without
    blocking and then checked through the open descriptor, so a FIFO with no writer, a
    device such as /dev/zero or a folder is refused at once, and the file checked is the
    file read. */
juce::String readStateFile (const juce::File& file, juce::MemoryBlock& block);
} // namespace ambrel::render
