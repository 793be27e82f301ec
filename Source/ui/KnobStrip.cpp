// KnobStrip: from a value to a frame of the strip, and from the frame to the editor.
#include "KnobStrip.h"

namespace ambrel::ui
{
int KnobStrip::frameIndex (float value, float minimum, float maximum)
{
    return juce::jlimit (0, panel::knobFrames - 1, PanelScale::nearest (((value - minimum) * 100.0f) / (maximum - minimum)));
}

juce::Rectangle<int> KnobStrip::frameArea (const juce::Image& strip, int frame)
{
    const auto frameWidth = strip.getWidth() / panel::knobColumns;
    const auto frameHeight = strip.getHeight() / panel::knobRows;
    return { (frame % panel::knobColumns) * frameWidth, (frame / panel::knobColumns) * frameHeight, frameWidth, frameHeight };
}

juce::Rectangle<int> KnobStrip::destination (const juce::Image& strip, PanelScale scale) const
{
    const auto frameWidth = strip.getWidth() / panel::knobColumns;
    const auto frameHeight = strip.getHeight() / panel::knobRows;

    return { (int) ((float) knob.frameOrigin.x * scale.x),
             (int) ((float) knob.frameOrigin.y * scale.y),
             (int) ((float) frameWidth * scale.x),
             (int) ((float) frameHeight * scale.y) };
}

void KnobStrip::draw (juce::Graphics& g, const juce::Image& strip, float value, float minimum, float maximum, PanelScale scale)
{
    picture.draw (g, strip, frameArea (strip, frameIndex (value, minimum, maximum)), destination (strip, scale));
}
} // namespace ambrel::ui
