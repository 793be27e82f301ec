// MeterFrameSets: the folders of the two sets, and their updating and drawing at the meter's place.
#include "MeterFrameSets.h"

#include <sys/stat.h>

namespace ambrel::ui
{
MeterFrameSets::MeterFrameSets()
{
    const auto root = resourceRoot();
    vuOnFrames.setFolder (root.getChildFile (panel::meterLitFolder), panel::meterFrames);
    vuOffFrames.setFolder (root.getChildFile (panel::meterUnlitFolder), panel::meterFrames);
}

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
} // namespace

juce::File MeterFrameSets::resourceRoot()
{
    return applicationDataFolder().getChildFile ("Preferences/Marrow Plugins/Resources/Ambrel");
}

juce::Rectangle<int> MeterFrameSets::meterArea (PanelScale scale)
{
    return scale.rounded (panel::meterArea);
}

void MeterFrameSets::update (bool bypassed, int frame, PanelScale scale)
{
    const auto area = meterArea (scale);
    active (bypassed).updateWindow (frame, area.getWidth(), area.getHeight());
}

const void* MeterFrameSets::cachedPixels (bool bypassed, int frame) const
{
    const auto& set = bypassed ? vuOffFrames : vuOnFrames;
    return set.getCachedFrame (frame).getPixelData();
}

FrameChange MeterFrameSets::lastChange (bool bypassed, PanelScale scale) const
{
    const auto& set = bypassed ? vuOffFrames : vuOnFrames;
    auto change = set.getLastChange();
    change.area += meterArea (scale).getPosition();
    return change;
}

void MeterFrameSets::draw (juce::Graphics& g, bool bypassed, int frame, PanelScale scale)
{
    const auto area = meterArea (scale);
    const auto frameImage = active (bypassed).getFrame (frame, area.getWidth(), area.getHeight());

    // The frame already has the meter's size: no scaling at paint time.
    if (frameImage.isValid())
        g.drawImageAt (frameImage, area.getX(), area.getY());
}
} // namespace ambrel::ui
