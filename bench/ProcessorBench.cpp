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
//                adapter's own cost
//   levelingPass/<form>/<scene>/48000/<mono|stereo>/512
//                the leveling pass alone (Leveler): the scalar reference against the
//                fast form in each vector build this processor can run (the widest is
//                the one processBlock uses)
//
// x_realtime is seconds of audio per second of CPU. A narrower run:
//   ambrel_processor_bench --benchmark_filter='48000/stereo/512$'

#include "../tests/Lv2AdapterHost.h"
#include "JuceBenchmarkMain.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
enum class Scene
{
    leveling,
    quiet,
    fading,
    bypassed
};

const char* nameOf (Scene scene)
{
    switch (scene)
    {
        case Scene::leveling:
            return "leveling";
        case Scene::quiet:
            return "quiet";
        case Scene::fading:
            return "fading";
        case Scene::bypassed:
            return "bypassed";
    }

    return "";
}

/** Two seconds of a program-like signal with peaks near `peak`, played in a loop, so the
    detector sees moving material rather than one block over and over. */
class ProgramSignal
{
public:
    ProgramSignal (double rate, float peak)
        : buffer (2, (int) (rate * 2.0))
    {
        juce::Random random (7);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = (double) i / rate;
            const auto swell = 0.55 + 0.45 * std::sin (juce::MathConstants<double>::twoPi * 2.5 * t);
            const auto chord = 0.5 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * t)
                               + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 277.2 * t);
            const auto noise = 0.2 * (random.nextDouble() - 0.5);
            buffer.setSample (0, i, (float) (peak * (swell * chord + noise)));
            buffer.setSample (1, i, (float) (peak * (swell * 0.8 * chord - noise)));
        }
    }

    /** Copies the next block of the loop into block. */
    void next (juce::AudioBuffer<float>& block)
    {
        const auto n = block.getNumSamples();

        if (position + n > buffer.getNumSamples())
            position = 0;

        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, buffer, ch, position, n);

        position += n;
    }

private:
    juce::AudioBuffer<float> buffer;
    int position = 0;
};

struct Setting
{
    Scene scene;
    double rate;
    int channels;
    int block;
};

void reportRealtimeFactor (benchmark::State& state, const Setting& s)
{
    state.SetItemsProcessed (state.iterations() * s.block);
    state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations() * s.block / s.rate, benchmark::Counter::kIsRate);
}

std::unique_ptr<TallowAudioProcessor> preparedProcessor (const Setting& s)
{
    auto p = std::make_unique<TallowAudioProcessor>();
    const auto set = s.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p->setBusesLayout (layout);
    p->setRateAndBufferSizeDetails (s.rate, s.block);

    auto setText = [&p] (const char* id, const char* text)
    {
        auto* param = p->parameters.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (param->getValueForText (text)));
    };

    setText ("peakReduction", "-30");
    setText ("gain", "0");
    setText ("bypass", s.scene == Scene::bypassed ? "On" : "Off");
    p->prepareToPlay (s.rate, s.block);
    return p;
}

/** Flips the bypass whenever the last fade has had time to finish, so that a fade runs
    through every block. */
class FadeKeeper
{
public:
    FadeKeeper (TallowAudioProcessor& p, double rate)
        : bypass (*p.parameters.getParameter ("bypass"))
        , fadeLength (juce::jmax (32, juce::roundToInt (rate * 0.008)))
    {
    }

    void beforeBlock (int blockSize)
    {
        if (sinceFlip >= fadeLength)
        {
            bypass.setValueNotifyingHost (bypass.getValue() < 0.5f ? 1.0f : 0.0f);
            sinceFlip = 0;
        }

        sinceFlip += blockSize;
    }

private:
    juce::RangedAudioParameter& bypass;
    int fadeLength;
    int sinceFlip = 1 << 30;
};

void processBlock (benchmark::State& state, Setting s)
{
    auto p = preparedProcessor (s);
    ProgramSignal signal (s.rate, s.scene == Scene::quiet ? 0.01f : 1.0f);
    FadeKeeper fades (*p, s.rate);
    juce::AudioBuffer<float> buffer (s.channels, s.block);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        signal.next (buffer);

        if (s.scene == Scene::fading)
            fades.beforeBlock (s.block);

        p->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportRealtimeFactor (state, s);
}

/** The fast form in one of its builds, or (with no build) the scalar reference. */
void levelingPass (benchmark::State& state, Setting s, LevelingPass::Function build)
{
    ProgramSignal signal (s.rate, s.scene == Scene::quiet ? 0.01f : 1.0f);
    Leveler leveler;
    leveler.prepare ((float) s.rate);
    leveler.setSettings ({ -30.0f, 0.0f, 0.0f, 1.0f, false });

    if (build != nullptr)
        leveler.setFastBuild (build);
    else
        leveler.setForm (Leveler::Form::reference);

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
    test::Lv2AdapterHost host (s.block, s.rate);
    host.run (s.block);

    // After the first run has taken the ports' defaults, the settings of processBlock's
    // bench; the ports do not change again, so no run overrides them.
    auto& p = host.processor();

    for (auto [id, text] : { std::pair { "peakReduction", "-30" }, { "gain", "0" }, { "bypass", "Off" } })
    {
        auto* param = p.parameters.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (param->getValueForText (text)));
    }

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

juce::String layoutName (int channels) { return channels == 1 ? "mono" : "stereo"; }

void registerAll()
{
    const int blocks[] = { 32, 64, 128, 256, 512, 1024, 2048, 4096 };

    for (auto channels : { 1, 2 })
        for (auto block : blocks)
            benchmark::RegisterBenchmark (("baselineCopy/" + layoutName (channels) + "/" + juce::String (block)).toRawUTF8(),
                                          baselineCopy,
                                          Setting { Scene::leveling, 48000.0, channels, block });

    auto passes = LevelingPass::availableBuilds();
    passes.insert (passes.begin(), { "scalar", nullptr });

    for (const auto& pass : passes)
        for (auto scene : { Scene::leveling, Scene::quiet })
            for (auto channels : { 1, 2 })
                benchmark::RegisterBenchmark (("levelingPass/" + juce::String (pass.name) + "/" + nameOf (scene) + "/48000/" + layoutName (channels) + "/512").toRawUTF8(),
                                              levelingPass,
                                              Setting { scene, 48000.0, channels, 512 },
                                              pass.run);

    for (auto block : { 64, 512 })
        benchmark::RegisterBenchmark (("lv2Run/leveling/48000/stereo/" + juce::String (block)).toRawUTF8(),
                                      lv2Run,
                                      Setting { Scene::leveling, 48000.0, 2, block });

    for (auto scene : { Scene::leveling, Scene::quiet, Scene::fading, Scene::bypassed })
        for (auto rate : { 44100.0, 48000.0, 96000.0 })
            for (auto channels : { 1, 2 })
                for (auto block : blocks)
                    benchmark::RegisterBenchmark (("processBlock/" + juce::String (nameOf (scene)) + "/" + juce::String ((int) rate) + "/" + layoutName (channels) + "/" + juce::String (block)).toRawUTF8(),
                                                  processBlock,
                                                  Setting { scene, rate, channels, block });
}
} // namespace

int main (int argc, char** argv)
{
    return runJuceBenchmarks (argc, argv, registerAll);
}
