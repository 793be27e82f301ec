// FrameDelta, a meter frame kept as the pixels in which it differs from a reference frame.
#pragma once

#include "ShouldStop.h"

#include <juce_graphics/juce_graphics.h>

#include <limits>
#include <vector>

namespace ambrel::ui
{
/**
    The frames of a needle meter differ from one another only where the needle is: a few
    thousand pixels of a frame of 400,000. A frame is kept as runs of those pixels against
    a reference frame of the same size, in a few kilobytes instead of a decoded image or a
    file to decode again.
*/
class FrameDelta
{
public:
    FrameDelta() = default;

    /** The runs of frame's pixels that differ from reference's; both ARGB, of one size.
        shouldStop is asked between rows; once it says so the rows left are skipped and the
        delta is incomplete, for the caller to throw away. So is a delta that has grown past
        byteLimit (getBytes() then says so): the rows after that are not compared, so a
        frame that differs everywhere costs at most the limit and a row, not a whole frame. */
    static FrameDelta between (const juce::Image::BitmapData& reference, const juce::Image::BitmapData& frame, const ShouldStop& shouldStop = {}, size_t byteLimit = std::numeric_limits<size_t>::max());

    /** Writes the frame's own pixels over an image that shows the reference (or another
        frame whose pixels were restored first). */
    void applyTo (const juce::Image::BitmapData& target) const;

    /** Writes the reference's pixels back where this frame's own were applied. */
    void restore (const juce::Image::BitmapData& reference, const juce::Image::BitmapData& target) const;

    /** A few rectangles that together cover every pixel of the frame's own. */
    const std::vector<juce::Rectangle<int>>& getAreas() const noexcept { return areas; }

    /** The memory the delta holds, its vectors' whole storage. */
    size_t getBytes() const noexcept;

private:
    struct Run
    {
        int x, y, length;
    };

    void addRun (const juce::Image::BitmapData& frame, int y, int firstX, int endX);
    void coverRunsWithAreas();

    template <typename RunCopier>
    void forEachRun (RunCopier&& copy) const;

    std::vector<Run> runs;
    std::vector<juce::uint32> pixels;
    std::vector<juce::Rectangle<int>> areas;
};
} // namespace ambrel::ui
