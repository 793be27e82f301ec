// MeterFrameSets, the needle meter's lit and unlit frame sets, each from the first folder that holds it, and which of them shows.
#pragma once

/*  The meter's entry point: the editor talks to this class alone. One tick, from the
    meter value to the pixels repainted:

    1. Audio thread: the processor stores the block's gain reduction in meterReductionDb,
       an atomic float.
    2. Message thread, the editor's 33 ms timer: PanelAnimation moves the needle (meterDb)
       towards that value with the meter's ballistics and names its frame, 0 to 200.
    3. update() hands the frame and the meter's size on screen to the active set's
       DiskFrameWindow, which tells its FrameLearner the frame wanted now.
    4. The learner's own thread (low priority) reads each frame file once, FrameFileReader
       checking it as untrusted input, and keeps it in LearntFrames as a FrameDelta: the
       runs of pixels in which it differs from the first frame read. Each frame is
       published with a release store, after its delta is written.
    5. Back on the message thread, a learnt frame is shown by ShownFrame: its full-size
       copy of the source trades the old frame's runs for the new one's, and ResampleGrid
       (ImageResampler) scales again only the part of the one meter-sized image that those
       runs reach, noting the rectangle whose pixels changed (FrameChange). A frame not
       learnt yet is read, decoded and scaled whole on the message thread instead.
    6. The editor reads cachedPixels() and lastChange(); PanelChanges compares them with
       the previous tick's and asks the window to repaint that rectangle alone (the whole
       meter when the image itself was replaced: another set, another size).
    7. The paint that follows, on the message thread, draw()s the frame image unscaled at
       the meter's place.

    MeterFrameFolders finds the sets' folders; MeterFrameBounds.h bounds what frame files
    and learnt frames may cost.
*/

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

    /** Keeps the active set at the given frame and the meter's size; the other is left as it is. */
    void update (bool bypassed, int frame, PanelScale);

    /** Which image the set holds for a frame now, as an identity only (null when none):
        painting draws exactly that image, so the meter looks the same while it stays. */
    const void* cachedPixels (bool bypassed, int frame) const;

    /** How a set's frame image last changed in place, with its area in editor pixels. */
    FrameChange lastChange (bool bypassed, PanelScale) const;

    /** Draws the active set's frame, if there is one. */
    void draw (juce::Graphics&, bool bypassed, int frame, PanelScale);

private:
    DiskFrameWindow& active (bool bypassed) { return bypassed ? vuOffFrames : vuOnFrames; }

    DiskFrameWindow vuOnFrames;
    DiskFrameWindow vuOffFrames;
};
} // namespace ambrel::ui
