// The main of the benchmarks that run JUCE: its message manager and the timers of its image cache.
#pragma once

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <functional>

/** Starts JUCE, registers the benchmarks that need it running (if any), and runs the
    benchmarks that the command line asks for. */
inline int runJuceBenchmarks (int argc, char** argv, const std::function<void()>& registerBenchmarks = {})
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (registerBenchmarks)
        registerBenchmarks();

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
