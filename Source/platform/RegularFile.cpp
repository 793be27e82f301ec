// readRegularFile: POSIX calls where there are any (opened without blocking, checked with fstat,
// read to the size it had), JUCE's file calls on Windows.
#include "RegularFile.h"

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
    juce::String tooLarge (juce::int64 maximumBytes) { return "it holds more than " + juce::String (maximumBytes) + " bytes"; }

#if JUCE_WINDOWS
    juce::String read (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& contents)
    {
        if (file.isDirectory())
            return "it is a folder";

        if (! file.existsAsFile())
            return "it does not exist";

        if (file.getSize() > maximumBytes)
            return tooLarge (maximumBytes);

        if (! file.loadFileAsData (contents))
            return "it cannot be read";

        return (juce::int64) contents.getSize() <= maximumBytes ? juce::String() : tooLarge (maximumBytes);
    }
#else
    juce::String lastSystemError()
    {
        return juce::String (std::strerror (errno));
    }

    /** Closes the descriptor it holds when it goes. */
    struct Descriptor
    {
        explicit Descriptor (int fd) noexcept
            : value (fd)
        {
        }

        ~Descriptor()
        {
            if (value >= 0)
                ::close (value);
        }

        const int value;
        JUCE_DECLARE_NON_COPYABLE (Descriptor)
    };

    /** Why a file of this kind and size is not read, or an empty string. */
    juce::String refusalFor (const struct stat& info, juce::int64 maximumBytes)
    {
        if (S_ISDIR (info.st_mode))
            return "it is a folder";

        if (! S_ISREG (info.st_mode))
            return "it is not a regular file";

        if (info.st_size > maximumBytes)
            return tooLarge (maximumBytes);

        return {};
    }

    /** Reads exactly size bytes, or returns why it could not. */
    juce::String readAll (int descriptor, size_t size, juce::MemoryBlock& contents)
    {
        contents.setSize (size);
        size_t done = 0;

        while (done < size)
        {
            const auto n = ::read (descriptor, static_cast<char*> (contents.getData()) + done, size - done);

            if (n < 0 && errno == EINTR)
                continue;

            if (n < 0)
                return lastSystemError();

            if (n == 0)
                return "it was cut short while it was read";

            done += (size_t) n;
        }

        return {};
    }

    juce::String read (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& contents)
    {
        // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
        const Descriptor descriptor (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));

        if (descriptor.value < 0)
            return lastSystemError();

        struct stat info;

        if (::fstat (descriptor.value, &info) != 0)
            return lastSystemError();

        if (auto refusal = refusalFor (info, maximumBytes); refusal.isNotEmpty())
            return refusal;

        return readAll (descriptor.value, (size_t) info.st_size, contents);
    }
#endif
} // namespace

juce::String readRegularFile (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& contents)
{
    auto refusal = read (file, maximumBytes, contents);

    if (refusal.isNotEmpty())
        contents.reset();

    return refusal;
}
} // namespace ambrel::platform
