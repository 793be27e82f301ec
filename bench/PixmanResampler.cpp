// PixmanResampler: JUCE's premultiplied ARGB pixels handed to pixman as a8r8g8b8, scaled with edge padding.
#include "PixmanResampler.h"

#include <pixman.h>

#include <memory>

namespace ambrel::bench
{
namespace
{
    struct PixmanImageDeleter
    {
        void operator() (pixman_image_t* image) const noexcept { pixman_image_unref (image); }
    };

    using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageDeleter>;

    /** Wraps the pixels of a JUCE ARGB image, whose 32-bit pixels are premultiplied
        0xAARRGGBB in native byte order: pixman's a8r8g8b8. */
    PixmanImage wrap (const juce::Image::BitmapData& pixels)
    {
        return PixmanImage (pixman_image_create_bits_no_clear (PIXMAN_a8r8g8b8,
                                                               pixels.width,
                                                               pixels.height,
                                                               reinterpret_cast<uint32_t*> (pixels.data),
                                                               pixels.lineStride));
    }
} // namespace

juce::Image PixmanResampler::fillAndCrop (const juce::Image& source, int width, int height)
{
    // Every pixel of the result is written, so it needs no clearing.
    juce::Image result (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), false);
    const auto argbSource = source.getFormat() == juce::Image::ARGB ? source : source.convertedToFormat (juce::Image::ARGB);

    const juce::Image::BitmapData src (argbSource, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (result, juce::Image::BitmapData::writeOnly);

    const auto resultWidth = (double) dst.width, resultHeight = (double) dst.height;
    const auto scale = juce::jmax ((double) (float) (resultWidth / src.width), (double) (float) (resultHeight / src.height));
    const auto offsetX = (resultWidth - src.width * scale) / 2.0;
    const auto offsetY = (resultHeight - src.height * scale) / 2.0;

    // pixman maps each result pixel back into the source.
    pixman_f_transform_t toSourceF;
    pixman_f_transform_init_scale (&toSourceF, 1.0 / scale, 1.0 / scale);
    pixman_f_transform_translate (&toSourceF, nullptr, -offsetX / scale, -offsetY / scale);

    pixman_transform_t toSource;

    auto sourceImage = wrap (src);
    auto resultImage = wrap (dst);

    if (sourceImage == nullptr || resultImage == nullptr || ! pixman_transform_from_pixman_f_transform (&toSource, &toSourceF))
    {
        result.clear (result.getBounds());
        return result;
    }

    pixman_image_set_transform (sourceImage.get(), &toSource);
    pixman_image_set_filter (sourceImage.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);

    // Past the edge JUCE repeats the edge pixels; so does padding.
    pixman_image_set_repeat (sourceImage.get(), PIXMAN_REPEAT_PAD);

    pixman_image_composite32 (PIXMAN_OP_SRC, sourceImage.get(), nullptr, resultImage.get(), 0, 0, 0, 0, 0, 0, dst.width, dst.height);
    return result;
}
} // namespace ambrel::bench
