// MeterFrameFolders: where the meter's frame sets are looked for, the user's own folder first, then the one installed beside the plug-in.
#pragma once

#include <juce_core/juce_core.h>

/**
    Each frame set (VUOn, VUOff) is read from the first folder that holds it:

    1. the user's own resource folder, where custom frames and install-frames put them;
    2. the folder installed with the plug-in, <prefix>/share/marrow-ambrel/meter, found from
       where the running binary lies under <prefix> (bin, lib/lv2, lib/vst3, as
       cmake/Install.cmake installs them). It follows the binary, so a package, a
       `cmake --install` to any prefix and an unpacked tarball all find their own frames,
       and a build folder or a bundle copied into ~/.lv2 finds none.

    A folder holds a set when the set's sub-folder has its first frame file ("0001.png").
    Only that is checked here (with stat, which never blocks); the frames of either folder
    are read by FrameFileReader under the same rules.
*/
namespace ambrel::ui::MeterFrameFolders
{
/** The user's application-data folder + "Preferences/Marrow Plugins/Resources/Ambrel". */
juce::File userRoot();

/** <prefix>/share/marrow-ambrel/meter for a binary installed under <prefix>, or an empty
    File when the binary lies in none of the places the install puts binaries. */
juce::File installedRoot (const juce::File& binary);

/** The plug-in library or program this code was loaded from. */
juce::File runningBinary();

/** The folders searched, in order: userRoot(), then installedRoot (runningBinary()) when
    the binary is installed. */
juce::Array<juce::File> searchedRoots();

/** The named set's folder in the first of the roots that holds it, or in the first root
    when none does (so that nothing is found, and nothing is drawn). */
juce::File folderOfSet (const juce::Array<juce::File>& roots, const juce::String& setName);
} // namespace ambrel::ui::MeterFrameFolders
