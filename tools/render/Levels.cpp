// Levels of a render: the statistics over the file and the history in 10 ms windows.
#include "Levels.h"

#include <cmath>
#include <limits>

namespace ambrel::render
{
// Turns blocks of samples into decibel figures in two independent ways: running totals of peak and
// squares for a whole signal, and a series of short windows from which the gain reduction is
// derived. The totals carry over between the add calls, so windows need not line up with blocks.
// LevelHistory::finish has to follow the last block, or the samples of a partly filled window are
// missing from both reduction figures.
float toDecibels (double linear) noexcept
{
    return linear > 0.0 ? (float) (20.0 * std::log10 (linear)) : -std::numeric_limits<float>::infinity();
}

void LevelStatistics::add (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            peak = juce::jmax (peak, std::abs (samples[i]));
            sumOfSquares += (double) samples[i] * (double) samples[i];
        }
    }

    // Counts one value per sample and channel: 512 stereo samples add 1024, so the RMS averages
    // over the channels too. The cast comes first to multiply in 64 bits.
    valueCount += (juce::int64) numSamples * buffer.getNumChannels();
}

float LevelStatistics::peakDb() const noexcept { return toDecibels (peak); }

float LevelStatistics::rmsDb() const noexcept
{
    return valueCount > 0 ? toDecibels (std::sqrt (sumOfSquares / (double) valueCount)) : toDecibels (0.0);
}

//==============================================================================
LevelHistory::LevelHistory (double sampleRate, float gainDb)
    : windowLength (juce::jmax (1, juce::roundToInt (sampleRate * 0.01)))
    , windowSeconds (windowLength / sampleRate)
    , makeupGainDb (gainDb)
{
}

void LevelHistory::add (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int numSamples)
{
    const auto numChannels = juce::jmin (input.getNumChannels(), output.getNumChannels());
    // At least 1, so closeWindow does not divide by zero for a buffer without channels. The latest
    // count applies to the whole window, so it must not change between calls.
    channelsInWindow = juce::jmax (1, numChannels);

    for (int i = 0; i < numSamples; ++i)
    {
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto in = (double) input.getSample (channel, i);
            const auto out = (double) output.getSample (channel, i);
            inputEnergy += in * in;
            outputEnergy += out * out;
        }

        // At 48 kHz a window is 480 samples; a first block of 512 closes one and leaves 32 in the
        // next.
        if (++samplesInWindow == windowLength)
            closeWindow();
    }
}

void LevelHistory::finish()
{
    if (samplesInWindow > 0)
        closeWindow();
}

void LevelHistory::closeWindow()
{
    // Mean square over all channels, as in the summary: a stereo file with the same
    // signal on both sides reads as the mono file would.
    const auto valueCount = (double) samplesInWindow * channelsInWindow;
    const auto inputDb = toDecibels (std::sqrt (inputEnergy / valueCount));
    const auto outputDb = toDecibels (std::sqrt (outputEnergy / valueCount));
    // Input at -20 dB with +10 dB of gain would give -10 dB; an output of -14 dB therefore means 4
    // dB of reduction.
    const auto reduction = inputEnergy > 0.0 ? inputDb + makeupGainDb - outputDb : std::numeric_limits<float>::quiet_NaN();

    windows.push_back ({ inputDb, outputDb, reduction });
    samplesInWindow = 0;
    inputEnergy = outputEnergy = 0.0;
}

float LevelHistory::getLargestReductionDb() const noexcept
{
    // Starting at 0 means that windows with negative reduction, or no windows, give 0.
    auto largest = 0.0f;

    for (auto& w : windows)
        if (! std::isnan (w.reductionDb))
            largest = juce::jmax (largest, w.reductionDb);

    return largest;
}

float LevelHistory::getAverageReductionDb() const noexcept
{
    double sum = 0.0;
    int count = 0;

    // A plain mean of the decibel values. Negative ones count, and a short last window weighs as
    // much as a full one.
    for (auto& w : windows)
    {
        if (! std::isnan (w.reductionDb))
        {
            sum += w.reductionDb;
            ++count;
        }
    }

    return count > 0 ? (float) (sum / count) : 0.0f;
}
} // namespace ambrel::render
