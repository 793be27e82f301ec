// PowerLamp, the power lamp drawn as a cross-fade of its on, dim and off looks that follows the faceplate fade.
#pragma once

#include "PanelScale.h"
#include "ScaledPicture.h"

namespace ambrel::ui
{
/**
    At rest the lamp shows its on look alone (active) or its off look alone (bypassed). On
    the way between them the darkest look peaks: early when going dark, only at the very end
    when coming on.
*/
class PowerLamp
{
public:
    struct Weights
    {
        float on, dim, off;
    };

    /** The opacity of each look for a fade level and the way it is heading. */
    static Weights weightsFor (float dimLevel, float dimTarget);

    /** Where a look of the given pixel size is drawn in the editor. */
    static juce::Rectangle<int> destination (const juce::Image& look, PanelScale);

    void draw (juce::Graphics&, const juce::Image& onLook, const juce::Image& dimLook, const juce::Image& offLook, float dimLevel, float dimTarget, PanelScale);

private:
    ScaledPicture onPicture, dimPicture, offPicture;
};
} // namespace ambrel::ui
