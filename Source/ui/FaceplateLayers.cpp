// FaceplateLayers: the faceplate cross-fade, composed once per resting look, and the flicker patch.
#include "FaceplateLayers.h"

namespace ambrel::ui
{
// Paints the editor's background from two plates, and the flicker patch over it. With the fade at
// either end, draw() copies a panel composed earlier through drawLayers(); during the fade it
// calls drawLayers() directly. A panel is renewed only when its bounds differ from wholeEditor, so
// that rectangle must start at 0, 0, as image bounds do, or each such paint would compose again.
void FaceplateLayers::draw (juce::Graphics& g, const juce::Image& lit, const juce::Image& unlit, float dimLevel, juce::Rectangle<int> wholeEditor)
{
    // Clamping lets the exact comparisons below work: a level of 1.2 becomes 1.0 and counts as at
    // rest.
    const auto unlitOpacity = juce::jlimit (0.0f, 1.0f, dimLevel);

    // Composed pixels are exactly those the three layers would give.
    if ((unlitOpacity == 0.0f || unlitOpacity == 1.0f) && ScaledPicture::canKeepScaledCopies (g))
    {
        auto& panel = unlitOpacity == 0.0f ? litPanel : darkPanel;

        if (panel.getBounds() != wholeEditor)
        {
            juce::Image composed (juce::Image::ARGB, wholeEditor.getWidth(), wholeEditor.getHeight(), true);
            juce::Graphics composer (composed);
            composer.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            drawLayers (composer, lit, unlit, unlitOpacity, wholeEditor);
            panel = composed.convertedToFormat (juce::Image::RGB); // opaque, so nothing is lost
        }

        // drawImageAt() uses the context's current opacity, so it is reset first.
        g.setOpacity (1.0f);
        g.drawImageAt (panel, 0, 0);
        return;
    }

    drawLayers (g, lit, unlit, unlitOpacity, wholeEditor);
}

void FaceplateLayers::drawLayers (juce::Graphics& g, const juce::Image& lit, const juce::Image& unlit, float unlitOpacity, juce::Rectangle<int> wholeEditor)
{
    g.fillAll (juce::Colours::black);
    g.setOpacity (1.0f);
    litPicture.draw (g, lit, lit.getBounds(), wholeEditor);
    g.setOpacity (unlitOpacity);
    unlitPicture.draw (g, unlit, unlit.getBounds(), wholeEditor);
}

void FaceplateLayers::drawFlicker (juce::Graphics& g, const juce::Image& unlit, float flickerAlpha, juce::Rectangle<int> flickerArea, juce::Rectangle<int> wholeEditor)
{
    // Written as a negation so that a NaN alpha also returns here.
    if (! (flickerAlpha > 0.0f && flickerArea.getWidth() > 0 && flickerArea.getHeight() > 0))
        return;

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (flickerArea);
    g.setOpacity (flickerAlpha);
    unlitPicture.draw (g, unlit, unlit.getBounds(), wholeEditor);
}
} // namespace ambrel::ui
