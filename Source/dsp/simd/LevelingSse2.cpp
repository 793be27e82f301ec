// The leveling pass for SSE2, which every x86-64 processor has; compiled with the build's
// baseline flags.
#include "LevelingKernel.h"
#include "LevelingKernels.h"

#if ! (XSIMD_WITH_SSE2)
#error "compile this file with the build's baseline flags"
#endif

namespace ambrel::dsp::LevelingPass::Kernels
{
float levelSse2 (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept
{
    return runLevelingKernel<xsimd::sse2> (left, right, numSamples, state, settings);
}
} // namespace ambrel::dsp::LevelingPass::Kernels
