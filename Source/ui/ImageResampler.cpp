// The bilinear fill-and-crop resampler: JUCE's four-pixel average, done in two passes.
#include "ImageResampler.h"

namespace ambrel::ui
{
namespace
{
    /** The two source lines (columns or rows) that one destination pixel blends, and the
        weight of the second one, from 0 to 256. */
    struct SampleSpan
    {
        int first, second, weight;
    };

    /** Where a pixel centre that maps to sourcePosition samples, exactly as JUCE's high-quality
        image fill computes it: in 1/256 of a source pixel, half a pixel back, truncated. Past the
        last full pair of lines JUCE averages only along the other axis, which is the same as
        repeating the edge line with a weight of 0. */
    SampleSpan sampleSpan (float sourcePosition, int sourceSize)
    {
        const auto position = (int) (sourcePosition * 256.0f) - 128;
        const auto index = position >> 8;
        const auto last = sourceSize - 1;

        if (juce::isPositiveAndBelow (index, last))
            return { index, index + 1, position & 255 };

        const auto edge = juce::jlimit (0, last, index);
        return { edge, edge, 0 };
    }

    /** Channels 0 and 2 (or 1 and 3) of a pixel in the two 32-bit halves of one integer, so that
        one multiplication weights both: a weighted sum of weighted sums stays below 2^24. */
    juce::uint64 channelPair (const juce::uint8* pixel, int firstChannel)
    {
        return pixel[firstChannel] | ((juce::uint64) pixel[firstChannel + 2] << 32);
    }
} // namespace

juce::Image ImageResampler::fillAndCrop (const juce::Image& source, int width, int height)
{
    juce::Image result (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    const auto resultWidth = (float) result.getWidth();
    const auto resultHeight = (float) result.getHeight();
    const auto sourceWidth = (float) source.getWidth();
    const auto sourceHeight = (float) source.getHeight();

    // Fill the whole result and crop the overflow equally from both sides.
    const auto scale = juce::jmax (resultWidth / sourceWidth, resultHeight / sourceHeight);
    const auto placement = juce::AffineTransform::scale (scale).translated ((resultWidth - sourceWidth * scale) / 2.0f,
                                                                            (resultHeight - sourceHeight * scale) / 2.0f);

    if (source.getFormat() == juce::Image::ARGB)
        resampleInto (source, result, placement);
    else
        resampleInto (source.convertedToFormat (juce::Image::ARGB), result, placement);

    return result;
}

/*  The same sums as JUCE's 4-pixel average of a premultiplied ARGB source, done in two passes:
    the two source rows are blended into exact sums per channel, then pairs of those along each
    destination row, with one rounding at the end, so the result matches a Graphics draw with
    high resampling quality. */
void ImageResampler::resampleInto (const juce::Image& source, juce::Image& result, const juce::AffineTransform& placement)
{
    const juce::Image::BitmapData src (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (result, juce::Image::BitmapData::writeOnly);
    const auto toSource = placement.inverted();

    juce::HeapBlock<SampleSpan> columns ((size_t) dst.width);

    for (int x = 0; x < dst.width; ++x)
    {
        auto sourceX = (float) x + 0.5f, sourceY = 0.5f;
        toSource.transformPoint (sourceX, sourceY);
        columns[x] = sampleSpan (sourceX, src.width);
    }

    // Only the source columns that some destination pixel reads are blended.
    const auto firstColumn = columns[0].first;
    const auto numColumns = columns[dst.width - 1].second - firstColumn + 1;
    juce::HeapBlock<juce::uint64> evenSums ((size_t) numColumns), oddSums ((size_t) numColumns);
    const juce::uint64 rounding = 0x0000800000008000;

    for (int y = 0; y < dst.height; ++y)
    {
        auto sourceX = 0.5f, sourceY = (float) y + 0.5f;
        toSource.transformPoint (sourceX, sourceY);
        const auto row = sampleSpan (sourceY, src.height);

        const auto* top = src.getPixelPointer (firstColumn, row.first);
        const auto* bottom = src.getPixelPointer (firstColumn, row.second);
        const auto bottomWeight = (juce::uint64) row.weight, topWeight = 256 - bottomWeight;

        for (int i = 0; i < numColumns; ++i)
        {
            evenSums[i] = channelPair (top, 0) * topWeight + channelPair (bottom, 0) * bottomWeight;
            oddSums[i] = channelPair (top, 1) * topWeight + channelPair (bottom, 1) * bottomWeight;
            top += src.pixelStride;
            bottom += src.pixelStride;
        }

        auto* out = dst.getLinePointer (y);

        for (int x = 0; x < dst.width; ++x)
        {
            const auto left = columns[x].first - firstColumn, right = columns[x].second - firstColumn;
            const auto rightWeight = (juce::uint64) columns[x].weight, leftWeight = 256 - rightWeight;
            const auto even = evenSums[left] * leftWeight + evenSums[right] * rightWeight + rounding;
            const auto odd = oddSums[left] * leftWeight + oddSums[right] * rightWeight + rounding;

            out[0] = (juce::uint8) (even >> 16);
            out[1] = (juce::uint8) (odd >> 16);
            out[2] = (juce::uint8) (even >> 48);
            out[3] = (juce::uint8) (odd >> 48);
            out += dst.pixelStride;
        }
    }
}
} // namespace ambrel::ui
