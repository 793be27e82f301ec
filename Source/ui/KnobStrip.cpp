// KnobStrip: from a value to a frame of the strip, and from the frame to the editor.
#include "KnobStrip.h"

namespace ambrel::ui
{
// Draws a knob in three steps that draw() chains: the value gives a frame number, the number gives
// a cell of the strip, and the cell is scaled onto the editor.
int KnobStrip::frameIndex (float value, float minimum, float maximum)
{
    return panel::knobFrameFor (value, minimum, maximum);
}

juce::Rectangle<int> KnobStrip::frameArea (const juce::Image& strip, int frame)
{
    const auto cell = panel::knobCell (strip.getWidth(), strip.getHeight(), frame);
    return { cell.x, cell.y, cell.width, cell.height };
}

juce::Rectangle<int> KnobStrip::destination (const juce::Image& strip, PanelScale scale) const
{
    // Frame 0 serves for any frame, since only the cell's width and height are used.
    const auto cell = panel::knobCell (strip.getWidth(), strip.getHeight(), 0);

    // Each number is truncated by itself: an origin of 101 at scale 1.5 gives 151.
    return { (int) ((float) knob.frameOrigin.x * scale.x),
             (int) ((float) knob.frameOrigin.y * scale.y),
             (int) ((float) cell.width * scale.x),
             (int) ((float) cell.height * scale.y) };
}

void KnobStrip::draw (juce::Graphics& g, const juce::Image& strip, float value, float minimum, float maximum, PanelScale scale)
{
    picture.draw (g, strip, frameArea (strip, frameIndex (value, minimum, maximum)), destination (strip, scale));
}
} // namespace ambrel::ui
