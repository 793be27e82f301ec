// What every part of the artwork generator shares: the panel places from the panel table, the knob descriptions, fonts, soft-shadow planes and drawing helpers.
#pragma once

#include "ParameterTable.h"
#include "ui/PanelLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace ambrel::artwork
{
//==============================================================================
inline juce::Rectangle<int> toRectangle (ui::panel::Area area)
{
    return { area.x, area.y, area.width, area.height };
}

// The editor draws every image at a fixed place on the design canvas, given by the panel
// table; these are those places, so the faceplate can leave room for what lies on top.
namespace layout
{
    constexpr int panelWidth = ui::panel::canvasWidth;
    constexpr int panelHeight = ui::panel::canvasHeight;

    const juce::Rectangle<int> meterArea = toRectangle (ui::panel::meterArea);
    const juce::Rectangle<int> lampArea = toRectangle (ui::panel::powerLamp.area());
    const juce::Rectangle<int> modeSwitchArea = toRectangle (ui::panel::modeSwitch.area());
    const juce::Rectangle<int> linkSwitchArea = toRectangle (ui::panel::linkSwitch.area());

    // Where the lever pivots, in switch-image pixels: under the middle of the invisible
    // button, low enough that the raised lever stays inside the image.
    inline juce::Point<float> leverPivot (const ui::panel::Switch& toggle)
    {
        const auto buttonCentreX = (float) toggle.hitArea.x + (float) toggle.hitArea.width * 0.5f;
        return { buttonCentreX - (float) toggle.area().x, 58.0f };
    }

    const juce::Point<float> modeSwitchPivot = leverPivot (ui::panel::modeSwitch);
    const juce::Point<float> linkSwitchPivot = leverPivot (ui::panel::linkSwitch);

    // The meter housing inside a 758 x 540 meter frame. Everything outside it is
    // transparent, so the knobs' pop-ups above it and the lamp below it stay visible.
    const juce::Rectangle<float> meterBezel { 70.0f, 60.0f, 618.0f, 312.0f };
} // namespace layout

//==============================================================================
struct KnobSpec
{
    const ui::panel::Knob& knob; // its strip's name and grid, and its place on the panel
    juce::String title;
    juce::StringArray marks; // spread evenly from the minimum to the maximum
    juce::String unit;
    float defaultValue; // the parameter's stored value on a fresh instance, 0..1

    // The position on the panel and the size of one strip frame.
    juce::Rectangle<int> cell() const { return toRectangle (knob.frameArea()); }
    juce::Point<float> centre() const { return cell().toFloat().getCentre(); }

    // The frame the editor shows on a fresh instance.
    int defaultFrame() const { return ui::panel::knobFrameFor (defaultValue, 0.0f, 1.0f); }
};

const std::array<KnobSpec, 3>& knobSpecs();

constexpr int knobFrames = ui::panel::knobFrames;
constexpr int knobColumns = ui::panel::knobColumns;
constexpr int knobRows = ui::panel::knobRows;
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
