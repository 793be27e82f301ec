// PanelAnimation, the state the editor's timer advances: the faceplate fade, the flicker patch and the meter needle.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ambrel::ui
{
/**
    What the panel shows between two paints, advanced once per timer tick (33 ms) and read
    by painting. The fields are plain so that painting reads them as they are.

    - The faceplate cross-fades to its unlit look within a few ticks when bypassed, and
      comes back slowly (dimLevel towards dimTarget).
    - While the panel is fully lit, a faint patch of the unlit faceplate now and then
      appears, drifts, bounces off the edges and fades (the flicker fields).
    - The needle falls fast towards the published gain reduction and returns slowly, as a
      leveling amplifier's meter does (meterDb).
*/
class PanelAnimation
{
public:
    /** The editor's timer interval: about thirty ticks a second, smooth enough for a needle. */
    static constexpr int tickIntervalMs = 33;

    /** What one tick reads. */
    struct Inputs
    {
        bool bypassParameterOn = false; // the parameter's own value: the fade follows it
        bool bypassButtonOn = false;    // the power button: the needle rests while it is on
        float publishedReductionDb = 0.0f;
        int width = 0, height = 0; // the editor, in pixels
    };

    /** Shows the bypassed or active look at once, without a fade. */
    void startFrom (bool bypassed);

    /** Advances the fade, then the flicker, then the needle. */
    void tick (const Inputs&);

    /** The meter frame for the needle: 0 at 0 dB, a tenth of a decibel per frame, 200 at -20 dB and below. */
    int meterFrame() const { return meterFrameFor (meterDb); }
    static int meterFrameFor (float db);

    //==============================================================================
    float dimLevel = 0.0f;  // opacity of the unlit faceplate over the lit one: 0 lit, 1 dark
    float dimTarget = 0.0f; // 1 while bypassed

    juce::Random random; // randomly seeded; the flicker's only source of chance
    float flickerAlpha = 0.0f;
    juce::Rectangle<int> flickerArea;   // editor pixels
    juce::Point<float> flickerVelocity; // editor pixels per second

    float meterDb = 0.0f; // -20 to 0; 0 is no gain reduction

private:
    void advanceFade();
    void advanceFlicker (int width, int height);
    void startFlickerPatch (int width, int height);
    void moveFlickerPatch (int width, int height);
    void advanceMeter (float targetDb);
};
} // namespace ambrel::ui
