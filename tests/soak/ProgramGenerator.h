// Endless, repeatable stereo programme material for long runs.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ambrel::test::soak
{
/** Endless, repeatable stereo programme material for long runs: sections of a few seconds
    each of tones, noise, drum-like bursts, near-silence, digital silence and full-scale
    peaks, at levels from -70 to 0 dBFS, sometimes with one channel much louder than the
    other. Cheap enough per sample that an hour of it costs less than processing it. */
class ProgramGenerator
{
public:
    ProgramGenerator (double sampleRate, juce::int64 seed);

    /** Fills every channel of the buffer (one or two) with the next samples. */
    void fill (juce::AudioBuffer<float>& buffer);

    /** The largest absolute sample value ever produced. */
    float peak() const noexcept { return largest; }

private:
    enum class Kind
    {
        tones,
        noise,
        bursts,
        nearSilence,
        digitalSilence,
        fullScale,
        numKinds
    };

    void startSection();
    float nextSample (int channel) noexcept;
    float bipolarNoise() noexcept;

    double rate;
    juce::Random random;

    Kind kind = Kind::tones;
    int samplesLeft = 0;
    float level[2] {};

    // Three sine oscillators per channel, advanced by rotation (no sin per sample).
    float re[2][3] {}, im[2][3] {}, stepRe[2][3] {}, stepIm[2][3] {};
    float burstEnvelope = 0.0f, burstDecay = 0.0f;
    int samplesToNextBurst = 0;
    float noiseMemory[2] {};
    float largest = 0.0f;
};
} // namespace ambrel::test::soak
