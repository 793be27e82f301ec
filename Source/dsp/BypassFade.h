// The plug-in's own bypass: the state machine that follows the bypass switch, and the 8 ms equal-power cross-fade between the processed and the dry signal.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ambrel::dsp
{
class BypassFade
{
public:
    /** Settles in the given state with no fade running, and makes room for a dry copy of
        blocks of up to this many channels and samples. */
    void prepare (float sampleRate, bool bypassed, int numChannels, int maximumBlockSize);

    /** Takes the switch's state at the start of a block. A change starts a fade unless one
        is running; that one finishes in its first direction, and the state then follows the
        switch without a fade. Before any prepare, the fade length is worked out here. */
    void setTarget (bool bypassed, float sampleRate) noexcept;

    /** Ends any fade and settles on the given side at once, keeping the storage prepare
        made: safe on the audio thread. */
    void reset (bool bypassed) noexcept;

    /** True once a fade into bypass has ended: the block passes untouched and the leveling
        rests. */
    bool isFullyBypassed() const noexcept { return bypassActive && fadeRemaining == 0; }

    /** Keeps the unprocessed block for the cross-fade, when one runs in this block (call it
        after setTarget). Allocates only for a block larger than prepared for, and keeps the
        larger storage. */
    void keepDryCopy (const juce::AudioBuffer<float>& input);

    /** While a fade runs, mixes the kept dry block into the processed one, every channel,
        and moves the fade on by the block's length. */
    void process (juce::AudioBuffer<float>& processed) noexcept;

    /** 8 ms of samples, halves rounded away from zero, at least 32. */
    static int fadeLengthFor (float sampleRate) noexcept;

private:
    void mixSample (juce::AudioBuffer<float>& processed, int index, int position) const noexcept;

    int fadeLength = 0;    // 0 until prepared or first used
    int fadeRemaining = 0; // samples of the running fade still to come; 0 = none
    int fadeDirection = 0; // +1 into bypass, -1 out of it, 0 idle
    bool bypassTarget = false;
    bool bypassActive = false;

    // The unprocessed side of the cross-fade, sized in prepare so that blocks up to the
    // announced size copy into it without allocating.
    juce::AudioBuffer<float> dryBuffer;
};
} // namespace ambrel::dsp
