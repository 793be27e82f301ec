// MeterFrameFolders: the user's folder, the installed folder found from the running binary, and which of them holds a set.
#include "MeterFrameFolders.h"

#include "DiskFrameWindow.h"

#include "../../platform/FileIdentity.h"
#include "../../platform/LoadedBinary.h"

namespace ambrel::ui::MeterFrameFolders
{
namespace
{
    // JUCE finds the application-data folder on Linux by reading ~/.config/user-dirs.dirs,
    // which it opens blocking: a FIFO (or a device) there would hang the editor for ever.
    // Asking its kind never blocks, so JUCE is left to read only a regular file; for anything
    // else this gives what JUCE gives when there is no such file, ~/.config.
    juce::File applicationDataFolder()
    {
#if JUCE_LINUX || JUCE_BSD
        const auto config = juce::File ("~/.config");
        const auto kind = platform::kindOf (config.getChildFile ("user-dirs.dirs"));

        if (kind != platform::FileKind::absent && kind != platform::FileKind::regularFile)
            return config;
#endif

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
    return platform::thisBinary();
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
