// Picks the widest build of the leveling pass the processor runs.
#include "LevelingPass.h"

#include "simd/LevelingKernels.h"

#include <cstdlib>
#include <cstring>

namespace ambrel::dsp::LevelingPass
{
namespace
{
    std::vector<Build> supportedBuilds()
    {
#if AMBREL_LEVELING_X86_KERNELS
        // __builtin_cpu_supports, not xsimd's own detection: the compiler's check reads both
        // the processor's features and whether the operating system saves the wider
        // registers on a context switch (XCR0), and reports AVX only when it does. xsimd's
        // available_architectures() reads the feature bits alone, so on a system that does
        // not save the YMM or ZMM registers it would pick a build whose registers another
        // thread could silently overwrite.
        __builtin_cpu_init();
        std::vector<Build> list;

        if (__builtin_cpu_supports ("avx512f"))
            list.push_back ({ "AVX-512", Kernels::levelAvx512 });

        if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
            list.push_back ({ "AVX2+FMA", Kernels::levelAvx2 });

        if (__builtin_cpu_supports ("sse4.1"))
            list.push_back ({ "SSE4.1", Kernels::levelSse41 });

        list.push_back ({ "SSE2", Kernels::levelSse2 });
        return list;
#elif AMBREL_LEVELING_NEON_KERNEL
        // NEON is part of every AArch64 processor: nothing to choose at run time.
        return { { "NEON", Kernels::levelNeon } };
#else
        return { { "native", Kernels::levelNative } };
#endif
    }

    // Chosen while the library loads, so the audio thread never waits for it.
    const Build chosenBuild = chooseBuild (std::getenv ("AMBREL_LEVELING_BUILD"));
} // namespace

Build chooseBuild (const char* requested)
{
    const auto builds = supportedBuilds();

    for (const auto& build : builds)
        if (requested != nullptr && std::strcmp (build.name, requested) == 0)
            return build;

    return builds.front();
}

float run (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept
{
    return chosenBuild.run (left, right, numSamples, state, settings);
}

Build activeBuild() noexcept
{
    return chosenBuild;
}

std::vector<Build> availableBuilds()
{
    return supportedBuilds();
}
} // namespace ambrel::dsp::LevelingPass
