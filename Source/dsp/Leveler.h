// The leveling pass: two detector, curve and gain-cell slots, the stereo link between them and the output gain, run sample by sample over a block.
#pragma once

#include "GainCell.h"
#include "LevelDetector.h"
#include "StaticCurve.h"

#include <juce_audio_basics/juce_audio_basics.h>

class Leveler
{
public:
    /** What the controls ask for, in the units they show. Until settings are given the pass
        uses these: a 0 dBFS threshold, Comp, unity gain, no emphasis, channels apart. */
    struct Settings
    {
        float thresholdDb = 0.0f;
        float outputGainDb = 0.0f;
        float emphasis = 0.0f; // 0..1
        float link = 0.0f;     // 0 = each channel on its own, 1 = both from the mean
        bool limit = false;
    };

    /** Works at 44.1 kHz until prepared. */
    Leveler() noexcept;

    /** Sets the coefficients for a sample rate and forgets what was heard. */
    void prepare (float sampleRate) noexcept;

    /** Forgets what was heard: no level, no reduction. */
    void reset() noexcept;

    /** Takes the settings for the blocks that follow; a change acts at once, as a step. */
    void setSettings (const Settings& settings) noexcept;

    /** Levels channels 0 and 1 in place (a single channel as mono, further channels not at
        all) and returns the block's deepest reduction for the meter, in dB from -20 to 0.
        A buffer without channels runs the detectors on silence. */
    float process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The same on raw channels: left may be null (no channels), right null for mono. */
    float process (float* left, float* right, int numSamples) noexcept;

    /** The smoothed reduction of slot 0 (left) or 1 (right), in dB; positive reduces. */
    float getReductionDb (int slot) const noexcept { return cells[slot].getReductionDb(); }

private:
    void restartNonFiniteSlots() noexcept;

    LevelDetector detectors[2];
    GainCell cells[2];
    StaticCurve curve;
    float outputGain = 1.0f;
    float link = 0.0f;
};
