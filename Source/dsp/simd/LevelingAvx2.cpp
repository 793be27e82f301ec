// The leveling pass for AVX2 with fused multiply-add, which the vector math uses (the
// recursions are compiled without contraction); this file alone is compiled with -mavx2 -mfma.
#include "LevelingKernel.h"
#include "LevelingKernels.h"

#if ! (XSIMD_WITH_AVX2 && XSIMD_WITH_FMA3_AVX2)
#error "compile this file with -mavx2 -mfma"
#endif

namespace ambrel::dsp::LevelingPass::Kernels
{
float levelAvx2 (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept
{
    return runLevelingKernel<xsimd::fma3<xsimd::avx2>> (left, right, numSamples, state, settings);
}
} // namespace ambrel::dsp::LevelingPass::Kernels
