// ShownFrame: moving the scaled image from one learnt frame to another, and reporting what changed.
#include "ShownFrame.h"

#include <limits>

namespace ambrel::ui
{
/** Collects, per row of the image, the span of pixels a resampling changed, and turns them
    into a few bands across the rows that changed. */
class ShownFrame::ChangedRows : public ResampleGrid::ChangeListener
{
public:
    ChangedRows (std::vector<int>& firstStorage, std::vector<int>& lastStorage)
        : first (firstStorage)
        , last (lastStorage)
    {
    }

    void pixelsChanged (int row, int firstColumn, int lastColumn) override
    {
        const auto r = (size_t) row;

        if (last[r] < 0)
        {
            first[r] = firstColumn;
            last[r] = lastColumn;
        }
        else
        {
            first[r] = juce::jmin (first[r], firstColumn);
            last[r] = juce::jmax (last[r], lastColumn);
        }

        topRow = juce::jmin (topRow, row);
        bottomRow = juce::jmax (bottomRow, row);
    }

    /** Splits the changed rows into equal bands, each as wide as its own changes, and
        leaves the storage cleared for the next change. */
    void writeBandsTo (FrameChange& change)
    {
        change.numAreas = 0;

        if (bottomRow < topRow)
            return;

        const auto numRows = bottomRow - topRow + 1;
        const auto numBands = juce::jmin (FrameChange::maxAreas, numRows);

        for (int band = 0; band < numBands; ++band)
        {
            const auto bandTop = topRow + numRows * band / numBands;
            const auto bandBottom = topRow + numRows * (band + 1) / numBands;
            juce::Rectangle<int> area;

            for (auto row = bandTop; row < bandBottom; ++row)
            {
                const auto r = (size_t) row;

                if (last[r] >= 0)
                    area = area.isEmpty() ? juce::Rectangle<int> (first[r], row, last[r] - first[r] + 1, 1)
                                          : area.getUnion ({ first[r], row, last[r] - first[r] + 1, 1 });

                last[r] = -1;
            }

            if (! area.isEmpty())
                change.areas[(size_t) change.numAreas++] = area;
        }
    }

private:
    std::vector<int>& first;
    std::vector<int>& last;
    int topRow = std::numeric_limits<int>::max(), bottomRow = -1;
};

//==============================================================================
void ShownFrame::reset()
{
    source = image = {};
    sourceFrame = -1;
    grid.reset();
    lastChange.numAreas = 0;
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
    firstChanged.assign ((size_t) height, 0);
    lastChanged.assign ((size_t) height, -1);

    const juce::Image::BitmapData sourcePixels (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData imagePixels (image, juce::Image::BitmapData::writeOnly);
    grid->resample (sourcePixels, imagePixels, image.getBounds());

    ++lastChange.revision;
    lastChange.numAreas = 1;
    lastChange.areas[0] = image.getBounds();
}

/*  The image changes only where it reads a source pixel that either frame has of its own,
    and only the pixels there whose value differs are reported. */
void ShownFrame::rescaleWhereChanged (const FrameDelta& from, const FrameDelta& to)
{
    const juce::Image::BitmapData sourcePixels (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData imagePixels (image, juce::Image::BitmapData::readWrite);
    ChangedRows changes (firstChanged, lastChanged);

    for (const auto* delta : { &from, &to })
        for (const auto& area : delta->getAreas())
            grid->resample (sourcePixels, imagePixels, grid->resultAreaReading (area), changes);

    ++lastChange.revision;
    changes.writeBandsTo (lastChange);
}
} // namespace ambrel::ui
