// The levels of a render: input and output level per 10 ms window, the gain reduction they imply, and peak and RMS over the whole file.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace ambrel::render
{
/** dBFS of a linear level; minus infinity for 0. */
float toDecibels (double linear) noexcept;

/** Levels of one short stretch of the file, in dBFS over all channels. */
struct LevelWindow
{
    float inputDb;
    float outputDb;
    float reductionDb; // positive = reduction; NaN where the input is digital silence
};

/** Input and output level per window of about 10 ms, and the gain reduction they imply:
    output level minus input level minus the output gain. Keeps three floats per window
    and nothing of the audio, so it stays small for long files. */
class LevelHistory
{
public:
    LevelHistory (double sampleRate, float gainDb);

    /** Adds numSamples of matching input and output (all channels). */
    void add (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int numSamples);

    /** Closes a last, partly filled window. */
    void finish();

    const std::vector<LevelWindow>& getWindows() const noexcept { return windows; }
    double getWindowSeconds() const noexcept { return windowSeconds; }

    float getLargestReductionDb() const noexcept;
    float getAverageReductionDb() const noexcept;

private:
    void closeWindow();

    int windowLength;
    double windowSeconds;
    float makeupGainDb;

    int samplesInWindow = 0;
    int channelsInWindow = 1;
    double inputEnergy = 0.0, outputEnergy = 0.0;
    std::vector<LevelWindow> windows;
};

/** Peak and mean-square level over a whole signal. */
struct LevelStatistics
{
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    juce::int64 valueCount = 0;

    void add (const juce::AudioBuffer<float>& buffer, int numSamples);
    float peakDb() const noexcept;
    float rmsDb() const noexcept;
};
} // namespace ambrel::render
