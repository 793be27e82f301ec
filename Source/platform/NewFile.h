// A file made for writing, each of whose writes, its flush to the disk and its close are checked.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace ambrel::platform
{
/**
    A new file, made for writing when this is constructed (a file already at the path is
    refused, not overwritten). Every call returns an empty string when it succeeded, and
    otherwise why not: the system's own words ("No space left on device", "File too
    large"), or "nothing more could be written" when the system took no bytes and gave no
    reason.
*/
class NewFile
{
public:
    explicit NewFile (const juce::File& path);
    ~NewFile();

    /** Why the file could not be made, or an empty string. */
    const juce::String& openError() const noexcept { return error; }

    bool isOpen() const noexcept;

    /** Writes all of the bytes, or as many as the system takes before it fails. */
    juce::String write (const void* data, size_t numBytes);

    /** Moves to an absolute position, where the next write goes. */
    juce::String seek (juce::int64 position);

    /** Makes everything written durable on the disk: some file systems report a full disk
        only then. */
    juce::String flushToDisk();

    /** Closes the file, which is closed afterwards whatever was reported. */
    juce::String close();

private:
    struct Handle;
    std::unique_ptr<Handle> handle;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (NewFile)
};

/** Moves a file over another, which is replaced in one step where the system can. */
juce::String moveOver (const juce::File& source, const juce::File& target);
} // namespace ambrel::platform
