#pragma once

#include <PluginProcessor.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace fuzz
{
/** JUCE's message manager and one processor, made once per fuzzing process, as a host
    keeps its plug-ins. */
inline TallowAudioProcessor& processor()
{
    static juce::ScopedJuceInitialiser_GUI juce;
    static auto instance = std::make_unique<TallowAudioProcessor>();
    return *instance;
}

/** Stops the run with a crash that libFuzzer records with the input that caused it. */
#define AMBREL_FUZZ_CHECK(condition) \
    if (! (condition))               \
        std::abort();
} // namespace fuzz
