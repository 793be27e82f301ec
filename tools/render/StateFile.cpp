// Reading a state file: opened without blocking, checked with fstat, read to the size it had.
#include "StateFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ambrel::render
{
namespace
{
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

    juce::String lastSystemError() { return juce::String (std::strerror (errno)); }

    /** Why a file of this kind and size is not read, or an empty string. */
    juce::String refusalFor (const struct stat& info)
    {
        if (S_ISDIR (info.st_mode))
            return "it is a folder";

        if (! S_ISREG (info.st_mode))
            return "it is not a regular file";

        if (info.st_size > maximumStateFileBytes)
            return "it holds more than the " + juce::String (maximumStateFileBytes) + " bytes a state file may";

        return {};
    }

    /** Reads exactly size bytes, or returns why it could not. */
    juce::String readAll (int descriptor, size_t size, juce::MemoryBlock& block)
    {
        block.setSize (size);
        size_t done = 0;

        while (done < size)
        {
            const auto n = ::read (descriptor, static_cast<char*> (block.getData()) + done, size - done);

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
} // namespace

juce::String readStateFile (const juce::File& file, juce::MemoryBlock& block)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    const Descriptor descriptor (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));

    if (descriptor.value < 0)
        return lastSystemError();

    struct stat info;

    if (::fstat (descriptor.value, &info) != 0)
        return lastSystemError();

    if (auto refusal = refusalFor (info); refusal.isNotEmpty())
        return refusal;

    return readAll (descriptor.value, (size_t) info.st_size, block);
}
} // namespace ambrel::render
