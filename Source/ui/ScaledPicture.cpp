// ScaledPicture: draws through a scaled copy where the context allows it, and straight from the source elsewhere.
#include "ScaledPicture.h"

namespace ambrel::ui
{
bool ScaledPicture::canKeepScaledCopies (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
}

void ScaledPicture::draw (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, juce::Rectangle<int> destination)
{
    if (! image.isValid() || area.isEmpty() || destination.isEmpty())
        return;

    if (! canKeepScaledCopies (g))
    {
        g.drawImage (image, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(), area.getX(), area.getY(), area.getWidth(), area.getHeight());
        return;
    }

    if (source != image || sourceArea != area || scaled.getBounds() != destination.withZeroOrigin())
    {
        // The same scaled draw as straight into the editor, onto a transparent image;
        // copying that image over the editor then gives the same pixels.
        scaled = juce::Image (juce::Image::ARGB, destination.getWidth(), destination.getHeight(), true);
        juce::Graphics scaledGraphics (scaled);
        scaledGraphics.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        scaledGraphics.drawImage (image, 0, 0, destination.getWidth(), destination.getHeight(), area.getX(), area.getY(), area.getWidth(), area.getHeight());
        source = image;
        sourceArea = area;
    }

    g.drawImageAt (scaled, destination.getX(), destination.getY());
}
} // namespace ambrel::ui
