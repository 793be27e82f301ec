// The bilinear resampler that scales a meter frame to cover the meter, with the same pixels as JUCE's high-quality image drawing.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace ambrel::ui
{
/**
    Which source pixels each result pixel blends, for one source size, result size and
    placement: worked out once, then used for every frame of that size, for the whole
    result or only the part of it that a change in the source can reach.

    The pixels are those of juce::Graphics with highResamplingQuality, computed directly:
    through Graphics, JUCE's renderer spends most of the message thread's 33 ms tick on a
    meter-sized frame at the largest editor size, and the needle would drop frames.
*/
class ResampleGrid
{
public:
    /** The source scaled uniformly to fill the result (at least 1 x 1), centred, with any
        overflow cropped equally from both sides of the longer axis. */
    static ResampleGrid fillAndCrop (int sourceWidth, int sourceHeight, int resultWidth, int resultHeight);

    /** A source mapped onto the result by an axis-aligned placement (a scale and a translation). */
    ResampleGrid (int sourceWidth, int sourceHeight, int resultWidth, int resultHeight, const juce::AffineTransform& placement);

    juce::Rectangle<int> getResultBounds() const noexcept { return { (int) columns.size(), (int) rows.size() }; }

    /** The smallest area of the result whose pixels read any source pixel of sourceArea;
        empty when none does. */
    juce::Rectangle<int> resultAreaReading (juce::Rectangle<int> sourceArea) const;

    /** Computes the result's pixels inside resultArea from an ARGB source of the grid's
        source size into an ARGB result of its result size. */
    void resample (const juce::Image::BitmapData& source, const juce::Image::BitmapData& result, juce::Rectangle<int> resultArea);

    /** Receives, row by row, the span of pixels that resample() changed. */
    struct ChangeListener
    {
        virtual ~ChangeListener() = default;
        virtual void pixelsChanged (int row, int firstColumn, int lastColumn) = 0;
    };

    /** resample(), telling the listener which pixels now differ from what the result held. */
    void resample (const juce::Image::BitmapData& source, const juce::Image::BitmapData& result, juce::Rectangle<int> resultArea, ChangeListener& changes);

private:
    /** The two source lines (columns or rows) that one result pixel blends, and the weight
        of the second one, from 0 to 256. */
    struct SampleSpan
    {
        int first, second, weight;
    };

    static SampleSpan sampleSpan (float sourcePosition, int sourceSize);
    static juce::Range<int> linesReading (const std::vector<SampleSpan>& spans, juce::Range<int> sourceLines);

    template <typename PixelWriter>
    void resampleRows (const juce::Image::BitmapData& source, juce::Rectangle<int> resultArea, PixelWriter&& writePixel);

    int sourceWidth, sourceHeight;
    std::vector<SampleSpan> columns, rows;
    std::vector<juce::uint64> evenSums, oddSums;
};

/** One-off scaling, for a frame scaled once. */
struct ImageResampler
{
    /** The source scaled uniformly to fill width x height (at least 1 x 1), centred, with any
        overflow cropped equally from both sides of the longer axis; an ARGB image. */
    static juce::Image fillAndCrop (const juce::Image& source, int width, int height);

    /** Resamples a source into an ARGB result of any size, with the source mapped onto
        the result by an axis-aligned placement (a scale and a translation). */
    static void resampleInto (const juce::Image& source, juce::Image& result, const juce::AffineTransform& placement);
};
} // namespace ambrel::ui
