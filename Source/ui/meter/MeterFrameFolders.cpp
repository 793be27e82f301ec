// MeterFrameFolders: the user's folder, the installed folder found from the running binary, and which of them holds a set.
#include "MeterFrameFolders.h"

#include "DiskFrameWindow.h"

#include <sys/stat.h>

#if JUCE_LINUX
#include <dlfcn.h>
#include <link.h>
#endif

namespace ambrel::ui::MeterFrameFolders
{
namespace
{
    // JUCE finds the application-data folder by reading ~/.config/user-dirs.dirs, which it
    // opens blocking: a FIFO (or a device) there would hang the editor for ever. stat()
    // never blocks, so JUCE is left to read only a regular file; for anything else this
    // gives what JUCE gives when there is no such file, ~/.config.
    juce::File applicationDataFolder()
    {
        const auto config = juce::File ("~/.config");
        const auto userDirs = config.getChildFile ("user-dirs.dirs");
        struct stat info;

        if (::stat (userDirs.getFullPathName().toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode))
            return config;

        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    }

    // The folders that cmake/Install.cmake installs the binaries into, under the prefix:
    // the Standalone, the LV2 bundle's library and the VST3 bundle's architecture folder.
    constexpr const char* installedBinaryFolders[] { "bin", "lib/lv2/*.lv2", "lib/vst3/*.vst3/Contents/*" };

    constexpr const char* installedFramesFolder = "share/marrow-ambrel/meter";

    /** The prefix under which `folder` is the installed folder `pattern`, or an empty File. */
    juce::File prefixAbove (juce::File folder, const juce::String& pattern)
    {
        const auto parts = juce::StringArray::fromTokens (pattern, "/", "");

        for (int i = parts.size(); --i >= 0;)
        {
            const auto name = folder.getFileName();

            if (name.isEmpty() || ! name.matchesWildcard (parts[i], false))
                return {};

            folder = folder.getParentDirectory();
        }

        return folder;
    }

    bool holdsSet (const juce::File& root, const juce::String& setName)
    {
        const auto folder = root.getChildFile (setName);
        return folder.isDirectory() && DiskFrameWindow::frameFile (folder, 0).existsAsFile();
    }
} // namespace

juce::File userRoot()
{
    return applicationDataFolder().getChildFile ("Preferences/Marrow Plugins/Resources/Ambrel");
}

juce::File installedRoot (const juce::File& binary)
{
    if (binary == juce::File())
        return {};

    for (const auto* pattern : installedBinaryFolders)
        if (const auto prefix = prefixAbove (binary.getParentDirectory(), pattern); prefix != juce::File())
            return prefix.getChildFile (installedFramesFolder);

    return {};
}

juce::File runningBinary()
{
#if JUCE_LINUX
    // The library this function was loaded from, by the path its host opened it with.
    // The main program has no path in its link map (glibc would give argv[0], which may
    // be a bare command name), so for the Standalone the kernel's link names it.
    Dl_info info {};
    link_map* map = nullptr;

    if (::dladdr1 (reinterpret_cast<void*> (&runningBinary), &info, reinterpret_cast<void**> (&map), RTLD_DL_LINKMAP) != 0
        && map != nullptr && map->l_name != nullptr && map->l_name[0] != 0)
        return juce::File::getCurrentWorkingDirectory().getChildFile (juce::CharPointer_UTF8 (map->l_name));

    return juce::File::getSpecialLocation (juce::File::hostApplicationPath);
#else
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
#endif
}

juce::Array<juce::File> searchedRoots()
{
    juce::Array<juce::File> roots { userRoot() };

    if (const auto installed = installedRoot (runningBinary()); installed != juce::File())
        roots.add (installed);

    return roots;
}

juce::File folderOfSet (const juce::Array<juce::File>& roots, const juce::String& setName)
{
    for (const auto& root : roots)
        if (root != juce::File() && holdsSet (root, setName))
            return root.getChildFile (setName);

    return roots.isEmpty() ? juce::File() : roots.getFirst().getChildFile (setName);
}
} // namespace ambrel::ui::MeterFrameFolders
