// The leveling pass for NEON (Advanced SIMD), which every AArch64 processor has; compiled with
// the build's baseline flags (ARMv8-A).
#include "LevelingKernel.h"
#include "LevelingKernels.h"

#if ! (XSIMD_WITH_NEON64)
#error "compile this file for AArch64, whose baseline includes NEON"
#endif

namespace ambrel::dsp::LevelingPass::Kernels
{
float levelNeon (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept
{
    return runLevelingKernel<xsimd::neon64> (left, right, numSamples, state, settings);
}
} // namespace ambrel::dsp::LevelingPass::Kernels
