// Writing the renderer's outputs safely, and telling whether two paths name one file.
#pragma once

#include <juce_core/juce_core.h>
#include <platform/NewFile.h>

#include <vector>

namespace ambrel::render
{
/** True when both paths lead to the same file, however spelt: through symbolic links,
    hard links, "./" or "..". For a path that does not exist yet, its folder and name
    are compared. */
bool namesSameFile (const juce::File& a, const juce::File& b);

/** True when the path leads (through any links) to something that is neither a regular
    file nor a folder: a FIFO, a device or a socket. */
bool namesSpecialFile (const juce::File& file);

//==============================================================================
/**
    One output of the renderer, written to a hidden temporary file beside its target
    and moved into place only by commitTogether(), after everything has been written.

    Every write, the final flush to the disk and the close are checked: a full disk, a
    file-size limit or an I/O error is kept as the first error and fails every later
    write, so that a short file can never pass for a finished one. The temporary file is
    removed unless it was committed.
*/
class OutputFile : public juce::OutputStream
{
public:
    /** what names the file in messages, e.g. "output" or "plot". */
    OutputFile (const juce::File& target, const juce::String& what);
    ~OutputFile() override;

    /** Empty while all went well; otherwise one line that says what failed and why. */
    const juce::String& getError() const noexcept { return error; }
    bool ok() const noexcept { return error.isEmpty(); }

    /** Writes out what is buffered, makes it durable and closes the file. */
    bool finish();

    const juce::File& getTarget() const noexcept { return target; }

    //==============================================================================
    void flush() override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t numBytes) override;

private:
    friend juce::String commitTogether (const std::vector<OutputFile*>&);

    bool writeBuffer();
    void fail (const juce::String& reason);

    juce::File target;
    juce::String what;
    juce::TemporaryFile temporary;
    platform::NewFile file;
    juce::HeapBlock<char> buffer;
    size_t buffered = 0;
    juce::int64 position = 0;
    juce::String error;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (OutputFile)
};

/** Moves every finished file over its target, so that all of them appear or none does:
    when one move fails, the targets already moved are removed again. Returns an error
    line, or an empty string. */
juce::String commitTogether (const std::vector<OutputFile*>& files);

/** An OutputStream that passes everything on to another one that it does not own, for
    the audio writers, which delete the stream they are given. */
class ForwardingOutputStream : public juce::OutputStream
{
public:
    explicit ForwardingOutputStream (juce::OutputStream& destination)
        : target (destination)
    {
    }

    void flush() override { target.flush(); }
    bool setPosition (juce::int64 newPosition) override { return target.setPosition (newPosition); }
    juce::int64 getPosition() override { return target.getPosition(); }
    bool write (const void* data, size_t numBytes) override { return target.write (data, numBytes); }

private:
    juce::OutputStream& target;
};
} // namespace ambrel::render
