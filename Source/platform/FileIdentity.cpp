// kindOf and identityOf: stat() where there is one (it follows links and never opens the
// file), JUCE's file calls on Windows.
#include "FileIdentity.h"

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace ambrel::platform
{
#if JUCE_WINDOWS
// Windows keeps no FIFOs or devices among a folder's files, so JUCE's calls, which know
// files and folders, tell every kind there is. Its identifier is the file's index on its
// volume, which hard links share.
FileKind kindOf (const juce::File& file)
{
    if (file.isDirectory())
        return FileKind::folder;

    return file.existsAsFile() ? FileKind::regularFile : FileKind::absent;
}

std::optional<FileIdentity> identityOf (const juce::File& file)
{
    if (! file.exists())
        return std::nullopt;

    return FileIdentity { 0, file.getFileIdentifier() };
}
#else
namespace
{
    std::optional<struct stat> statusOf (const juce::File& file)
    {
        struct stat info;

        if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return std::nullopt;

        return info;
    }
} // namespace

FileKind kindOf (const juce::File& file)
{
    const auto info = statusOf (file);

    if (! info.has_value())
        return FileKind::absent;

    if (S_ISREG (info->st_mode))
        return FileKind::regularFile;

    return S_ISDIR (info->st_mode) ? FileKind::folder : FileKind::special;
}

std::optional<FileIdentity> identityOf (const juce::File& file)
{
    const auto info = statusOf (file);

    if (! info.has_value())
        return std::nullopt;

    return FileIdentity { (juce::uint64) info->st_dev, (juce::uint64) info->st_ino };
}
#endif
} // namespace ambrel::platform
