// The leveling pass for the instruction set the whole build targets: NEON on ARM, and the
// baseline wherever no run-time choice is compiled (see Source/CMakeLists.txt).
#include "LevelingKernel.h"
#include "LevelingKernels.h"

namespace ambrel::dsp::LevelingPass::Kernels
{
float levelNative (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept
{
    return runLevelingKernel<xsimd::default_arch> (left, right, numSamples, state, settings);
}
} // namespace ambrel::dsp::LevelingPass::Kernels
