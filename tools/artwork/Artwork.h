// The artwork generator's painters: faceplate, lamp, toggle switch, knob strip and needle meter.
#pragma once

#include "ArtworkCommon.h"

namespace ambrel::artwork
{
// The front panel. Lit and unlit differ only in the lettering and the power glyph
// (and their glow), because the editor cross-fades the two.
juce::Image drawFaceplate (const Fonts& fonts, bool lit);

enum class LampLook
{
    dim, // darkest, seen only while the lamp changes state
    on,  // fully lit
    off  // a faint glow while bypassed
};

juce::Image drawLamp (LampLook look);

// The lamp drawn into any graphics context, in a 100 x 100 box at the origin: scaled by
// the context's transform, it stays sharp at any size.
void paintLamp (juce::Graphics& g, LampLook look);

// The application's icon, size x size pixels: the lit power lamp on a tile of the
// faceplate's dark brushed metal.
juce::Image drawIcon (int size);

// A bat-handle toggle switch on its own transparent image; the lever points up or down.
juce::Image drawToggleSwitch (int width, int height, juce::Point<float> pivot, bool leverUp);

juce::Image drawKnobFrame (const KnobSpec& knob, int frame);
juce::Image drawKnobStrip (const KnobSpec& knob);

//==============================================================================
// The needle meter. The parts that never move are drawn once; each frame only adds
// the needle between them.
class MeterPainter
{
public:
    static constexpr int numFrames = ui::panel::meterFrames;
    static constexpr float fullScaleDb = ui::panel::meterFullScaleDb;

    MeterPainter (const Fonts& fonts, bool lit, int width, int height);

    juce::Image frame (int index) const;

    // Needle angle (radians, clockwise from 12 o'clock) for a gain reduction in dB.
    static float needleAngle (float reductionDb);

private:
    void drawBack (const Fonts& fonts);
    void drawFront (const Fonts& fonts);
    juce::AffineTransform toPixels() const;

    bool lit;
    int width, height;
    juce::Image back, front;
};

} // namespace ambrel::artwork
