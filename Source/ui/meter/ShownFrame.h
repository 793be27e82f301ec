// ShownFrame, the one meter frame on screen, moved from frame to frame by scaling again only the pixels that differ.
#pragma once

#include "FrameChange.h"
#include "FrameLearner.h"
#include "ImageResampler.h"

#include <optional>

namespace ambrel::ui
{
/**
    One image at the meter's size that shows one of a set's learnt frames.

    Showing another frame undoes the old frame's pixels in a full-size copy of the source,
    applies the new one's, and resamples only the part of the image those pixels reach; the
    image then holds exactly what scaling the new frame's file would give. A tick with the
    needle moving costs a fraction of a millisecond instead of a decode and a whole rescale,
    and tells the editor which small area of the meter to paint again.
*/
class ShownFrame
{
public:
    /** Forgets the image and the frames it was made from. */
    void reset();

    /** Makes the image show a frame that frames.isLearnt() at width x height (at least
        1 x 1). A new size gives a new image; otherwise the same image changes in place.
        Every call until the next reset() must pass the same frames. */
    const juce::Image& show (const LearntFrames& frames, int frameIndex, int width, int height);

    const FrameChange& getLastChange() const noexcept { return lastChange; }

private:
    class ChangedPixels;

    void moveSourceTo (const LearntFrames&, int frameIndex);
    void rescaleWhole (int width, int height);
    void rescaleWhereChanged (const FrameDelta& from, const FrameDelta& to);

    juce::Image source, image;
    int sourceFrame = -1;
    std::optional<ResampleGrid> grid;
    FrameChange lastChange;
};
} // namespace ambrel::ui
