// The entry points of the leveling pass's builds, one per instruction set, each defined in a source compiled for its own (see Source/CMakeLists.txt); LevelingPass.cpp picks one.
#pragma once

#include "../LevelingPass.h"

namespace ambrel::dsp::LevelingPass::Kernels
{
float levelSse2 (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept;
float levelSse41 (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept;
float levelAvx2 (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept;
float levelAvx512 (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept;
float levelNeon (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept;

/** For the instruction set the whole build targets, where no other build is compiled (32-bit
    ARM, MSVC, several macOS architectures at once). */
float levelNative (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept;
} // namespace ambrel::dsp::LevelingPass::Kernels
