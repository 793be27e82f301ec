// PanelImages, the twelve images embedded in the plug-in, decoded once per process through JUCE's image cache.
#pragma once

#include "PanelLayout.h"

#include <juce_graphics/juce_graphics.h>

namespace ambrel::ui
{
/**
    The editor's embedded pictures, named as the editor uses them. They come from
    juce::ImageCache, so every editor of the process shares one decode of each; an image
    that cannot be found or decoded stays null, and whatever needs it is not drawn.
*/
struct PanelImages
{
    PanelImages();

    /** The decoded image of one entry of the panel table, or a null image. */
    static juce::Image load (const panel::EmbeddedImage&);

    juce::Image peakReductionKnobStrip;
    juce::Image hfEmphasisKnobStrip;
    juce::Image gainKnobStrip;
    juce::Image faceplateLit;
    juce::Image faceplateUnlit;
    juce::Image powerDimImage;
    juce::Image powerOnImage;
    juce::Image powerOffImage;
    juce::Image modeSwitchComp;
    juce::Image modeSwitchLimit;
    juce::Image linkSwitchOff;
    juce::Image linkSwitchOn;
};
} // namespace ambrel::ui
