// Rendering an audio file through the processor: the level history and statistics, the summary, and setting parameters from text.
#pragma once

#include "RenderOptions.h"

#include <PluginProcessor.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <limits>
#include <vector>

namespace render
{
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

struct RenderSummary
{
    juce::File input, output;
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 numSamples = 0;
    juce::String outputFormat; // e.g. "WAV, 32-bit float"
    juce::String settings;     // the parameters as their text forms

    LevelStatistics inputLevel, outputLevel;
    float largestReductionDb = 0.0f, averageReductionDb = 0.0f;

    double elapsedSeconds = 0.0;

    double durationSeconds() const noexcept { return sampleRate > 0.0 ? (double) numSamples / sampleRate : 0.0; }
    double realTimeFactor() const noexcept;
};

struct RenderResult
{
    juce::String error;      // one line; empty on success
    juce::StringArray notes; // things worth knowing that are not errors
    RenderSummary summary;

    bool ok() const noexcept { return error.isEmpty(); }
};

/** Called after each block with the fraction of the file done; returning false stops
    the render, which then fails and leaves nothing behind. */
using ProgressCallback = std::function<bool (double fraction)>;

/** Reads options.input, runs it through a TallowAudioProcessor block by block and writes
    options.output (and the plot and state file if asked). Either everything asked for
    is written, or nothing is and the result carries the reason. */
RenderResult renderFile (const RenderOptions& options, const ProgressCallback& progress = {});

/** Sets one parameter from its text form exactly as a host's text entry does. Returns an
    error for text that is not a value of that parameter; sets note when the value had
    to be clamped into the parameter's range. */
juce::String setParameterFromText (TallowAudioProcessor& processor,
                                   const juce::String& parameterID,
                                   const juce::String& text,
                                   juce::String& note);

/** The parameters as a person reads them, e.g. "Comp, Peak Reduction -35.0 dB, ...". */
juce::String describeSettings (TallowAudioProcessor& processor);

/** What --list-presets prints: each factory preset's name and its settings, one a line. */
juce::String formatPresetList();

/** The summary that ambrel-render prints. */
juce::String formatSummary (const RenderSummary& summary);

/** dBFS of a linear level; minus infinity for 0. */
float toDecibels (double linear) noexcept;
} // namespace render
