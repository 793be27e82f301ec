// NewFile: the POSIX calls where there are any (an exclusive open, write, lseek, fsync,
// close, rename), JUCE's file stream on Windows.
#include "NewFile.h"

#if ! JUCE_WINDOWS
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ambrel::platform
{
namespace
{
    // Stands in where a write fails but neither the stream nor errno holds a reason, so that a
    // failure never comes back as an empty string, which means success.
    const juce::String nothingWritten ("nothing more could be written");
}

#if JUCE_WINDOWS
// JUCE's stream makes and writes the file, and its flush asks Windows to write it to the disk.
struct NewFile::Handle
{
    juce::FileOutputStream stream;

    explicit Handle (const juce::File& path)
        : stream (path)
    {
    }

    juce::String status() const { return stream.getStatus().wasOk() ? juce::String() : stream.getStatus().getErrorMessage(); }
};

NewFile::NewFile (const juce::File& path)
{
    // JUCE's stream opens a file that is already there and goes on at its end, so the path has to
    // be checked before the stream is made.
    if (path.exists())
    {
        error = "File exists";
        return;
    }

    handle = std::make_unique<Handle> (path);

    if (! handle->stream.openedOk())
    {
        // The message is taken first, because resetting the handle destroys the stream that holds
        // it.
        error = handle->status();
        handle.reset();
    }
}

NewFile::~NewFile() = default;

bool NewFile::isOpen() const noexcept { return handle != nullptr; }

juce::String NewFile::write (const void* data, size_t numBytes)
{
    if (handle->stream.write (data, numBytes))
        return {};

    const auto reason = handle->status();
    return reason.isNotEmpty() ? reason : nothingWritten;
}

juce::String NewFile::seek (juce::int64 position)
{
    if (handle->stream.setPosition (position))
        return {};

    const auto reason = handle->status();
    return reason.isNotEmpty() ? reason : juce::String ("the position cannot be set");
}

juce::String NewFile::flushToDisk()
{
    handle->stream.flush();
    return handle->status();
}

juce::String NewFile::close()
{
    handle.reset();
    return {};
}

juce::String moveOver (const juce::File& source, const juce::File& target)
{
    return source.moveFileTo (target) ? juce::String() : juce::String ("the file cannot be moved into place");
}
#else
namespace
{
    // Has to be called straight after the call that failed, as a later library call may change
    // errno.
    juce::String lastSystemError() { return juce::String (std::strerror (errno)); }
} // namespace

struct NewFile::Handle
{
    int descriptor;
};

NewFile::NewFile (const juce::File& path)
{
    // O_EXCL with O_CREAT makes the check and the creation one step: a file or link already at the
    // path fails with EEXIST. The process's umask narrows the mode 0666.
    const auto descriptor = ::open (path.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

    if (descriptor < 0)
        error = lastSystemError();
    else
        handle = std::make_unique<Handle> (Handle { descriptor });
}

// The result of this close is dropped, so a caller that must know whether closing worked calls
// close() first.
NewFile::~NewFile()
{
    if (handle != nullptr)
        ::close (handle->descriptor);
}

bool NewFile::isOpen() const noexcept { return handle != nullptr; }

// One call may take only part of the data, so the loop goes on from where it stopped: of 10000
// bytes with 4096 taken, the next call offers the remaining 5904. Needs an open file.
juce::String NewFile::write (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        const auto written = ::write (handle->descriptor, bytes, numBytes);

        if (written < 0 && errno == EINTR)
            continue;

        // A return of 0 sets no errno, and trying again could loop for ever.
        if (written <= 0)
            return written < 0 ? lastSystemError() : nothingWritten;

        bytes += written;
        numBytes -= (size_t) written;
    }

    return {};
}

juce::String NewFile::seek (juce::int64 position)
{
    return ::lseek (handle->descriptor, (off_t) position, SEEK_SET) < 0 ? lastSystemError() : juce::String();
}

juce::String NewFile::flushToDisk()
{
    return ::fsync (handle->descriptor) != 0 ? lastSystemError() : juce::String();
}

juce::String NewFile::close()
{
    const auto closed = ::close (handle->descriptor) == 0;
    // The reason is read before the handle is freed. The handle goes even after a failure, so that
    // the destructor cannot close the same descriptor number again.
    const auto reason = closed ? juce::String() : lastSystemError();
    handle.reset();
    return reason;
}

juce::String moveOver (const juce::File& source, const juce::File& target)
{
    // rename replaces an existing target in one step, but fails when the two paths lie on
    // different file systems.
    return ::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0 ? lastSystemError() : juce::String();
}
#endif
} // namespace ambrel::platform
