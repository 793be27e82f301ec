// The leveling pass for the instruction set the whole build targets, wherever neither the
// x86-64 builds nor the AArch64 one are compiled (see Source/CMakeLists.txt).
#include "LevelingKernel.h"
#include "LevelingKernels.h"

namespace ambrel::dsp::LevelingPass::Kernels
{
float levelNative (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept
{
    return runLevelingKernel<xsimd::default_arch> (left, right, numSamples, state, settings);
}
} // namespace ambrel::dsp::LevelingPass::Kernels
