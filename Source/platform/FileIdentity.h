// What a path names, asked of the file system without opening it, and which file it is.
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace ambrel::platform
{
/** What a path leads to, through any links. */
enum class FileKind
{
    absent,
    regularFile,
    folder,
    special // a FIFO, a device or a socket
};

/** The kind of what the path leads to, found without opening it, so without blocking: a
    FIFO with no writer is reported as special, not waited on. */
FileKind kindOf (const juce::File& file);

/** Which file a path leads to: the same for two paths exactly when they name one file,
    however spelt (through links, hard links, "./" or ".."). */
struct FileIdentity
{
    juce::uint64 volume = 0, file = 0;

    bool operator== (const FileIdentity& other) const noexcept { return volume == other.volume && file == other.file; }
};

/** The identity of what the path leads to, or nothing when it leads nowhere. */
std::optional<FileIdentity> identityOf (const juce::File& file);
} // namespace ambrel::platform
