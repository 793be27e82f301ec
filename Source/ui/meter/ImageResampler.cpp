// The bilinear fill-and-crop resampler: JUCE's four-pixel average, done in two passes, over the whole result or part of it.
#include "ImageResampler.h"

#include <algorithm>

namespace ambrel::ui
{
namespace
{
    /** Channels 0 and 2 (or 1 and 3) of a pixel in the two 32-bit halves of one integer, so that
        one multiplication weights both: a weighted sum of weighted sums stays below 2^24. */
    juce::uint64 channelPair (const juce::uint8* pixel, int firstChannel)
    {
        return pixel[firstChannel] | ((juce::uint64) pixel[firstChannel + 2] << 32);
    }

    juce::AffineTransform fillAndCropPlacement (int sourceWidth, int sourceHeight, int resultWidth, int resultHeight)
    {
        const auto width = (float) resultWidth, height = (float) resultHeight;
        const auto sw = (float) sourceWidth, sh = (float) sourceHeight;

        // Fill the whole result and crop the overflow equally from both sides.
        const auto scale = juce::jmax (width / sw, height / sh);
        return juce::AffineTransform::scale (scale).translated ((width - sw * scale) / 2.0f, (height - sh * scale) / 2.0f);
    }
} // namespace

/*  Where a pixel centre that maps to sourcePosition samples, exactly as JUCE's high-quality
    image fill computes it: in 1/256 of a source pixel, half a pixel back, truncated. Past the
    last full pair of lines JUCE averages only along the other axis, which is the same as
    repeating the edge line with a weight of 0. */
ResampleGrid::SampleSpan ResampleGrid::sampleSpan (float sourcePosition, int sourceSize)
{
    const auto position = (int) (sourcePosition * 256.0f) - 128;
    const auto index = position >> 8;
    const auto last = sourceSize - 1;

    if (juce::isPositiveAndBelow (index, last))
        return { index, index + 1, position & 255 };

    const auto edge = juce::jlimit (0, last, index);
    return { edge, edge, 0 };
}

ResampleGrid ResampleGrid::fillAndCrop (int sourceWidth, int sourceHeight, int resultWidth, int resultHeight)
{
    resultWidth = juce::jmax (1, resultWidth);
    resultHeight = juce::jmax (1, resultHeight);
    return { sourceWidth, sourceHeight, resultWidth, resultHeight, fillAndCropPlacement (sourceWidth, sourceHeight, resultWidth, resultHeight) };
}

ResampleGrid::ResampleGrid (int sourceW, int sourceH, int resultWidth, int resultHeight, const juce::AffineTransform& placement)
    : sourceWidth (sourceW)
    , sourceHeight (sourceH)
{
    const auto toSource = placement.inverted();
    columns.resize ((size_t) juce::jmax (1, resultWidth));
    rows.resize ((size_t) juce::jmax (1, resultHeight));

    for (size_t x = 0; x < columns.size(); ++x)
    {
        auto sourceX = (float) x + 0.5f, sourceY = 0.5f;
        toSource.transformPoint (sourceX, sourceY);
        columns[x] = sampleSpan (sourceX, sourceWidth);
    }

    for (size_t y = 0; y < rows.size(); ++y)
    {
        auto sourceX = 0.5f, sourceY = (float) y + 0.5f;
        toSource.transformPoint (sourceX, sourceY);
        rows[y] = sampleSpan (sourceY, sourceHeight);
    }

    evenSums.resize ((size_t) sourceWidth);
    oddSums.resize ((size_t) sourceWidth);
}

/*  A result line reads source lines first and second, which are neighbours or the same, and
    both rise with the result line: the lines reading a range are one run, found by bisection. */
juce::Range<int> ResampleGrid::linesReading (const std::vector<SampleSpan>& spans, juce::Range<int> sourceLines)
{
    const auto begin = std::partition_point (spans.begin(), spans.end(), [&] (const SampleSpan& s)
                                             { return s.second < sourceLines.getStart(); });
    const auto end = std::partition_point (begin, spans.end(), [&] (const SampleSpan& s)
                                           { return s.first < sourceLines.getEnd(); });
    return { (int) (begin - spans.begin()), (int) (end - spans.begin()) };
}

juce::Rectangle<int> ResampleGrid::resultAreaReading (juce::Rectangle<int> sourceArea) const
{
    if (sourceArea.isEmpty())
        return {};

    const auto x = linesReading (columns, sourceArea.getHorizontalRange());
    const auto y = linesReading (rows, sourceArea.getVerticalRange());
    return { x.getStart(), y.getStart(), x.getLength(), y.getLength() };
}

/*  The same sums as JUCE's 4-pixel average of a premultiplied ARGB source, in two passes: the
    two source rows are blended into exact sums per channel, then pairs of those along each
    result row, with one rounding at the end, so the result matches a Graphics draw with high
    resampling quality. writePixel gets each result pixel's two channel pairs, rounded and
    ready to shift out. */
template <typename PixelWriter>
void ResampleGrid::resampleRows (const juce::Image::BitmapData& src, juce::Rectangle<int> area, PixelWriter&& writePixel)
{
    jassert (src.width == sourceWidth && src.height == sourceHeight);
    area = area.getIntersection (getResultBounds());

    if (area.isEmpty())
        return;

    // Only the source columns that some result pixel of the area reads are blended.
    const auto firstColumn = columns[(size_t) area.getX()].first;
    const auto numColumns = columns[(size_t) area.getRight() - 1].second - firstColumn + 1;
    const juce::uint64 rounding = 0x0000800000008000;

    for (auto y = area.getY(); y < area.getBottom(); ++y)
    {
        const auto row = rows[(size_t) y];
        const auto* top = src.getPixelPointer (firstColumn, row.first);
        const auto* bottom = src.getPixelPointer (firstColumn, row.second);
        const auto bottomWeight = (juce::uint64) row.weight, topWeight = 256 - bottomWeight;

        for (int i = 0; i < numColumns; ++i)
        {
            evenSums[(size_t) i] = channelPair (top, 0) * topWeight + channelPair (bottom, 0) * bottomWeight;
            oddSums[(size_t) i] = channelPair (top, 1) * topWeight + channelPair (bottom, 1) * bottomWeight;
            top += src.pixelStride;
            bottom += src.pixelStride;
        }

        for (auto x = area.getX(); x < area.getRight(); ++x)
        {
            const auto column = columns[(size_t) x];
            const auto left = (size_t) (column.first - firstColumn), right = (size_t) (column.second - firstColumn);
            const auto rightWeight = (juce::uint64) column.weight, leftWeight = 256 - rightWeight;
            writePixel (x, y, evenSums[left] * leftWeight + evenSums[right] * rightWeight + rounding, oddSums[left] * leftWeight + oddSums[right] * rightWeight + rounding);
        }
    }
}

namespace
{
    struct PixelBytes
    {
        juce::uint8 b0, b1, b2, b3;

        PixelBytes (juce::uint64 even, juce::uint64 odd)
            : b0 ((juce::uint8) (even >> 16))
            , b1 ((juce::uint8) (odd >> 16))
            , b2 ((juce::uint8) (even >> 48))
            , b3 ((juce::uint8) (odd >> 48))
        {
        }

        bool sameAs (const juce::uint8* out) const { return out[0] == b0 && out[1] == b1 && out[2] == b2 && out[3] == b3; }

        void writeTo (juce::uint8* out) const
        {
            out[0] = b0;
            out[1] = b1;
            out[2] = b2;
            out[3] = b3;
        }
    };
} // namespace

void ResampleGrid::resample (const juce::Image::BitmapData& src, const juce::Image::BitmapData& dst, juce::Rectangle<int> area)
{
    resampleRows (src, area, [&] (int x, int y, juce::uint64 even, juce::uint64 odd)
                  { PixelBytes (even, odd).writeTo (dst.getPixelPointer (x, y)); });
}

void ResampleGrid::resample (const juce::Image::BitmapData& src, const juce::Image::BitmapData& dst, juce::Rectangle<int> area, ChangeListener& changes)
{
    int changedRow = -1, firstChanged = 0, lastChanged = 0;

    const auto reportRow = [&]
    {
        if (changedRow >= 0)
            changes.pixelsChanged (changedRow, firstChanged, lastChanged);

        changedRow = -1;
    };

    resampleRows (src, area, [&] (int x, int y, juce::uint64 even, juce::uint64 odd)
                  {
                      auto* out = dst.getPixelPointer (x, y);
                      const PixelBytes pixel (even, odd);

                      if (pixel.sameAs (out))
                          return;

                      pixel.writeTo (out);

                      if (y != changedRow)
                      {
                          reportRow();
                          changedRow = y;
                          firstChanged = x;
                      }

                      lastChanged = x; });

    reportRow();
}

//==============================================================================
juce::Image ImageResampler::fillAndCrop (const juce::Image& source, int width, int height)
{
    juce::Image result (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    resampleInto (source, result, fillAndCropPlacement (source.getWidth(), source.getHeight(), result.getWidth(), result.getHeight()));
    return result;
}

void ImageResampler::resampleInto (const juce::Image& source, juce::Image& result, const juce::AffineTransform& placement)
{
    const auto argbSource = source.getFormat() == juce::Image::ARGB ? source : source.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData src (argbSource, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (result, juce::Image::BitmapData::writeOnly);

    ResampleGrid grid (src.width, src.height, dst.width, dst.height, placement);
    grid.resample (src, dst, grid.getResultBounds());
}
} // namespace ambrel::ui
