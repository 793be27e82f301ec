// What the fuzz targets share: JUCE's message manager and one processor for the whole run.
#pragma once

#include "FuzzTarget.h"

#include <PluginProcessor.h>

#include <cstdint>
#include <cstdlib>

namespace ambrel::fuzz
{
/** JUCE's message manager and one processor, made once per fuzzing process, as a host
    keeps its plug-ins. Neither is destroyed: at exit, static objects go in an order that
    would shut JUCE down after its own list of singletons is gone. */
inline TallowAudioProcessor& processor()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto* instance = new TallowAudioProcessor();
    juce::ignoreUnused (juce);
    return *instance;
}

/** Stops the run with a crash that libFuzzer records with the input that caused it. */
#define AMBREL_FUZZ_CHECK(condition) \
    if (! (condition))               \
        std::abort();
} // namespace ambrel::fuzz
