// The meter frame resampler against JUCE's own renderer: the same image drawn through juce::Graphics with high resampling quality and the same fill-and-crop placement must give the same picture.
#include "ui/meter/ImageResampler.h"

#include <gtest/gtest.h>

#include <iostream>

using ambrel::ui::ImageResampler;

namespace
{
/** Noise (so that every source pixel counts), smooth gradients, a fully transparent band
    and a translucent corner, from a fixed seed. */
juce::Image testPattern (int width, int height, juce::Image::PixelFormat format)
{
    juce::Image image (format, width, height, true);
    juce::Random random (0x5eed);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto noise = (juce::uint8) random.nextInt (256);
            const auto across = (juce::uint8) (255 * x / juce::jmax (1, width - 1));
            const auto down = (juce::uint8) (255 * y / juce::jmax (1, height - 1));
            auto alpha = (juce::uint8) 255;

            if (x % 97 < 11)
                alpha = 0;
            else if (x < width / 3 && y < height / 3)
                alpha = (juce::uint8) (random.nextInt (256));

            image.setPixelAt (x, y, juce::Colour (noise, across, down, alpha));
        }
    }

    return image;
}

/** The scaling step as a plain Graphics draw: the picture the scaler must reproduce. */
juce::Image drawnThroughGraphics (const juce::Image& source, int width, int height)
{
    juce::Image result (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    const auto w = (float) result.getWidth();
    const auto h = (float) result.getHeight();
    const auto sw = (float) source.getWidth();
    const auto sh = (float) source.getHeight();
    const auto scale = juce::jmax (w / sw, h / sh);

    juce::Graphics g (result);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (source, juce::AffineTransform::scale (scale).translated ((w - sw * scale) / 2.0f, (h - sh * scale) / 2.0f));
    return result;
}

/** How a scaled picture differs from the reference, channel by channel of the stored
    (premultiplied) pixels. */
struct Difference
{
    int largest = 0;
    juce::Point<int> where;

    // Mean of scaled minus reference inside the outermost ring of pixels, where JUCE's
    // edge coverage takes a little off; 0 if there is no inside.
    double insideBias = 0.0;
};

Difference compareChannels (const juce::Image& scaled, const juce::Image& reference)
{
    const juce::Image::BitmapData a (scaled, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (reference, juce::Image::BitmapData::readOnly);
    Difference difference;
    juce::int64 insideSum = 0, insideCount = 0;

    for (int y = 0; y < a.height; ++y)
    {
        for (int x = 0; x < a.width; ++x)
        {
            const auto inside = x > 0 && y > 0 && x < a.width - 1 && y < a.height - 1;

            for (int c = 0; c < 4; ++c)
            {
                const auto signedDifference = (int) a.getPixelPointer (x, y)[c] - (int) b.getPixelPointer (x, y)[c];

                if (std::abs (signedDifference) > difference.largest)
                {
                    difference.largest = std::abs (signedDifference);
                    difference.where = { x, y };
                }

                if (inside)
                {
                    insideSum += signedDifference;
                    ++insideCount;
                }
            }
        }
    }

    if (insideCount > 0)
        difference.insideBias = (double) insideSum / (double) insideCount;

    return difference;
}

struct ScalingCase
{
    const char* name;
    int sourceWidth, sourceHeight, width, height;
    juce::Image::PixelFormat sourceFormat;
    // JUCE steps its sample positions along a span in 1/256 of a source pixel, which can
    // put an inner pixel one level off, and its edge coverage leaves the outermost column
    // or row at 253 of 255; at scale 1 with a whole-pixel offset it copies the pixels.
    int tolerance;
};

const ScalingCase scalingCases[] {
    { "upscale to the largest meter", 758, 540, 1516, 1080, juce::Image::ARGB, 2 },
    { "odd upscale", 758, 540, 1001, 713, juce::Image::ARGB, 2 },
    { "downscale to the default meter", 758, 540, 568, 405, juce::Image::ARGB, 2 },
    { "downscale to the smallest meter", 758, 540, 189, 135, juce::Image::ARGB, 2 },
    { "opaque source without alpha", 758, 540, 1001, 713, juce::Image::RGB, 2 },
    { "crop the width at scale 1", 800, 400, 400, 400, juce::Image::ARGB, 0 },
    { "crop the height at scale 1", 400, 800, 400, 400, juce::Image::ARGB, 0 },
    { "crop the width while scaling", 800, 400, 300, 200, juce::Image::ARGB, 2 },
    { "one pixel", 758, 540, 1, 1, juce::Image::ARGB, 2 },
    { "zero size gives one pixel", 758, 540, 0, 0, juce::Image::ARGB, 2 },
    { "zero width gives one column", 758, 540, 0, 50, juce::Image::ARGB, 2 },
    { "tiny source", 3, 2, 7, 5, juce::Image::ARGB, 2 },
    { "tiny source to a single column", 3, 2, 1, 9, juce::Image::ARGB, 2 },
};

void PrintTo (const ScalingCase& c, std::ostream* out)
{
    *out << c.name;
}

class ImageResamplerFill : public ::testing::TestWithParam<ScalingCase>
{
};
} // namespace

TEST_P (ImageResamplerFill, MatchesJuceHighQualityDrawing)
{
    const auto& c = GetParam();
    const auto source = testPattern (c.sourceWidth, c.sourceHeight, c.sourceFormat);

    const auto scaled = ImageResampler::fillAndCrop (source, c.width, c.height);
    ASSERT_TRUE (scaled.isValid());
    EXPECT_EQ (scaled.getFormat(), juce::Image::ARGB);
    ASSERT_EQ (scaled.getBounds(), juce::Rectangle<int> (juce::jmax (1, c.width), juce::jmax (1, c.height)));

    const auto difference = compareChannels (scaled, drawnThroughGraphics (source, c.width, c.height));
    std::cout << "[ scaling  ] " << c.name << ": largest channel difference " << difference.largest
              << ", mean inside " << difference.insideBias << std::endl;
    EXPECT_LE (difference.largest, c.tolerance) << "at " << difference.where.toString();

    // Differences that lean one way would be a rounding fault: truncating instead of
    // rounding darkens every channel by half a level on average, within the tolerance above.
    EXPECT_NEAR (difference.insideBias, 0.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P (SourceAndTargetSizes,
                          ImageResamplerFill,
                          ::testing::ValuesIn (scalingCases),
                          [] (const ::testing::TestParamInfo<ScalingCase>& testCase)
                          {
                              const auto& c = testCase.param;
                              return std::to_string (c.sourceWidth) + "x" + std::to_string (c.sourceHeight)
                                     + (c.sourceFormat == juce::Image::RGB ? "RGB" : "ARGB") + "_to_"
                                     + std::to_string (c.width) + "x" + std::to_string (c.height);
                          });
