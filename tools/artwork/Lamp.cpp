// The power lamp in its three looks: dim, on and off.
#include "Artwork.h"

#include <cmath>

namespace ambrel::artwork
{
namespace
{
    // The lamp is laid out in a 100-unit box. drawIcon divides by the same 100 when it scales the
    // lamp, so a change here must be made there too.
    constexpr int size = 100;
    const juce::Point<float> centre { 50.0f, 50.0f };
    constexpr float bezelRadius = 33.0f;
    constexpr float jewelRadius = 23.0f;

    juce::Rectangle<float> disc (float radius) { return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre); }

    // The jewel's colours from the middle outwards: core at the centre, body halfway, rim at the
    // edge.
    struct Look
    {
        juce::Colour core, body, rim;
        float halo; // strength of the light spilled onto the panel
    };

    Look lookFor (LampLook look)
    {
        switch (look)
        {
            case LampLook::on:
                return { juce::Colour (0xfffff3c4), juce::Colour (0xffff8a1c), juce::Colour (0xffa02a08), 0.55f };
            case LampLook::off:
                return { juce::Colour (0xff8a3a18), juce::Colour (0xff5a1c0c), juce::Colour (0xff2c0d06), 0.08f };
            // Leaves the switch for the return below, which also serves a value that matches no
            // case.
            case LampLook::dim:
                break;
        }

        return { juce::Colour (0xff3c1610), juce::Colour (0xff260c08), juce::Colour (0xff140604), 0.0f };
    }

    void drawHalo (juce::Graphics& g, float strength)
    {
        if (strength <= 0.0f)
            return;

        // Fades to nothing at 49 units, just inside the box, so the glow is not cut off at the
        // image's edge.
        juce::ColourGradient halo (juce::Colour (0xffff9a3c).withAlpha (strength), centre, juce::Colour (0xffff7a20).withAlpha (0.0f), centre.translated (49.0f, 0.0f), true);
        // Makes the glow drop quickly and then trail off. For the lit lamp, alpha falls from 0.55
        // at the centre to about 0.19 at 27 units; the bezel covers the first 33, so the visible
        // part begins near 0.14.
        halo.addColour (0.55, juce::Colour (0xffff8a30).withAlpha (strength * 0.35f));
        g.setGradientFill (halo);
        g.fillEllipse (disc (49.0f));
    }

    void drawBezel (juce::Graphics& g)
    {
        // Four discs of radius 37 down to 34 overlap into a soft-edged shadow: alpha is 0.12 where
        // only the largest reaches and about 0.40 where all four do.
        for (int i = 4; i >= 1; --i)
        {
            g.setColour (juce::Colours::black.withAlpha (0.12f));
            g.fillEllipse (disc (bezelRadius + (float) i).translated (1.5f, 3.0f));
        }

        juce::ColourGradient chrome (juce::Colour (0xfff4f2ee), centre.translated (-22.0f, -26.0f), juce::Colour (0xff45423e), centre.translated (24.0f, 28.0f), false);
        // The stops go dark and then bright again before the dark end, which gives the look of
        // reflecting metal instead of a plain slope.
        chrome.addColour (0.35, juce::Colour (0xffb4b1aa));
        chrome.addColour (0.6, juce::Colour (0xff6d6a64));
        chrome.addColour (0.8, juce::Colour (0xffc9c6bf));
        g.setGradientFill (chrome);
        g.fillEllipse (disc (bezelRadius));

        // Knurling on the bezel's outer band.
        constexpr int teeth = 56;
        for (int i = 0; i < teeth; ++i)
        {
            const auto theta = juce::MathConstants<float>::twoPi * (float) i / (float) teeth;
            // Dark and light lines alternate. The number of teeth must stay even, or two dark ones
            // would meet where the circle closes.
            g.setColour (i % 2 == 0 ? juce::Colours::black.withAlpha (0.28f) : juce::Colours::white.withAlpha (0.18f));
            g.drawLine ({ centre.getPointOnCircumference (bezelRadius - 5.0f, theta), centre.getPointOnCircumference (bezelRadius - 0.5f, theta) }, 1.1f);
        }

        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawEllipse (disc (bezelRadius - 0.5f), 1.0f);

        // The lip that holds the jewel: a dark groove with a bright inner edge.
        g.setColour (juce::Colour (0xff1a1918));
        // The jewel, drawn later with radius 23, covers all but the outer 3.5 units of this disc.
        g.fillEllipse (disc (jewelRadius + 3.5f));
        // Dark at the top and bright at the bottom, the reverse of a raised edge lit from above,
        // so the lip looks recessed.
        juce::ColourGradient lip (juce::Colours::black, centre.translated (0.0f, -jewelRadius), juce::Colours::white.withAlpha (0.7f), centre.translated (0.0f, jewelRadius), false);
        g.setGradientFill (lip);
        g.drawEllipse (disc (jewelRadius + 1.5f), 1.5f);
    }

    void drawJewel (juce::Graphics& g, const Look& look)
    {
        juce::ColourGradient light (look.core, centre.translated (1.0f, 2.0f), look.rim, centre.translated (jewelRadius, 0.0f), true);
        light.addColour (0.5, look.body);
        g.setGradientFill (light);
        g.fillEllipse (disc (jewelRadius));

        // Facets: a ring of triangles, each a little lighter or darker by its slope.
        constexpr int facets = 12;
        const auto lightAngle = juce::degreesToRadians (-45.0f);

        for (int i = 0; i < facets; ++i)
        {
            const auto a0 = juce::MathConstants<float>::twoPi * (float) i / (float) facets;
            const auto a1 = juce::MathConstants<float>::twoPi * (float) (i + 1) / (float) facets;
            // Taken at the middle of the facet. Facet 10 spans 300 to 330 degrees and faces the
            // light squarely, giving 1; facet 4, opposite, gives -1.
            const auto facing = std::cos ((a0 + a1) * 0.5f - lightAngle);

            juce::Path facet;
            facet.addTriangle (centre.getPointOnCircumference (jewelRadius * 0.42f, (a0 + a1) * 0.5f), centre.getPointOnCircumference (jewelRadius, a0), centre.getPointOnCircumference (jewelRadius, a1));
            // The minus sign turns a negative facing into a positive alpha, so facets are
            // lightened by up to 0.16 and darkened by up to 0.22.
            g.setColour (facing > 0.0f ? juce::Colours::white.withAlpha (0.16f * facing) : juce::Colours::black.withAlpha (-0.22f * facing));
            g.fillPath (facet);
            g.setColour (juce::Colours::black.withAlpha (0.12f));
            g.strokePath (facet, juce::PathStrokeType (0.6f));
        }

        // The lens's own gloss, independent of whether it is lit.
        const auto spot = centre.translated (-8.0f, -10.0f);
        juce::ColourGradient glint (juce::Colours::white.withAlpha (0.75f), spot, juce::Colours::transparentWhite, spot.translated (9.0f, 0.0f), true);
        g.setGradientFill (glint);
        g.fillEllipse (juce::Rectangle<float> (16.0f, 11.0f).withCentre (spot));
    }
} // namespace

// Paints in the 100-unit box at the context's current origin and scale, back to front, without
// clearing what is there. A caller wanting another size or place sets a transform first, as
// drawIcon does.
void paintLamp (juce::Graphics& g, LampLook lampLook)
{
    const auto look = lookFor (lampLook);
    drawHalo (g, look.halo);
    drawBezel (g);
    drawJewel (g, look);
}

// At its natural size one unit is one pixel, so no transform is needed.
juce::Image drawLamp (LampLook lampLook)
{
    auto image = newImage (size, size);
    juce::Graphics g (image);
    paintLamp (g, lampLook);
    return image;
}

} // namespace ambrel::artwork
