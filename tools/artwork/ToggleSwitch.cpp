// A bat-handle toggle switch on its own transparent image, lever up or down.
#include "Artwork.h"

#include <cmath>

namespace ambrel::artwork
{
namespace
{
    // These are pixels of the finished image, as no transform is applied when drawing.
    constexpr float plateRadius = 30.0f;
    constexpr float nutRadius = 19.0f;
    constexpr float leverLength = 50.0f;

    juce::Rectangle<float> disc (juce::Point<float> centre, float radius)
    {
        return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
    }

    // A chrome tone across a cylinder's width: dark edges, a bright streak left of centre.
    juce::ColourGradient cylinderGradient (float left, float right, float y)
    {
        // The stops are fractions of the width. Over the lever's 16 pixels the white one at 0.36
        // falls 5.8 from the left, about 2.2 left of centre.
        juce::ColourGradient chrome (juce::Colour (0xff3c3a37), left, y, juce::Colour (0xff2e2c2a), right, y, false);
        chrome.addColour (0.22, juce::Colour (0xffd9d6cf));
        chrome.addColour (0.36, juce::Colour (0xffffffff));
        chrome.addColour (0.55, juce::Colour (0xff8d8a84));
        chrome.addColour (0.8, juce::Colour (0xff5b5854));
        return chrome;
    }

    void drawPlate (juce::Graphics& g, juce::Point<float> pivot)
    {
        // Radii of 35 down to 31, each at alpha 0.1, add up to about 0.41 where all five overlap
        // and thin out to 0.1 at the rim, which gives a soft edge without a blur.
        for (int i = 5; i >= 1; --i)
        {
            g.setColour (juce::Colours::black.withAlpha (0.1f));
            g.fillEllipse (disc (pivot.translated (2.0f, 4.0f), plateRadius + (float) i));
        }

        juce::ColourGradient brushed (juce::Colour (0xffcfccc5), pivot.translated (-20.0f, -25.0f), juce::Colour (0xff57544f), pivot.translated (22.0f, 26.0f), false);
        brushed.addColour (0.5, juce::Colour (0xff96938c));
        g.setGradientFill (brushed);
        g.fillEllipse (disc (pivot, plateRadius));
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        // Half a pixel inside the plate, so the one-pixel line ends exactly at its edge.
        g.drawEllipse (disc (pivot, plateRadius - 0.5f), 1.0f);

        // Concentric turning marks on the washer.
        for (float r = nutRadius + 2.0f; r < plateRadius - 1.0f; r += 1.7f)
        {
            // The rings start 2 pixels outside the nut's corners and stop short of the plate's
            // dark outline: radii 21, 22.7, 24.4, 26.1 and 27.8.
            g.setColour (juce::Colours::white.withAlpha (0.07f));
            g.drawEllipse (disc (pivot, r), 0.6f);
        }
    }

    void drawNut (juce::Graphics& g, juce::Point<float> pivot)
    {
        // Corners sit at 30, 90, 150 degrees and so on, clockwise from the top, which puts level
        // flats at the top and bottom. nutRadius measures to the corners; the flats are only about
        // 16.5 from the centre.
        juce::Path hexagon;
        for (int i = 0; i < 6; ++i)
        {
            const auto corner = pivot.getPointOnCircumference (nutRadius, juce::MathConstants<float>::pi / 6.0f + (float) i * juce::MathConstants<float>::pi / 3.0f);
            // The first corner has to open the sub-path, since lineTo on an empty path would begin
            // at the image's origin.
            i == 0 ? hexagon.startNewSubPath (corner) : hexagon.lineTo (corner);
        }
        hexagon.closeSubPath();

        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillPath (hexagon, juce::AffineTransform::translation (1.5f, 2.5f));

        juce::ColourGradient steel (juce::Colour (0xffe9e6e0), pivot.translated (-14.0f, -16.0f), juce::Colour (0xff4c4a46), pivot.translated (14.0f, 16.0f), false);
        steel.addColour (0.45, juce::Colour (0xffa9a69f));
        g.setGradientFill (steel);
        g.fillPath (hexagon);

        // Each flat of the nut catches the light differently.
        for (int i = 0; i < 6; ++i)
        {
            const auto a0 = juce::MathConstants<float>::pi / 6.0f + (float) i * juce::MathConstants<float>::pi / 3.0f;
            const auto a1 = a0 + juce::MathConstants<float>::pi / 3.0f;
            // Cosine of the flat's middle angle, turned by 45 degrees. It lies between -1 and 1:
            // the sign picks black or white below, and the factor of 0.25, negated for white,
            // keeps the alpha between 0 and 0.25.
            const auto facing = std::cos ((a0 + a1) * 0.5f + juce::degreesToRadians (45.0f));
            juce::Path flat;
            // Two triangles make up one four-sided facet between 72 percent of the radius and the
            // full radius. The middle of the nut stays untinted around the bushing.
            flat.addTriangle (pivot.getPointOnCircumference (nutRadius * 0.72f, a0), pivot.getPointOnCircumference (nutRadius, a0), pivot.getPointOnCircumference (nutRadius, a1));
            flat.addTriangle (pivot.getPointOnCircumference (nutRadius * 0.72f, a0), pivot.getPointOnCircumference (nutRadius, a1), pivot.getPointOnCircumference (nutRadius * 0.72f, a1));
            g.setColour (facing > 0.0f ? juce::Colours::black.withAlpha (0.25f * facing) : juce::Colours::white.withAlpha (-0.25f * facing));
            g.fillPath (flat);
        }

        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.strokePath (hexagon, juce::PathStrokeType (0.8f));

        // The threaded bushing the lever comes out of.
        g.setColour (juce::Colour (0xff22211f));
        // Painted from the outside in. The collar's stroke covers radii 8.3 to 10.7, so a thin
        // dark line of this disc shows outside it and a wider one between it and the hole.
        g.fillEllipse (disc (pivot, 11.0f));
        juce::ColourGradient collar (juce::Colour (0xfff0ede6), pivot.translated (-8.0f, -8.0f), juce::Colour (0xff3a3835), pivot.translated (8.0f, 8.0f), false);
        g.setGradientFill (collar);
        g.drawEllipse (disc (pivot, 9.5f), 2.4f);
        g.setColour (juce::Colour (0xff0c0c0b));
        g.fillEllipse (disc (pivot, 6.5f));
    }

    juce::Path leverShape()
    {
        // Pointing up from the origin: a tapered shaft ending in a rounded bat.
        juce::Path lever;
        // The base is 12 wide and so fits the bushing's hole, 13 across, which makes the shaft
        // seem to come out of it.
        lever.startNewSubPath (-6.0f, 0.0f);
        lever.lineTo (-4.2f, -leverLength + 14.0f);
        lever.quadraticTo (-8.0f, -leverLength + 4.0f, -5.5f, -leverLength);
        // A quadratic curve passes halfway to its control point, so the tip ends at 52, not 54.
        lever.quadraticTo (0.0f, -leverLength - 4.0f, 5.5f, -leverLength);
        lever.quadraticTo (8.0f, -leverLength + 4.0f, 4.2f, -leverLength + 14.0f);
        lever.lineTo (6.0f, 0.0f);
        lever.closeSubPath();
        return lever;
    }

    void drawLever (juce::Graphics& g, juce::Point<float> pivot, bool up)
    {
        const auto lever = leverShape();
        // Down is a mirror image, not a half turn. The two look alike because the shape is
        // symmetrical about its own axis.
        const auto place = juce::AffineTransform::scale (1.0f, up ? 1.0f : -1.0f).translated (pivot);

        // The shadow falls down and to the right, longer when the lever points down
        // towards the light's far side.
        for (int i = 0; i < 5; ++i)
        {
            // Runs from 1 to 4.6, so the copies grow from 1.06 to about 1.28 times the lever's
            // width while moving from (4, 7) to (7.6, 10.6) pixels away. Their overlap darkens to
            // about 0.44.
            const auto spread = 1.0f + (float) i * 0.9f;
            g.setColour (juce::Colours::black.withAlpha (0.11f));
            g.fillPath (lever, juce::AffineTransform::scale (1.0f + 0.06f * spread, up ? 1.0f : -1.0f).translated (pivot.translated (3.0f + spread, 6.0f + spread)));
        }

        // The gradient is set in image coordinates and the transform moves only the path, so the
        // bright streak stays on the left whether the lever is up or down.
        g.setGradientFill (cylinderGradient (pivot.x - 8.0f, pivot.x + 8.0f, pivot.y));
        g.fillPath (lever, place);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.strokePath (lever, juce::PathStrokeType (0.7f), place);

        // A glint on the rounded end.
        const auto tip = pivot.translated (-1.5f, up ? -leverLength + 3.0f : leverLength - 3.0f);
        // Its centre is 1.5 left of the axis, near the bright streak, and 3 short of leverLength,
        // so the glint sits on the bat and not on its outline.
        juce::ColourGradient glint (juce::Colours::white.withAlpha (0.9f), tip, juce::Colours::transparentWhite, tip.translated (5.0f, 0.0f), true);
        g.setGradientFill (glint);
        g.fillEllipse (juce::Rectangle<float> (8.0f, 6.0f).withCentre (tip));
    }
} // namespace

// The pivot needs room around it, or parts are cut off at the image's edge: about 53 pixels above
// for a raised lever, 63 below for a lowered one and its shadow, 33 to the left and 37 to the
// right.
juce::Image drawToggleSwitch (int width, int height, juce::Point<float> pivot, bool leverUp)
{
    auto image = newImage (width, height);
    juce::Graphics g (image);

    // Back to front: the nut covers the plate's middle, and the lever has to come last to cover
    // the hole it rises from.
    drawPlate (g, pivot);
    drawNut (g, pivot);
    drawLever (g, pivot, leverUp);
    return image;
}

} // namespace ambrel::artwork
