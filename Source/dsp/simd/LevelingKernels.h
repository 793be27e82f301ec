// The entry points of the leveling pass's builds, one per instruction set, each defined in a source compiled for its own (see Source/CMakeLists.txt); LevelingPass.cpp picks one.
#pragma once

#include "../LevelingPass.h"

namespace ambrel::dsp::LevelingPass::Kernels
{
float levelSse2 (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept;
float levelSse41 (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept;
float levelAvx2 (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept;
float levelAvx512 (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept;

/** For the instruction set the whole build targets (NEON on ARM, or any other). */
float levelNative (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept;
} // namespace ambrel::dsp::LevelingPass::Kernels
