#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace ambrel::artwork
{
//==============================================================================
// The editor draws every image at a fixed place on a 942 x 948 design canvas;
// these are those places, so the faceplate can leave room for what lies on top.
namespace layout
{
    constexpr int panelWidth = 942;
    constexpr int panelHeight = 948;

    const juce::Rectangle<int> meterArea { 92, 302, 758, 540 };
    const juce::Rectangle<int> lampArea { 428, 695, 100, 100 };
    const juce::Rectangle<int> modeSwitchArea { 0, 797, 252, 151 };
    const juce::Rectangle<int> linkSwitchArea { 710, 794, 232, 154 };

    // Where the lever pivots, in switch-image pixels: under the invisible button, low
    // enough that the raised lever stays inside the image.
    const juce::Point<float> modeSwitchPivot { 160.0f, 58.0f };
    const juce::Point<float> linkSwitchPivot { 80.0f, 58.0f };

    // The meter housing inside a 758 x 540 meter frame. Everything outside it is
    // transparent, so the knobs' pop-ups above it and the lamp below it stay visible.
    const juce::Rectangle<float> meterBezel { 70.0f, 60.0f, 618.0f, 312.0f };
} // namespace layout

//==============================================================================
struct KnobSpec
{
    juce::String fileName;
    juce::String title;
    juce::Rectangle<int> cell; // position on the panel and size of one strip frame
    juce::StringArray marks;   // spread evenly from the minimum to the maximum
    juce::String unit;

    juce::Point<float> centre() const { return cell.toFloat().getCentre(); }
};

const std::array<KnobSpec, 3>& knobSpecs();

constexpr int knobFrames = 101;
constexpr int knobColumns = 11;
constexpr int knobRows = 10;
constexpr float knobRadius = 70.0f;

// Pointer angle (radians, clockwise from 12 o'clock) for a knob position of 0..1:
// a 300 degree sweep from about 7 o'clock to 5 o'clock.
inline float knobAngle (float proportion)
{
    return juce::degreesToRadians (-150.0f + 300.0f * proportion);
}

//==============================================================================
// The typefaces are read from font files, never looked up by family name, so the
// pictures do not depend on which fonts a machine happens to have.
class Fonts
{
public:
    // Returns an empty string on success, otherwise what is missing.
    juce::String load (const juce::File& directory);

    juce::Font engraving (float height) const; // panel legends
    juce::Font engravingLight (float height) const;
    juce::Font brand (float height) const; // the product name
    juce::Font meter (float height) const; // meter scale figures

private:
    juce::Typeface::Ptr gothicDemi, gothicBook, brandFace, meterFace;
};

//==============================================================================
// A single-channel float plane for soft shadows, glows and textures.
struct Plane
{
    Plane (int w, int h)
        : width (w)
        , height (h)
        , values ((size_t) (w * h), 0.0f)
    {
    }

    float& at (int x, int y) { return values[(size_t) (y * width + x)]; }
    float at (int x, int y) const { return values[(size_t) (y * width + x)]; }

    int width, height;
    std::vector<float> values;
};

Plane alphaOf (const juce::Image& image);
void boxBlur (Plane& plane, int radiusX, int radiusY, int passes = 3);

// A solid colour whose alpha is the plane (clamped to 0..1): a shadow or glow layer.
juce::Image tintedImage (const Plane& plane, juce::Colour colour);

// A soft copy of an image's silhouette, blurred and coloured: a drop shadow.
juce::Image softShadow (const juce::Image& silhouette, int radius, juce::Colour colour);

// Adds light: dst += colour * amount, per pixel, clamped. Used for glows, which
// brighten what lies underneath rather than covering it.
void addLight (juce::Image& destination, const Plane& amount, juce::Colour colour, float gain);

juce::Image newImage (int width, int height);
bool writePng (const juce::Image& image, const juce::File& file);

//==============================================================================
// Drawing helpers shared by the panel parts.
void drawSlottedScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);
void drawTextAt (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, const juce::Font& font);

} // namespace ambrel::artwork
