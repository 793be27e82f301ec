// MeterFrameSets: the folders of the two sets, and their updating and drawing at the meter's place.
#include "MeterFrameSets.h"

#include "MeterFrameFolders.h"

namespace ambrel::ui
{
MeterFrameSets::MeterFrameSets()
    : MeterFrameSets (MeterFrameFolders::searchedRoots())
{
}

MeterFrameSets::MeterFrameSets (const juce::Array<juce::File>& roots)
{
    // Each set is looked up on its own, so the lit frames may come from one root and the unlit
    // from another. When no root holds a set, it still gets its sub-folder of the first root.
    vuOnFrames.setFolder (MeterFrameFolders::folderOfSet (roots, panel::meterLitFolder), panel::meterFrames);
    vuOffFrames.setFolder (MeterFrameFolders::folderOfSet (roots, panel::meterUnlitFolder), panel::meterFrames);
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
    // active() is not const, so the choice is repeated here and must keep the same mapping.
    const auto& set = bypassed ? vuOffFrames : vuOnFrames;
    return set.getCachedFrame (frame).getPixelData();
}

FrameChange MeterFrameSets::lastChange (bool bypassed, PanelScale scale) const
{
    const auto& set = bypassed ? vuOffFrames : vuOnFrames;
    auto change = set.getLastChange();
    // The area is relative to the image's corner; with the meter at (70, 40), a change at (10, 5)
    // becomes (80, 45). Only this copy moves.
    change.area += meterArea (scale).getPosition();
    return change;
}

void MeterFrameSets::draw (juce::Graphics& g, bool bypassed, int frame, PanelScale scale)
{
    const auto area = meterArea (scale);
    // Same size as update() passes for this scale.
    const auto frameImage = active (bypassed).getFrame (frame, area.getWidth(), area.getHeight());

    // The frame already has the meter's size: no scaling at paint time.
    if (frameImage.isValid())
        g.drawImageAt (frameImage, area.getX(), area.getY());
}
} // namespace ambrel::ui
