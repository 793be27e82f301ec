// ScaledPicture, one embedded image kept scaled to the rectangle it is drawn into.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ambrel::ui
{
/**
    Draws part of an image scaled into a rectangle with high-quality resampling,
    through a copy kept at the rectangle's size: a paint at an unchanged size then only
    copies pixels instead of resampling the source again. The copy is redrawn whenever the
    image, the part of it or the rectangle's size changes.
*/
class ScaledPicture
{
public:
    void draw (juce::Graphics&, const juce::Image& image, juce::Rectangle<int> sourceArea, juce::Rectangle<int> destination);

    /** On a scaled context (a HiDPI display) a copy at the logical size would lose detail,
        so there every draw resamples the source. */
    static bool canKeepScaledCopies (juce::Graphics&);

private:
    juce::Image source;
    juce::Rectangle<int> sourceArea;
    juce::Image scaled;
};
} // namespace ambrel::ui
