// The leveling pass for AVX-512 (foundation); this file alone is compiled with
// -mavx512f -mavx2 -mfma.
#include "LevelingKernel.h"
#include "LevelingKernels.h"

#if ! (XSIMD_WITH_AVX512F)
#error "compile this file with -mavx512f -mavx2 -mfma"
#endif

namespace ambrel::dsp::LevelingPass::Kernels
{
float levelAvx512 (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept
{
    return runLevelingKernel<xsimd::avx512f> (left, right, numSamples, state, settings);
}
} // namespace ambrel::dsp::LevelingPass::Kernels
