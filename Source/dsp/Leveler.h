// The leveling pass: two detector, curve and gain-cell slots, the stereo link between them and the output gain, run sample by sample over a block.
#pragma once

#include "GainCell.h"
#include "LevelDetector.h"
#include "LevelingPass.h"
#include "StaticCurve.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ambrel::dsp
{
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

        bool operator== (const Settings& other) const noexcept;
    };

    /** The two forms of the pass. The fast one (the default) runs the per-sample
        recursions exactly as the reference does and computes the rest a vector at a time
        (see LevelingPass.h); its output stays within 1e-5 of full scale of the
        reference's. The reference is the pass written one sample at a time from the
        units, in the order it is defined. */
    enum class Form
    {
        fast,
        reference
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

    /** Chooses the form of the pass that process runs. */
    void setForm (Form newForm) noexcept { form = newForm; }

    /** Runs the fast form with this build of it rather than the one chosen for the
        processor, so that the tests and benchmarks can hold each build to the reference. */
    void setFastBuild (LevelingPass::Function build) noexcept { fastBuild = build; }

    /** The smoothed reduction of slot 0 (left) or 1 (right), in dB; positive reduces. */
    float getReductionDb (int slot) const noexcept { return cells[slot].getReductionDb(); }

    /** The detector state of slot 0 or 1. */
    LevelDetector::State getDetectorState (int slot) const noexcept { return detectors[slot].getState(); }

private:
    float processReference (float* left, float* right, int numSamples) noexcept;
    float processFast (float* left, float* right, int numSamples) noexcept;
    void restartNonFiniteSlots() noexcept;
    void updateFastSettings() noexcept;

    LevelDetector detectors[2];
    GainCell cells[2];
    StaticCurve curve;
    float outputGain = 1.0f;
    float link = 0.0f;

    Settings settings;
    bool settingsGiven = false;
    Form form = Form::fast;
    LevelingPass::Function fastBuild = LevelingPass::run;

    // The same settings and the units' coefficients, as the fast form takes them.
    LevelingPass::Settings fastSettings;
};
} // namespace ambrel::dsp
