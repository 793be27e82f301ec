// Reading a whole file that may be anything a path can name: a FIFO, a device, a folder, a giant.
#pragma once

#include <juce_core/juce_core.h>

namespace ambrel::platform
{
/** Reads the whole of a regular file of at most maximumBytes into contents, or returns why
    it was not read (one line, without the file's name); an empty string when it was.

    The file is opened without blocking and then checked through the open descriptor, so a
    FIFO with no writer, a device such as /dev/zero or a folder is refused at once, and the
    file checked is the file read. A file that shrinks while it is read is refused too. */
juce::String readRegularFile (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& contents);
} // namespace ambrel::platform
