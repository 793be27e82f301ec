// The leveling pass in its fast form: the per-sample recursions run exactly as Leveler's scalar loop runs them, and the math that feeds none of them is computed a vector at a time, in a build chosen for the processor when the library loads.
#pragma once

#include <vector>

namespace ambrel::dsp::LevelingPass
{
/** What one block works with, fixed for the block: the settings and the coefficients of
    the units the scalar loop is made of (LevelDetector, StaticCurve, GainCell). */
struct Settings
{
    float thresholdDb = 0.0f;
    float ratioFactor = 0.0f;     // the share of the overshoot taken away
    float outputGain = 1.0f;      // linear, 0 at -100 dB or below
    float emphasis = 0.0f;        // 0..1
    float link = 0.0f;            // 0..1
    float lowpassCoefficient = 0; // the emphasis low-pass at 1 kHz
    float averaging = 0.0f;       // the 10 ms mean square
    float attack = 0.0f;          // 10 ms
    float fastRelease = 0.0f;     // 60 ms
    float slowRelease = 0.0f;     // 700 ms

    /** Detector amplitudes at or below this lie clearly below the knee, so their target
        reduction is exactly 0 without a logarithm; squared for the mean squares. */
    float kneeStartAmplitude = 0.0f;
    float kneeStartPower = 0.0f;
};

/** The detector and gain-cell state of the two channel slots. */
struct State
{
    float emphasisLowpass[2] {};
    float meanSquare[2] {};
    float reductionDb[2] {}; // positive reduces
};

/** Levels channels left and right in place (right null for mono, left null for a block
    without channels, which runs the detectors on silence and writes nothing) and returns
    the block's deepest reduction for the meter, in dB from -20 to 0. */
using Function = float (*) (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept;

/** The pass with the build chosen for this processor. */
float run (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept;

/** One vectorised build of the pass. */
struct Build
{
    const char* name; // "AVX-512", "AVX2+FMA", "SSE4.1", "SSE2", "NEON" or "native"
    Function run;
};

/** The build run() uses, chosen once when the library loads: the widest available, or
    the one the environment variable AMBREL_LEVELING_BUILD names (see chooseBuild). */
Build activeBuild() noexcept;

/** The available build called `requested` ("SSE2", say), so that a narrower build can be
    measured in a host on a processor that has wider ones; the widest available when there
    is no such build or `requested` is null. */
Build chooseBuild (const char* requested);

/** Every build this processor can run, widest first: for the tests and benchmarks. */
std::vector<Build> availableBuilds();
} // namespace ambrel::dsp::LevelingPass
