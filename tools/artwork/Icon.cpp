// The application's icon: the lit power lamp on a rounded tile of the faceplate's metal.
#include "Artwork.h"

namespace ambrel::artwork
{
juce::Image drawIcon (int size)
{
    auto image = newImage (size, size);
    juce::Graphics g (image);

    const auto s = (float) size;
    const auto tile = juce::Rectangle<float> (s, s).reduced (s * 0.04f);
    const auto corner = s * 0.18f;

    // The faceplate's paint: a dark warm grey, lighter towards the top.
    const auto paint = [] (float lum)
    { return juce::Colour::fromFloatRGBA (lum * 1.03f, lum, lum * 0.93f, 1.0f); };
    juce::ColourGradient metal (paint (0.30f), tile.getTopLeft(), paint (0.16f), tile.getBottomLeft(), false);
    g.setGradientFill (metal);
    g.fillRoundedRectangle (tile, corner);

    // A bevel: bright along the top edge, dark along the bottom, as the panel is lit.
    const auto edge = juce::jmax (1.0f, s / 64.0f);
    juce::ColourGradient bevel (juce::Colours::white.withAlpha (0.35f), tile.getTopLeft(), juce::Colours::black.withAlpha (0.5f), tile.getBottomLeft(), false);
    g.setGradientFill (bevel);
    g.drawRoundedRectangle (tile.reduced (edge * 0.5f), corner, edge);

    // The lamp fills most of the tile: its 100-unit box scaled to 1.1 times the tile, so
    // that the bezel spans about 70 % of it and the halo reaches the edges.
    const auto lampBox = tile.getWidth() * 1.1f;
    juce::Path outline;
    outline.addRoundedRectangle (tile, corner);
    g.saveState();
    g.reduceClipRegion (outline);
    g.addTransform (juce::AffineTransform::scale (lampBox / 100.0f).translated (tile.getCentreX() - lampBox * 0.5f, tile.getCentreY() - lampBox * 0.5f));
    paintLamp (g, LampLook::on);
    g.restoreState();
    return image;
}

} // namespace ambrel::artwork
