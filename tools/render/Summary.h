// What a render did, as ambrel-render prints it.
#pragma once

#include "Levels.h"

namespace ambrel::render
{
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

/** The summary that ambrel-render prints. */
juce::String formatSummary (const RenderSummary& summary);
} // namespace ambrel::render
