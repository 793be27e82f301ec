// The VST3 adapter's own cost: one process() of the built VST3, hosted through the VST3 SDK's interfaces alone, next to processBlock called directly in the same run.
//
//   processBlock/leveling/48000/stereo/<64|512>   our processor called directly, in place, as
//                ambrel_processor_bench times it
//   vst3Process/leveling/48000/stereo/<64|512>    one IAudioProcessor::process() of the built
//                plug-in on the same signal and settings, with separate input and output
//                buffers, a transport and the (empty) parameter-change lists a DAW passes:
//                beyond processBlock at the same size, what JUCE's VST3 adapter costs
//
// No JUCE hosting class stands between: they add work of their own that no DAW does. Before
// timing, vst3Process checks that the plug-in's output matches processBlock's over a second
// of the scene, so both sides level the same audio with the same settings.
//
// The module is the build's (Ambrel_VST3); AMBREL_VST3_BUNDLE names another bundle, as for
// the host tests. Measured in Release (figures, and where the adapter's time goes, in
// docs/PERFORMANCE.md):
//   build/release/bench/ambrel_vst3_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

#include "JuceBenchmarkMain.h"
#include "ProcessorScenes.h"

#include "Vst3SdkHost.h"

namespace
{
using namespace ambrel::bench;
using namespace ambrel::test;

// Rounding apart, the plug-in and the processor run the same code; the leveling pass's own
// agreement rule is 1e-5 of full scale.
constexpr float sameLevelingTolerance = 1.0e-5f;

void vst3Process (benchmark::State& state, const Vst3Module& module, Setting s)
{
    juce::MemoryBlock sceneState;
    preparedProcessor (s)->getStateInformation (sceneState);
    HostedVst3 hosted (module, s.rate, s.block, sceneState);

    if (hosted.error.isNotEmpty())
    {
        state.SkipWithError (hosted.error.toRawUTF8());
        return;
    }

    ProgramSignal agreementSignal (s.rate, 1.0f);
    const auto difference = largestDifferenceFromProcessBlock (hosted, *preparedProcessor (s), (int) s.rate / s.block, [&] (auto& block, int)
                                                               { agreementSignal.next (block); });

    if (! (difference <= sameLevelingTolerance))
    {
        state.SkipWithError (("the plug-in's output differs from processBlock's by " + juce::String (difference)).toRawUTF8());
        return;
    }

    ProgramSignal signal (s.rate, 1.0f);

    for (auto _ : state)
    {
        signal.next (hosted.input);
        hosted.process();
        benchmark::DoNotOptimize (hosted.output.getReadPointer (0));
    }

    reportRealtimeFactor (state, s);
}

void registerAll (const Vst3Module& module)
{
    for (auto block : { 64, 512 })
    {
        const Setting s { Scene::leveling, 48000.0, 2, block };
        benchmark::RegisterBenchmark (benchmarkName ("processBlock", s).c_str(), processBlock, s);
        benchmark::RegisterBenchmark (benchmarkName ("vst3Process", s).c_str(), [&module, s] (benchmark::State& state)
                                      { vst3Process (state, module, s); });
    }
}
} // namespace

int main (int argc, char** argv)
{
    const Vst3Module module (moduleFile());

    if (module.error.isNotEmpty())
    {
        std::fprintf (stderr, "%s\n", module.error.toRawUTF8());
        return 1;
    }

    return runJuceBenchmarks (argc, argv, [&module]
                              { registerAll (module); });
}
