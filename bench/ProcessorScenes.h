// The audio benchmarks' common ground: the scenes, the looped program signal, a processor set up as the benches set it, and processBlock timed on them.
#pragma once

#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace ambrel::bench
{
enum class Scene
{
    leveling,
    quiet,
    fading,
    bypassed
};

inline const char* nameOf (Scene scene)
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

inline juce::String layoutName (int channels) { return channels == 1 ? "mono" : "stereo"; }

/** "<what>/<scene>/<rate>/<mono|stereo>/<block>", the form every bench on a scene is named in,
    so that a filter picks the same setting out of each. */
inline std::string benchmarkName (const char* what, const Setting& s)
{
    return (juce::String (what) + "/" + nameOf (s.scene) + "/" + juce::String ((int) s.rate) + "/" + layoutName (s.channels) + "/" + juce::String (s.block)).toStdString();
}

inline void reportRealtimeFactor (benchmark::State& state, const Setting& s)
{
    state.SetItemsProcessed (state.iterations() * s.block);
    state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations() * s.block / s.rate, benchmark::Counter::kIsRate);
}

/** The settings every scene is measured at: a threshold of -30 dBFS, unity output gain, and
    the bypass as the scene wants it. Set through the parameters' own text forms. */
inline void applySceneSettings (TallowAudioProcessor& p, Scene scene)
{
    const std::pair<const char*, const char*> settings[] = { { "peakReduction", "-30" },
                                                             { "gain", "0" },
                                                             { "bypass", scene == Scene::bypassed ? "On" : "Off" } };

    for (auto [id, text] : settings)
    {
        auto* param = p.parameters.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (param->getValueForText (text)));
    }
}

inline std::unique_ptr<TallowAudioProcessor> preparedProcessor (const Setting& s)
{
    auto p = std::make_unique<TallowAudioProcessor>();
    const auto set = s.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p->setBusesLayout (layout);
    p->setRateAndBufferSizeDetails (s.rate, s.block);
    applySceneSettings (*p, s.scene);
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

/** processBlock as a host calls it, in place, on the next block of the scene's signal. */
inline void processBlock (benchmark::State& state, Setting s)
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
} // namespace ambrel::bench
