// FramePng: JUCE's premultiplied pixels unpremultiplied into RGBA rows and encoded by libspng.
#include "FramePng.h"

#include <spng.h>

#include <cstdlib>
#include <memory>

namespace ambrel::artwork
{
namespace
{
    // Lets a unique_ptr free the encoder context, so the early returns in encodePng release it
    // too.
    struct ContextDeleter
    {
        void operator() (spng_ctx* context) const noexcept { spng_ctx_free (context); }
    };

    // PNG stores straight alpha while JUCE multiplies colour by alpha, so each pixel is divided
    // back: red 64 at alpha 128 becomes about 127. Rows are packed from the top without padding.
    std::vector<juce::uint8> straightRgba (const juce::Image& image)
    {
        const auto argb = image.convertedToFormat (juce::Image::ARGB);
        const juce::Image::BitmapData pixels (argb, juce::Image::BitmapData::readOnly);
        std::vector<juce::uint8> rgba ((size_t) pixels.width * (size_t) pixels.height * 4);
        auto* out = rgba.data();

        for (int y = 0; y < pixels.height; ++y)
        {
            for (int x = 0; x < pixels.width; ++x, out += 4)
            {
                // The cast relies on the conversion to ARGB above. The pixel is copied because
                // unpremultiply changes it in place and the image is open for reading only.
                auto pixel = *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
                pixel.unpremultiply();
                out[0] = pixel.getRed();
                out[1] = pixel.getGreen();
                out[2] = pixel.getBlue();
                out[3] = pixel.getAlpha();
            }
        }

        return rgba;
    }
} // namespace

const PngEncoding meterFrameEncoding { "zlib1-up", 1, SPNG_FILTER_CHOICE_UP };

juce::MemoryBlock encodePng (const juce::Image& image, const PngEncoding& encoding)
{
    if (! image.isValid())
        return {};

    std::unique_ptr<spng_ctx, ContextDeleter> context (spng_ctx_new (SPNG_CTX_ENCODER));

    if (context == nullptr)
        return {};

    auto* ctx = context.get();
    spng_ihdr header {};
    header.width = (uint32_t) image.getWidth();
    header.height = (uint32_t) image.getHeight();
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;

    auto rgba = straightRgba (image);

    // The first failing call ends the chain. SPNG_FMT_PNG takes rows in the layout the header
    // describes, so the buffer must hold exactly width * height * 4 bytes.
    if (spng_set_option (ctx, SPNG_ENCODE_TO_BUFFER, 1) != 0
        || spng_set_option (ctx, SPNG_IMG_COMPRESSION_LEVEL, encoding.compressionLevel) != 0
        || spng_set_option (ctx, SPNG_FILTER_CHOICE, encoding.filterChoice) != 0
        || spng_set_ihdr (ctx, &header) != 0
        || spng_encode_image (ctx, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0)
        return {};

    size_t size = 0;
    int error = 0;
    // The buffer now belongs to this function, which must release it with free; the context no
    // longer will.
    auto* png = spng_get_png_buffer (ctx, &size, &error);

    if (png == nullptr || error != 0)
    {
        std::free (png);
        return {};
    }

    juce::MemoryBlock block (png, size);
    std::free (png);
    return block;
}

bool writePng (const juce::Image& image, const juce::File& file, const PngEncoding& encoding)
{
    const auto png = encodePng (image, encoding);

    // An empty block means encoding failed. Going on would be destructive: replaceWithData deletes
    // the existing file when given no bytes.
    if (png.isEmpty() || ! file.getParentDirectory().createDirectory())
        return false;

    return file.replaceWithData (png.getData(), png.getSize());
}
} // namespace ambrel::artwork
