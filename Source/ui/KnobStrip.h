// KnobStrip, one knob drawn as the frame of its image strip that shows the slider's value.
#pragma once

#include "PanelScale.h"
#include "ScaledPicture.h"

namespace ambrel::ui
{
/**
    A knob's picture: its strip holds 101 frames on an 11 x 10 grid, read row by row, from
    the pointer at the minimum (frame 0) to the maximum (frame 100). The frame is picked
    linearly from the slider's value and drawn scaled at the knob's place in the table.
*/
class KnobStrip
{
public:
    explicit KnobStrip (const panel::Knob& knobInTable)
        : knob (knobInTable)
    {
    }

    /** Linear in the value, not in the parameter's normalised position: the strips are
        drawn for the stored 0..1 range. */
    static int frameIndex (float value, float minimum, float maximum);

    /** Where a frame lies in a strip: cells of strip width / 11 by strip height / 10. */
    static juce::Rectangle<int> frameArea (const juce::Image& strip, int frame);

    /** Where the frame is drawn in the editor: at the table's place, scaled, truncated. */
    juce::Rectangle<int> destination (const juce::Image& strip, PanelScale) const;

    void draw (juce::Graphics&, const juce::Image& strip, float value, float minimum, float maximum, PanelScale);

private:
    const panel::Knob& knob;
    ScaledPicture picture;
};
} // namespace ambrel::ui
