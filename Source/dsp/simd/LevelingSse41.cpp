// The leveling pass for SSE4.1; this file alone is compiled with -msse4.1.
#include "LevelingKernel.h"
#include "LevelingKernels.h"

#if ! (XSIMD_WITH_SSE4_1)
#error "compile this file with -msse4.1"
#endif

namespace ambrel::dsp::LevelingPass::Kernels
{
float levelSse41 (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept
{
    return runLevelingKernel<xsimd::sse4_1> (left, right, numSamples, state, settings);
}
} // namespace ambrel::dsp::LevelingPass::Kernels
