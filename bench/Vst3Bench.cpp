// The VST3 adapter's own cost: one process() of the built VST3, hosted through the VST3 SDK's interfaces alone, next to processBlock called directly in the same run.
//
//   processBlock/leveling/48000/stereo/<64|512>   our processor called directly, in place, as
//                ambrel_processor_bench times it
//   vst3Process/leveling/48000/stereo/<64|512>    one IAudioProcessor::process() of the built
//                plug-in on the same signal and settings, with separate input and output
//                buffers, a transport and the (empty) parameter-change lists a DAW passes:
//                beyond processBlock at the same size, what JUCE's VST3 adapter costs
//   vst3ProcessAutomated/leveling/48000/stereo/<64|512>   the same with Gain and Peak
//                Reduction each moving every 32 samples, so that every block is processed in
//                pieces: against vst3Process, what dense automation costs
//   vst3ProcessBaseline/leveling/48000/stereo/<64|512>    vst3Process of another build, named
//                by AMBREL_VST3_BASELINE_BUNDLE (a copy of an earlier build's bundle), so
//                that a change to the adapter is weighed against the build before it in the
//                same run; left out when the variable is not set
//
// No JUCE hosting class stands between: they add work of their own that no DAW does. Before
// timing, vst3Process checks that the plug-in's output matches processBlock's over a second
// of the scene, so both sides level the same audio with the same settings; the automated one
// checks that its points change the output, so that they are taken and not passed over.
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

// Dense automation: a point every 32 samples on each of two parameters, alternating between
// two values near the scene's, so that every point is a change the processor takes.
constexpr int automationSpacing = 32;

void queueDenseAutomation (HostedVst3& hosted, const Vst3ParameterIds& ids, int blockSize)
{
    const auto gain = ids.idOf ("Gain"), peakReduction = ids.idOf ("Peak Reduction");

    for (int offset = 0; offset < blockSize; offset += automationSpacing)
    {
        const auto up = (offset / automationSpacing) % 2 == 1;
        hosted.parameterChanges.add (gain, offset, up ? 0.27 : 0.25);
        hosted.parameterChanges.add (peakReduction, offset, up ? 0.52 : 0.5);
    }
}

/** One second of the scene through the hosted plug-in, as the timed loop plays it. */
juce::AudioBuffer<float> playSecond (HostedVst3& hosted, const Setting& s)
{
    ProgramSignal signal (s.rate, 1.0f);
    const auto numBlocks = (int) s.rate / s.block;
    juce::AudioBuffer<float> played (2, numBlocks * s.block);

    for (int n = 0; n < numBlocks; ++n)
    {
        signal.next (hosted.input);
        hosted.process();

        for (int channel = 0; channel < 2; ++channel)
            played.copyFrom (channel, n * s.block, hosted.outputChannel (channel), s.block);
    }

    return played;
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int channel = 0; channel < 2; ++channel)
        if (! std::equal (a.getReadPointer (channel), a.getReadPointer (channel) + a.getNumSamples(), b.getReadPointer (channel)))
            return false;

    return true;
}

enum class Automation
{
    none,
    dense
};

void vst3Process (benchmark::State& state, const Vst3Module& module, Setting s, Automation automation)
{
    juce::MemoryBlock sceneState;
    preparedProcessor (s)->getStateInformation (sceneState);
    HostedVst3 hosted (module, s.rate, s.block, sceneState);

    if (hosted.error.isNotEmpty())
    {
        state.SkipWithError (hosted.error.toRawUTF8());
        return;
    }

    if (automation == Automation::none)
    {
        ProgramSignal agreementSignal (s.rate, 1.0f);
        const auto difference = largestDifferenceFromProcessBlock (hosted, *preparedProcessor (s), (int) s.rate / s.block, [&] (auto& block, int)
                                                                   { agreementSignal.next (block); });

        if (! (difference <= sameLevelingTolerance))
        {
            state.SkipWithError (("the plug-in's output differs from processBlock's by " + juce::String (difference)).toRawUTF8());
            return;
        }
    }
    else
    {
        const Vst3ParameterIds ids (module);
        HostedVst3 still (module, s.rate, s.block, sceneState);

        if (ids.error.isNotEmpty() || still.error.isNotEmpty())
        {
            state.SkipWithError ((ids.error + still.error).toRawUTF8());
            return;
        }

        // The points stay queued, so that every block the loop times carries them.
        queueDenseAutomation (hosted, ids, s.block);

        if (sameSamples (playSecond (hosted, s), playSecond (still, s)))
        {
            state.SkipWithError ("the automation's points did not change the output");
            return;
        }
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

/** Every benchmark runs this many iterations when AMBREL_BENCH_ITERATIONS gives a count: for
    counting instructions under callgrind, where two builds compared must level the same
    stretch of the signal, call for call. */
void fixIterationsIfAsked (benchmark::internal::Benchmark* registered)
{
    const auto iterations = juce::SystemStats::getEnvironmentVariable ("AMBREL_BENCH_ITERATIONS", {}).getLargeIntValue();

    if (iterations > 0)
        registered->Iterations (iterations);
}

void registerAll (const Vst3Module& module, const Vst3Module* baseline)
{
    for (auto block : { 64, 512 })
    {
        const Setting s { Scene::leveling, 48000.0, 2, block };
        fixIterationsIfAsked (benchmark::RegisterBenchmark (benchmarkName ("processBlock", s).c_str(), processBlock, s));
        fixIterationsIfAsked (benchmark::RegisterBenchmark (benchmarkName ("vst3Process", s).c_str(), [&module, s] (benchmark::State& state)
                                                            { vst3Process (state, module, s, Automation::none); }));
        fixIterationsIfAsked (benchmark::RegisterBenchmark (benchmarkName ("vst3ProcessAutomated", s).c_str(), [&module, s] (benchmark::State& state)
                                                            { vst3Process (state, module, s, Automation::dense); }));

        if (baseline != nullptr)
            fixIterationsIfAsked (benchmark::RegisterBenchmark (benchmarkName ("vst3ProcessBaseline", s).c_str(), [baseline, s] (benchmark::State& state)
                                                                { vst3Process (state, *baseline, s, Automation::none); }));
    }
}

/** The module inside the bundle that AMBREL_VST3_BASELINE_BUNDLE names, or none. */
std::unique_ptr<Vst3Module> baselineModule()
{
    const auto bundle = juce::SystemStats::getEnvironmentVariable ("AMBREL_VST3_BASELINE_BUNDLE", {});

    if (bundle.isEmpty())
        return {};

    const juce::File folder (bundle);
    const auto built = juce::File (AMBREL_VST3_MODULE);
    return std::make_unique<Vst3Module> (folder.getChildFile ("Contents").getChildFile (built.getParentDirectory().getFileName()).getChildFile (folder.getFileNameWithoutExtension() + ".so"));
}
} // namespace

int main (int argc, char** argv)
{
    const Vst3Module module (moduleFile());
    const auto baseline = baselineModule();

    for (const auto* loaded : { &module, static_cast<const Vst3Module*> (baseline.get()) })
    {
        if (loaded != nullptr && loaded->error.isNotEmpty())
        {
            std::fprintf (stderr, "%s\n", loaded->error.toRawUTF8());
            return 1;
        }
    }

    return runJuceBenchmarks (argc, argv, [&module, &baseline]
                              { registerAll (module, baseline.get()); });
}
