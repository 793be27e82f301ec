// A long offline run of programme through the processor, and what it measured.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <ostream>

/** A long offline run of programme through the processor, driven the way a host drives it
    during a long session: blocks of varying size, automation of every parameter arriving on
    the audio thread between blocks, its own bypass switched, the host's bypass engaged for
    stretches, and the project autosaved now and then. */
namespace ambrel::test::soak
{
struct Settings
{
    double programmeSeconds = 300.0;
    double sampleRate = 48000.0;
    int maximumBlockSize = 1024;
    juce::int64 seed = 1;

    /** Called every progressReportSeconds of programme with the fraction done. */
    std::function<void (double)> onProgress;
    double progressReportSeconds = 300.0;
};

struct Figures
{
    double programmeSeconds = 0.0, wallSeconds = 0.0;
    juce::int64 blocks = 0, emptyBlocks = 0, hostBypassedBlocks = 0;
    juce::int64 automationChanges = 0, ownBypassToggles = 0, saves = 0;

    juce::int64 nonFiniteSamples = 0;
    juce::int64 subnormalSamples = 0;
    juce::int64 samplesOverBound = 0; // louder than the input times the largest gain allows
    juce::int64 soundFromSilence = 0; // non-zero output for a zero input sample
    juce::int64 meterOutOfRange = 0;  // published reduction outside -20..0 or not finite
    std::size_t allocationsOnAudioThread = 0;

    float gainBound = 0.0f; // the largest output / input ratio the gain range allows
    float inputPeak = 0.0f, outputPeak = 0.0f, largestRatio = 0.0f;
    float deepestMeterDb = 0.0f;

    std::size_t heapAfterWarmUp = 0, heapAtEnd = 0;
    std::size_t residentAfterWarmUp = 0, residentAtEnd = 0;
    bool parametersInRange = false;
};

Figures run (const Settings&);

void printTo (std::ostream&, const Figures&);
} // namespace ambrel::test::soak
