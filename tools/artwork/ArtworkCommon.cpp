// The artwork generator's shared parts: the knob descriptions, font loading, blurs, shadows and glows, PNG writing, screws and centred text.
#include "ArtworkCommon.h"

namespace ambrel::artwork
{
namespace
{
    /** Five marks, at the ends of the knob's travel and evenly between, in what the
        parameter's stored value stands for; signed readings show a plus sign above zero. */
    juce::StringArray marksFor (float (*reading) (float stored), bool showPlus = false)
    {
        constexpr int numMarks = 5;
        juce::StringArray marks;

        for (int i = 0; i < numMarks; ++i)
        {
            // The divisor is numMarks - 1, so the five marks sit at stored values 0, 0.25, 0.5,
            // 0.75 and 1, with the last exactly at the end of the travel. Each reading is then
            // rounded to a whole number.
            const auto value = juce::roundToInt (reading ((float) i / (float) (numMarks - 1)));
            // The sign is chosen from the rounded value, so with showPlus a reading of 0.3 is
            // marked "0" and not "+0". Negative values bring their own minus from juce::String.
            marks.add ((showPlus && value > 0 ? "+" : "") + juce::String (value));
        }

        return marks;
    }
} // namespace

// Built on the first call and shared from then on. Each entry holds a reference into the panel
// table, not a copy, so the knob places come straight from there.
const std::array<KnobSpec, 3>& knobSpecs()
{
    static const std::array<KnobSpec, 3> specs {
        KnobSpec { ui::panel::peakReductionKnob, "DETECTOR", marksFor (Parameters::thresholdDb), "dB", Parameters::Defaults::peakReduction },
        KnobSpec { ui::panel::hfEmphasisKnob, "HF BIAS", marksFor (Parameters::emphasisPercent), "%", Parameters::Defaults::hfEmphasis },
        KnobSpec { ui::panel::gainKnob, "GAIN", marksFor (Parameters::gainDb, true), "dB", Parameters::Defaults::gain }
    };
    return specs;
}

//==============================================================================
static juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;

    // A missing, unreadable or empty file gives null, the sign of failure that Fonts::load tests
    // for.
    if (! file.existsAsFile() || ! file.loadFileAsData (data) || data.isEmpty())
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// Stops at the first font that fails: the typefaces before it stay set and the later ones are not
// touched. A caller must therefore check for an empty result before drawing text with this object.
juce::String Fonts::load (const juce::File& directory)
{
    struct Entry
    {
        // Points at the member itself, so the loop below fills the Fonts object directly.
        juce::Typeface::Ptr* target;
        const char* fileName;
    };

    const Entry entries[] { { &gothicDemi, "URWGothic-Demi.otf" },
                            { &gothicBook, "URWGothic-Book.otf" },
                            { &brandFace, "C059-BdIta.otf" },
                            { &meterFace, "NimbusSans-Bold.otf" } };

    for (const auto& entry : entries)
    {
        const auto file = directory.getChildFile (entry.fileName);
        *entry.target = loadTypeface (file);

        if (*entry.target == nullptr)
            return "cannot load font " + file.getFullPathName() + " (install the Debian package fonts-urw-base35)";
    }

    return {};
}

// Extra kerning is a proportion of the font height, so the letter spacing grows with the size:
// 0.12 at height 22 adds about 2.6 pixels after each letter.
juce::Font Fonts::engraving (float height) const { return juce::Font (gothicDemi).withHeight (height).withExtraKerningFactor (0.12f); }
juce::Font Fonts::engravingLight (float height) const { return juce::Font (gothicBook).withHeight (height).withExtraKerningFactor (0.08f); }
juce::Font Fonts::brand (float height) const { return juce::Font (brandFace).withHeight (height); }
juce::Font Fonts::meter (float height) const { return juce::Font (meterFace).withHeight (height); }

//==============================================================================
Plane alphaOf (const juce::Image& image)
{
    Plane plane (image.getWidth(), image.getHeight());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < plane.height; ++y)
        for (int x = 0; x < plane.width; ++x)
            plane.at (x, y) = data.getPixelColour (x, y).getFloatAlpha();

    return plane;
}

// One running-sum pass of a box filter along a line, clamping at the ends.
static void blurLine (float* line, int count, int stride, int radius, std::vector<float>& scratch)
{
    // The line is overwritten as the window moves along it, yet the running sum still needs the
    // old values behind it, hence the copy. Sharing the scratch vector between calls spares an
    // allocation per line.
    scratch.resize ((size_t) count);

    for (int i = 0; i < count; ++i)
        scratch[(size_t) i] = line[i * stride];

    // Beyond the ends the first or last sample repeats, so an even line stays even up to its edge
    // and a radius longer than the line still reads valid samples.
    const auto sample = [&] (int i)
    { return scratch[(size_t) juce::jlimit (0, count - 1, i)]; };
    const auto norm = 1.0f / (float) (2 * radius + 1);

    float sum = 0.0f;
    for (int k = -radius; k <= radius; ++k)
        sum += sample (k);

    for (int i = 0; i < count; ++i)
    {
        line[i * stride] = sum * norm;
        // Slides the window by one: the sample entering on the right is added and the one leaving
        // on the left is taken away, so the cost does not grow with the radius. For 0 0 3 0 0 and
        // radius 1 the sums run 0, 3, 3, 3, 0, which gives 0 1 1 1 0.
        sum += sample (i + radius + 1) - sample (i - radius);
    }
}

// Repeated box passes come close to a Gaussian blur. Each pass spreads a value one radius further,
// so three passes of radius 10 reach 30 pixels. A radius of 0 leaves that direction untouched,
// which is how the brushed metal gets purely horizontal streaks.
void boxBlur (Plane& plane, int radiusX, int radiusY, int passes)
{
    std::vector<float> scratch;

    for (int pass = 0; pass < passes; ++pass)
    {
        if (radiusX > 0)
            for (int y = 0; y < plane.height; ++y)
                blurLine (&plane.at (0, y), plane.width, 1, radiusX, scratch);

        // A column is walked with a stride of one row, since the plane stores its rows one after
        // another.
        if (radiusY > 0)
            for (int x = 0; x < plane.width; ++x)
                blurLine (&plane.at (x, 0), plane.height, plane.width, radiusY, scratch);
    }
}

juce::Image tintedImage (const Plane& plane, juce::Colour colour)
{
    auto image = newImage (plane.width, plane.height);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    // The plane scales the colour's own alpha rather than replacing it: a colour at alpha 0.5
    // under a plane value of 0.5 comes out at 0.25.
    for (int y = 0; y < plane.height; ++y)
        for (int x = 0; x < plane.width; ++x)
            data.setPixelColour (x, y, colour.withMultipliedAlpha (juce::jlimit (0.0f, 1.0f, plane.at (x, y))));

    return image;
}

// The result has the silhouette's size, so a shadow that spreads past the image is cut off there.
// A full fade needs clear space of three radii around the shape, one for each default blur pass.
juce::Image softShadow (const juce::Image& silhouette, int radius, juce::Colour colour)
{
    auto plane = alphaOf (silhouette);
    boxBlur (plane, radius, radius);
    return tintedImage (plane, colour);
}

// The loops run over the plane, which must therefore be no larger than the destination. The
// colour's alpha plays no part, and the destination keeps its own alpha.
void addLight (juce::Image& destination, const Plane& amount, juce::Colour colour, float gain)
{
    juce::Image::BitmapData data (destination, juce::Image::BitmapData::readWrite);

    // Light is in channel units of 0..255 and saturates at white: an amount of 0.5 in a channel of
    // 200 adds 100, so 180 becomes 255 and not 280.
    const auto add = [] (juce::uint8 channel, float light)
    { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) channel + light)); };

    for (int y = 0; y < amount.height; ++y)
    {
        for (int x = 0; x < amount.width; ++x)
        {
            const auto light = amount.at (x, y) * gain;

            if (light <= 0.0f)
                continue;

            const auto c = data.getPixelColour (x, y);
            data.setPixelColour (x, y, juce::Colour (add (c.getRed(), light * (float) colour.getRed()), add (c.getGreen(), light * (float) colour.getGreen()), add (c.getBlue(), light * (float) colour.getBlue()), c.getAlpha()));
        }
    }
}

juce::Image newImage (int width, int height)
{
    // The image starts cleared to transparent, which the lettering mask relies on, and lives in
    // ordinary memory, where BitmapData reads and writes the pixels directly.
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // An old file has to go first, because FileOutputStream opens an existing file at its end and
    // would append the new picture to the old bytes.
    if (! file.getParentDirectory().createDirectory() || (file.exists() && ! file.deleteFile()))
        return false;

    juce::FileOutputStream stream (file);

    if (! stream.openedOk())
        return false;

    juce::PNGImageFormat png;
    // The stream buffers its writes, so a full disk may show up only on the flush; the status is
    // read after it for that reason.
    return png.writeImageToStream (image, stream) && (stream.flush(), ! stream.getStatus().failed());
}

//==============================================================================
void drawSlottedScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    const auto circle = [] (juce::Point<float> c, float r)
    { return juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (c); };

    // A soft shadow built from stacked translucent discs, offset away from the light.
    for (int i = 4; i >= 1; --i)
    {
        g.setColour (juce::Colours::black.withAlpha (0.09f));
        // The discs shrink from radius + 4 to radius + 1, so they overlap more towards the middle
        // and the shadow fades outwards. Where all four overlap, the metal keeps 0.91 to the
        // fourth power, about 69%, of its brightness.
        g.fillEllipse (circle (centre.translated (1.5f, 2.5f), radius + (float) i));
    }

    // The countersunk hole the head sits in.
    g.setColour (juce::Colour (0xff0f0e0d));
    g.fillEllipse (circle (centre, radius + 1.5f));

    // The bright centre of this radial gradient lies up and to the left of the head, which agrees
    // with the shadow falling down and to the right.
    juce::ColourGradient head (juce::Colour (0xffe4e1da), centre.translated (-0.45f * radius, -0.5f * radius), juce::Colour (0xff55534f), centre.translated (0.7f * radius, 0.8f * radius), true);
    head.addColour (0.55, juce::Colour (0xffa19e97));
    g.setGradientFill (head);
    g.fillEllipse (circle (centre, radius));

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawEllipse (circle (centre, radius - 0.5f), 1.0f);

    // The slot, with its lower lip catching the light.
    const auto rotation = juce::AffineTransform::rotation (slotAngle, centre.x, centre.y);
    // Slot and lip are built level and then turned together about the centre. The shadow and the
    // gradient do not turn, so the light comes from the same side whatever the slot angle.
    juce::Path slot;
    slot.addRoundedRectangle (centre.x - radius * 0.86f, centre.y - radius * 0.13f, radius * 1.72f, radius * 0.26f, radius * 0.06f);
    g.setColour (juce::Colour (0xff161514));
    g.fillPath (slot, rotation);

    juce::Path lip;
    lip.startNewSubPath (centre.x - radius * 0.8f, centre.y + radius * 0.15f);
    lip.lineTo (centre.x + radius * 0.8f, centre.y + radius * 0.15f);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.strokePath (lip, juce::PathStrokeType (1.0f), rotation);
}

void drawTextAt (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, const juce::Font& font)
{
    g.setFont (font);
    // The 8 spare pixels keep rounding in the measured width from squeezing or cutting the text;
    // the last argument of drawText also turns off the ellipsis.
    const auto width = font.getStringWidthFloat (text) + 8.0f;
    g.drawText (text, juce::Rectangle<float> (width, font.getHeight()).withCentre (centre), juce::Justification::centred, false);
}

} // namespace ambrel::artwork
