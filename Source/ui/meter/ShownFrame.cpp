// ShownFrame: moving the scaled image from one learnt frame to another, and reporting what changed.
#include "ShownFrame.h"

namespace ambrel::ui
{
/** The smallest rectangle around the pixels a resampling changed. One rectangle, not a
    band per stretch of the needle: each rectangle a window repaints is a paint and a
    transfer to the display of its own, which on X costs more than the pixels it spares. */
class ShownFrame::ChangedPixels : public ResampleGrid::ChangeListener
{
public:
    void pixelsChanged (int row, int firstColumn, int lastColumn) override
    {
        area = area.getUnion ({ firstColumn, row, lastColumn - firstColumn + 1, 1 });
    }

    juce::Rectangle<int> area;
};

//==============================================================================
void ShownFrame::reset()
{
    source = image = {};
    sourceFrame = -1;
    grid.reset();
    lastChange.area = {};
}

const juce::Image& ShownFrame::show (const LearntFrames& frames, int frameIndex, int width, int height)
{
    jassert (frames.isLearnt (frameIndex));
    width = juce::jmax (1, width);
    height = juce::jmax (1, height);

    if (! source.isValid())
    {
        // The working source starts out as the reference, which no delta changes.
        source = frames.getReference().createCopy();
        sourceFrame = -1;
    }

    if (! image.isValid() || image.getWidth() != width || image.getHeight() != height)
    {
        moveSourceTo (frames, frameIndex);
        rescaleWhole (width, height);
    }
    else if (frameIndex != sourceFrame)
    {
        const auto& from = frames.getDelta (sourceFrame);
        moveSourceTo (frames, frameIndex);
        rescaleWhereChanged (from, frames.getDelta (frameIndex));
    }

    return image;
}

void ShownFrame::moveSourceTo (const LearntFrames& frames, int frameIndex)
{
    if (frameIndex == sourceFrame)
        return;

    const juce::Image::BitmapData referencePixels (frames.getReference(), juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData sourcePixels (source, juce::Image::BitmapData::readWrite);

    if (sourceFrame >= 0)
        frames.getDelta (sourceFrame).restore (referencePixels, sourcePixels);

    frames.getDelta (frameIndex).applyTo (sourcePixels);
    sourceFrame = frameIndex;
}

void ShownFrame::rescaleWhole (int width, int height)
{
    grid.emplace (ResampleGrid::fillAndCrop (source.getWidth(), source.getHeight(), width, height));
    image = juce::Image (juce::Image::ARGB, width, height, false);

    const juce::Image::BitmapData sourcePixels (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData imagePixels (image, juce::Image::BitmapData::writeOnly);
    grid->resample (sourcePixels, imagePixels, image.getBounds());

    ++lastChange.revision;
    lastChange.area = image.getBounds();
}

/*  The image changes only where it reads a source pixel that either frame has of its own,
    and only the pixels there whose value differs are reported. */
void ShownFrame::rescaleWhereChanged (const FrameDelta& from, const FrameDelta& to)
{
    const juce::Image::BitmapData sourcePixels (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData imagePixels (image, juce::Image::BitmapData::readWrite);
    ChangedPixels changes;

    for (const auto* delta : { &from, &to })
        for (const auto& area : delta->getAreas())
            grid->resample (sourcePixels, imagePixels, grid->resultAreaReading (area), changes);

    ++lastChange.revision;
    lastChange.area = changes.area;
}
} // namespace ambrel::ui
