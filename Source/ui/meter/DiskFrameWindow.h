// DiskFrameWindow, the editor's cache of meter frames read from numbered image files and scaled to one size.
#pragma once

#include "ShownFrame.h"

#include <vector>

namespace ambrel::ui
{
/**
    Meter frames read from numbered image files ("0001.png" for frame 0) in one folder,
    each scaled once to the size the meter is drawn at, and kept only for a window of
    frames around the one shown. The editor knows it as TallowAudioProcessorEditor::DiskFrameWindow.

    The window's centre frame is a ShownFrame: a FrameLearner decodes each file once, on its
    own thread, and moving the needle then rescales only the pixels that differ, in the same
    image. A frame not learnt yet, or that cannot join the set that way (its size differs
    from the others', or the set's learnt frames have reached their budget), is loaded
    and scaled on its own. A frame file with more pixels than the meter has at the largest
    window is refused (FrameFileReader::maximumPixels), so that loading never decodes more.
*/
class DiskFrameWindow
{
public:
    DiskFrameWindow() { cache.reserve (4); }
    ~DiskFrameWindow();

    /** Points the window at a folder of numberOfFrames frames and forgets what it held. */
    void setFolder (const juce::File& newFolder, int numberOfFrames);

    /** Reads one frame file and returns it filling width x height (centred, cropped
        on the longer side), or a null image if the file is missing or unreadable. */
    juce::Image loadScaled (int frameIndex, int width, int height) const;

    /** Loads the frames around centreFrame at the given size and evicts all others. */
    void updateWindow (int centreFrame, int width, int height);

    /** The cached frame, or a newly loaded one (kept when valid). */
    juce::Image getFrame (int frameIndex, int width, int height);

    //==============================================================================
    /** The file that holds a frame, in whatever folder. */
    static juce::File frameFile (const juce::File& folder, int frameIndex);

    /** The cached image of a frame, or a null image; never loads. */
    juce::Image getCachedFrame (int frameIndex) const;

    /** How the centre frame's image last changed in place. */
    const FrameChange& getLastChange() const noexcept { return shownFrame.getLastChange(); }

private:
    juce::Image loadCentre (int frameIndex, int width, int height);
    const juce::Image* find (int frameIndex) const;
    void keep (int frameIndex, const juce::Image&);

    juce::File folder;
    int numFrames = 0;
    // Only the centre frame is kept: it is the ShownFrame's image, which changes in place
    // as the centre moves, so no other frame could share it.
    static constexpr int radius = 0;
    // The size the cached frames were scaled to, or -1 x -1 before the first update.
    int cachedWidth = -1;
    int cachedHeight = -1;
    // The centre frame, and any other that painting fetched since the last update.
    struct CachedFrame
    {
        int index;
        juce::Image image;
    };

    std::vector<CachedFrame> cache;
    std::unique_ptr<LearntFrames> learntFrames;
    std::unique_ptr<FrameLearner> learner; // writes learntFrames, so it goes first
    ShownFrame shownFrame;

    JUCE_DECLARE_NON_COPYABLE (DiskFrameWindow)
};
} // namespace ambrel::ui
