// Writing the renderer's outputs safely: a temporary file renamed into place, never over an input.
#include "OutputFile.h"
#include "RenderOptions.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ambrel::render
{
namespace
{
    constexpr size_t bufferSize = 1 << 16;

    juce::String quoted (const juce::File& file) { return "'" + printable (file.getFullPathName()) + "'"; }

    juce::String lastSystemError() { return juce::String (std::strerror (errno)); }

    bool statOf (const juce::File& file, struct stat& info)
    {
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0;
    }

    bool sameInode (const struct stat& a, const struct stat& b) noexcept
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }
} // namespace

bool namesSameFile (const juce::File& a, const juce::File& b)
{
    struct stat infoA, infoB;
    const auto aExists = statOf (a, infoA);
    const auto bExists = statOf (b, infoB);

    if (aExists && bExists)
        return sameInode (infoA, infoB);

    if (aExists != bExists)
        return false;

    // Neither exists yet: the same name in the same folder, whichever way it is reached.
    return a.getFileName() == b.getFileName()
           && statOf (a.getParentDirectory(), infoA)
           && statOf (b.getParentDirectory(), infoB)
           && sameInode (infoA, infoB);
}

bool namesSpecialFile (const juce::File& file)
{
    struct stat info;
    return statOf (file, info) && ! S_ISREG (info.st_mode) && ! S_ISDIR (info.st_mode);
}

//==============================================================================
OutputFile::OutputFile (const juce::File& targetFile, const juce::String& description)
    : target (targetFile)
    , what (description)
    , temporary (targetFile, juce::TemporaryFile::useHiddenFile)
    , buffer (bufferSize)
{
    descriptor = ::open (temporary.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

    if (descriptor < 0)
        fail (lastSystemError());
}

OutputFile::~OutputFile()
{
    // Unless it was committed (renamed away), the temporary file goes with `temporary`.
    if (descriptor >= 0)
        ::close (descriptor);
}

void OutputFile::fail (const juce::String& reason)
{
    if (error.isEmpty())
        error = "cannot write " + what + " " + quoted (target) + ": " + reason;
}

bool OutputFile::writeBuffer()
{
    auto* data = buffer.get();
    auto remaining = buffered;
    buffered = 0;

    while (remaining > 0 && ok())
    {
        const auto written = ::write (descriptor, data, remaining);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
        {
            fail (written < 0 ? lastSystemError() : juce::String ("nothing more could be written"));
            break;
        }

        data += written;
        remaining -= (size_t) written;
    }

    return ok();
}

bool OutputFile::write (const void* data, size_t numBytes)
{
    if (! ok())
        return false;

    const auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        if (buffered == bufferSize && ! writeBuffer())
            return false;

        const auto n = juce::jmin (numBytes, bufferSize - buffered);
        std::memcpy (buffer.get() + buffered, bytes, n);
        buffered += n;
        bytes += n;
        numBytes -= n;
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
    if (! ok() || ! writeBuffer())
        return false;

    if (::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
    {
        fail (lastSystemError());
        return false;
    }

    position = newPosition;
    return true;
}

bool OutputFile::finish()
{
    if (descriptor < 0)
        return ok();

    writeBuffer();

    // Some file systems report a full disk only when the data is written back.
    if (ok() && ::fsync (descriptor) != 0)
        fail (lastSystemError());

    if (::close (descriptor) != 0)
        fail (lastSystemError());

    descriptor = -1;
    return ok();
}

//==============================================================================
juce::String commitTogether (const std::vector<OutputFile*>& files)
{
    for (auto* file : files)
        if (! file->ok() || file->descriptor >= 0)
            return file->ok() ? "internal error: " + file->what + " was not finished" : file->getError();

    for (size_t i = 0; i < files.size(); ++i)
    {
        auto& file = *files[i];

        if (::rename (file.temporary.getFile().getFullPathName().toRawUTF8(), file.target.getFullPathName().toRawUTF8()) != 0)
        {
            const auto reason = lastSystemError();

            for (size_t k = 0; k < i; ++k)
                files[k]->target.deleteFile();

            return "cannot write " + file.what + " " + quoted (file.target) + ": " + reason + "; no output was kept";
        }

        file.committed = true;
    }

    return {};
}
} // namespace ambrel::render
