// The offline renderer on a long file, as a multiple of real time: four minutes of stereo programme at 44.1 kHz (24-bit WAV) rendered to a 32-bit float WAV, with the leveler working and, as the baseline of the same run, bypassed (reading, copying and writing alone).
// The files live in a temporary folder that is removed afterwards.

#include "JuceBenchmarkMain.h"
#include "Renderer.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
constexpr double rate = 44100.0;
constexpr double seconds = 240.0;

class LongFile
{
public:
    LongFile()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("ambrel-render-bench-" + juce::String::toHexString (juce::Random().nextInt64())))
    {
        folder.createDirectory();
        write (input());
    }

    ~LongFile() { folder.deleteRecursively(); }

    juce::File input() const { return folder.getChildFile ("program.wav"); }
    juce::File output() const { return folder.getChildFile ("leveled.wav"); }

private:
    static void write (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
        juce::AudioBuffer<float> block (2, 4096);
        juce::Random random (3);
        const auto total = (juce::int64) (rate * seconds);

        for (juce::int64 start = 0; start < total; start += block.getNumSamples())
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto t = (double) (start + i) / rate;
                const auto swell = 0.55 + 0.45 * std::sin (juce::MathConstants<double>::twoPi * 0.7 * t);
                const auto tone = 0.5 * std::sin (juce::MathConstants<double>::twoPi * 196.0 * t);
                const auto noise = 0.2 * (random.nextDouble() - 0.5);
                block.setSample (0, i, (float) (swell * tone + noise));
                block.setSample (1, i, (float) (swell * tone - noise));
            }

            writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
        }
    }

    juce::File folder;
};

void renderLongFile (benchmark::State& state, const char* bypass)
{
    static const LongFile file;

    ambrel::render::RenderOptions options;
    options.input = file.input();
    options.output = file.output();
    options.parameterTexts = { { "peakReduction", "-30" }, { "bypass", bypass } };

    for (auto _ : state)
    {
        const auto result = ambrel::render::renderFile (options);

        if (! result.ok())
            state.SkipWithError (result.error.toRawUTF8());
    }

    state.counters["x_realtime"] = benchmark::Counter (seconds * (double) state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE (renderLongFile, leveling, "Off")->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (renderLongFile, bypassed, "On")->Unit (benchmark::kMillisecond)->Iterations (3);

int main (int argc, char** argv)
{
    return runJuceBenchmarks (argc, argv);
}
