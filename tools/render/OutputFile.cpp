// Writing the renderer's outputs safely: a temporary file renamed into place, never over an input.
#include "OutputFile.h"
#include "RenderOptions.h"

#include <platform/FileIdentity.h>

#include <cstring>

namespace ambrel::render
{
namespace
{
    // Gathers 65,536 bytes before anything goes to the file, so many small writes cost few system
    // calls.
    constexpr size_t bufferSize = 1 << 16;

    juce::String quoted (const juce::File& file) { return "'" + printable (file.getFullPathName()) + "'"; }
} // namespace

bool namesSameFile (const juce::File& a, const juce::File& b)
{
    // An identity stands for the file itself, so two spellings of one path compare equal where
    // their names would not.
    const auto identityA = platform::identityOf (a);
    const auto identityB = platform::identityOf (b);

    if (identityA.has_value() && identityB.has_value())
        return *identityA == *identityB;

    // An existing file cannot be the same as one that does not exist. Past this point neither path
    // has an identity.
    if (identityA.has_value() != identityB.has_value())
        return false;

    // Neither exists yet: the same name in the same folder, whichever way it is reached.
    if (a.getFileName() != b.getFileName())
        return false;

    const auto folderA = platform::identityOf (a.getParentDirectory());
    const auto folderB = platform::identityOf (b.getParentDirectory());
    return folderA.has_value() && folderB.has_value() && *folderA == *folderB;
}

bool namesSpecialFile (const juce::File& file)
{
    return platform::kindOf (file) == platform::FileKind::special;
}

//==============================================================================
OutputFile::OutputFile (const juce::File& targetFile, const juce::String& description)
    : target (targetFile)
    , what (description)
    , temporary (targetFile, juce::TemporaryFile::useHiddenFile)
    , file (temporary.getFile())
    , buffer (bufferSize)
{
    // A constructor cannot return a failure, so a failed open is kept as the first error, and
    // write() then refuses all data.
    if (file.openError().isNotEmpty())
        fail (file.openError());
}

// Unless it was committed (renamed away), the temporary file goes with `temporary`, after
// `file` has closed it.
OutputFile::~OutputFile() = default;

// Keeps the first reason only, since later failures usually follow from it.
void OutputFile::fail (const juce::String& reason)
{
    if (error.isEmpty())
        error = "cannot write " + what + " " + quoted (target) + ": " + reason;
}

bool OutputFile::writeBuffer()
{
    // The count is cleared before writing, so bytes that failed are dropped and never written
    // twice by a later call.
    const auto pending = buffered;
    buffered = 0;

    if (pending > 0 && ok())
        if (const auto reason = file.write (buffer.get(), pending); reason.isNotEmpty())
            fail (reason);

    return ok();
}

bool OutputFile::write (const void* data, size_t numBytes)
{
    if (! ok())
        return false;

    const auto* bytes = static_cast<const char*> (data);

    // Splits the data at the buffer's end. With an empty buffer, 100,000 bytes go in as 65,536,
    // which are then written out, and 34,464, which stay buffered.
    while (numBytes > 0)
    {
        if (buffered == bufferSize && ! writeBuffer())
            return false;

        const auto n = juce::jmin (numBytes, bufferSize - buffered);
        std::memcpy (buffer.get() + buffered, bytes, n);
        buffered += n;
        bytes += n;
        numBytes -= n;
        // Counts buffered bytes too, so getPosition() can be ahead of what the file holds.
        position += (juce::int64) n;
    }

    return true;
}

void OutputFile::flush()
{
    if (ok())
        writeBuffer();
}

bool OutputFile::setPosition (juce::int64 newPosition)
{
    // The buffered bytes belong at the old position, so they must reach the file before the seek.
    if (! ok() || ! writeBuffer())
        return false;

    if (const auto reason = file.seek (newPosition); reason.isNotEmpty())
    {
        fail (reason);
        return false;
    }

    position = newPosition;
    return true;
}

bool OutputFile::finish()
{
    // A repeated call, or one after a failed open, has nothing left to close and just reports the
    // state.
    if (! file.isOpen())
        return ok();

    // The result is not tested here because the file must be closed below even after an error.
    writeBuffer();

    // Some file systems report a full disk only when the data is written back.
    if (ok())
        if (const auto reason = file.flushToDisk(); reason.isNotEmpty())
            fail (reason);

    if (const auto reason = file.close(); reason.isNotEmpty())
        fail (reason);

    return ok();
}

//==============================================================================
juce::String commitTogether (const std::vector<OutputFile*>& files)
{
    // Checks the whole set before the first move, so one failed or unfinished file leaves every
    // target untouched.
    for (auto* file : files)
        if (! file->ok() || file->file.isOpen())
            return file->ok() ? "internal error: " + file->what + " was not finished" : file->getError();

    for (size_t i = 0; i < files.size(); ++i)
    {
        auto& file = *files[i];

        if (const auto reason = platform::moveOver (file.temporary.getFile(), file.target); reason.isNotEmpty())
        {
            // If the third of three moves fails, targets 0 and 1 are deleted. File i itself never
            // reached its target.
            for (size_t k = 0; k < i; ++k)
                files[k]->target.deleteFile();

            return "cannot write " + file.what + " " + quoted (file.target) + ": " + reason + "; no output was kept";
        }

        file.committed = true;
    }

    return {};
}
} // namespace ambrel::render
