// MeterFrameSets, the needle meter's lit and unlit frame sets, each from the first folder that holds it, and which of them shows.
#pragma once

#include "../PanelScale.h"
#include "DiskFrameWindow.h"

namespace ambrel::ui
{
/**
    The lit set shows while the plug-in is active, the unlit one while it is bypassed. The
    timer keeps the active set's current frame loaded at the meter's size on screen;
    painting draws that frame unscaled at the meter's place. Without the frame files the
    meter is simply not drawn.
*/
class MeterFrameSets
{
public:
    /** Points each set at its folder in the first of MeterFrameFolders::searchedRoots()
        that holds it: the user's own, then the one installed with the plug-in. */
    MeterFrameSets();

    /** The same, searching the given folders in their order. */
    explicit MeterFrameSets (const juce::Array<juce::File>& roots);

    /** The meter's rectangle in the editor, to the nearest pixel. */
    static juce::Rectangle<int> meterArea (PanelScale);

    DiskFrameWindow& active (bool bypassed) { return bypassed ? vuOffFrames : vuOnFrames; }

    /** Keeps the active set at the given frame and the meter's size; the other is left as it is. */
    void update (bool bypassed, int frame, PanelScale);

    /** Which image the set holds for a frame now, as an identity only (null when none):
        painting draws exactly that image, so the meter looks the same while it stays. */
    const void* cachedPixels (bool bypassed, int frame) const;

    /** How a set's frame image last changed in place, with its area in editor pixels. */
    FrameChange lastChange (bool bypassed, PanelScale) const;

    /** Draws the active set's frame, if there is one. */
    void draw (juce::Graphics&, bool bypassed, int frame, PanelScale);

    DiskFrameWindow vuOnFrames;
    DiskFrameWindow vuOffFrames;
};
} // namespace ambrel::ui
