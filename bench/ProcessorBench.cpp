// The audio path's benchmark: processBlock as a host calls it and the leveling pass alone, next to a plain copy of the same audio as the baseline of the same run.
//
//   processBlock/<scene>/<rate>/<mono|stereo>/<block>
//     leveling   a swelling chord with noise, 20 dB over the threshold: the gain cell is
//                always reducing, attacking and releasing in turn
//     quiet      the same signal 40 dB down, below the knee: no reduction at all
//     fading     the bypass switched whenever the previous 8 ms fade has ended, so every
//                block cross-fades
//     bypassed   bypass on: the input passes untouched
//   baselineCopy/<mono|stereo>/<block>   copying the block in, which every run above does too
//   lv2Run/leveling/48000/stereo/<64|512>   the LV2 adapter's run() around processBlock, on
//                the leveling scene: beyond processBlock/leveling at the same size, the
//                adapter's own cost (the VST3 adapter's is ambrel_vst3_bench's, Vst3Bench.cpp: it
//                loads the built plug-in, so it is a program of its own)
//   levelingPass/<form>/<scene>/48000/<mono|stereo>/512
//                the leveling pass alone (Leveler): the scalar reference against the
//                fast form in each vector build this processor can run (the widest is
//                the one processBlock uses)
//
// x_realtime is seconds of audio per second of CPU. A narrower run:
//   ambrel_processor_bench --benchmark_filter='48000/stereo/512$'

#include "../tests/Lv2AdapterHost.h"
#include "JuceBenchmarkMain.h"
#include "ProcessorScenes.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
using namespace ambrel::bench;

/** The fast form in one of its builds, or (with no build) the scalar reference. */
void levelingPass (benchmark::State& state, Setting s, ambrel::dsp::LevelingPass::Function build)
{
    ProgramSignal signal (s.rate, s.scene == Scene::quiet ? 0.01f : 1.0f);
    ambrel::dsp::Leveler leveler;
    leveler.prepare ((float) s.rate);
    leveler.setSettings ({ -30.0f, 0.0f, 0.0f, 1.0f, false });

    if (build != nullptr)
        leveler.setFastBuild (build);
    else
        leveler.setForm (ambrel::dsp::Leveler::Form::reference);

    juce::AudioBuffer<float> buffer (s.channels, s.block);
    juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        signal.next (buffer);
        leveler.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportRealtimeFactor (state, s);
}

void baselineCopy (benchmark::State& state, Setting s)
{
    ProgramSignal signal (s.rate, 1.0f);
    juce::AudioBuffer<float> buffer (s.channels, s.block);

    for (auto _ : state)
    {
        signal.next (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportRealtimeFactor (state, s);
}

/** The LV2 adapter's run() around the same processBlock as processBlock/leveling: the
    ports read, the block handed over in pieces of the prepared size, the event output
    cleared. Its input ports read the block the signal was copied into, as processBlock's
    buffer does, so what it takes beyond processBlock/leveling at the same size is the
    adapter's own cost. */
void lv2Run (benchmark::State& state, Setting s)
{
    ambrel::test::Lv2AdapterHost host (s.block, s.rate);
    host.run (s.block);

    // After the first run has taken the ports' defaults, the settings of processBlock's
    // bench; the ports do not change again, so no run overrides them.
    applySceneSettings (host.processor(), s.scene);

    ProgramSignal signal (s.rate, 1.0f);
    juce::AudioBuffer<float> buffer (2, s.block);

    for (int channel = 0; channel < 2; ++channel)
        host.plugin->connect ((uint32_t) channel, buffer.getWritePointer (channel));

    for (auto _ : state)
    {
        signal.next (buffer);
        host.plugin->run ((uint32_t) s.block);
        benchmark::DoNotOptimize (host.output (0).data());
    }

    reportRealtimeFactor (state, s);
}

void registerAll()
{
    const int blocks[] = { 32, 64, 128, 256, 512, 1024, 2048, 4096 };

    for (auto channels : { 1, 2 })
        for (auto block : blocks)
            benchmark::RegisterBenchmark (("baselineCopy/" + layoutName (channels) + "/" + juce::String (block)).toRawUTF8(),
                                          baselineCopy,
                                          Setting { Scene::leveling, 48000.0, channels, block });

    auto passes = ambrel::dsp::LevelingPass::availableBuilds();
    passes.insert (passes.begin(), { "scalar", nullptr });

    for (const auto& pass : passes)
        for (auto scene : { Scene::leveling, Scene::quiet })
            for (auto channels : { 1, 2 })
                benchmark::RegisterBenchmark (("levelingPass/" + juce::String (pass.name) + "/" + nameOf (scene) + "/48000/" + layoutName (channels) + "/512").toRawUTF8(),
                                              levelingPass,
                                              Setting { scene, 48000.0, channels, 512 },
                                              pass.run);

    for (auto block : { 64, 512 })
    {
        const Setting s { Scene::leveling, 48000.0, 2, block };
        benchmark::RegisterBenchmark (benchmarkName ("lv2Run", s).c_str(), lv2Run, s);
    }

    for (auto scene : { Scene::leveling, Scene::quiet, Scene::fading, Scene::bypassed })
        for (auto rate : { 44100.0, 48000.0, 96000.0 })
            for (auto channels : { 1, 2 })
                for (auto block : blocks)
                {
                    const Setting s { scene, rate, channels, block };
                    benchmark::RegisterBenchmark (benchmarkName ("processBlock", s).c_str(), processBlock, s);
                }
}
} // namespace

int main (int argc, char** argv)
{
    return runJuceBenchmarks (argc, argv, registerAll);
}
