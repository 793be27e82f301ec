// FaceplateLayers, the bottom of the picture: black, the lit faceplate, the unlit one over it, and the flicker patch.
#pragma once

#include "ScaledPicture.h"

namespace ambrel::ui
{
/**
    Draws the faceplates stretched over the whole editor: the lit one at full opacity and
    the unlit one over it at the fade's opacity. While the fade is at rest (nearly always)
    the black background and the two plates make the same opaque picture at every paint,
    so that picture is composed once for each resting look and copied.
*/
class FaceplateLayers
{
public:
    void draw (juce::Graphics&, const juce::Image& lit, const juce::Image& unlit, float dimLevel, juce::Rectangle<int> wholeEditor);

    /** The unlit plate once more, at the patch's opacity, inside the patch only. */
    void drawFlicker (juce::Graphics&, const juce::Image& unlit, float flickerAlpha, juce::Rectangle<int> flickerArea, juce::Rectangle<int> wholeEditor);

private:
    void drawLayers (juce::Graphics&, const juce::Image& lit, const juce::Image& unlit, float unlitOpacity, juce::Rectangle<int> wholeEditor);

    ScaledPicture litPicture, unlitPicture;
    juce::Image litPanel, darkPanel;
};
} // namespace ambrel::ui
