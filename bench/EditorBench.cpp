// What one repaint of the editor costs: the timer repaints the whole window 30 times a
// second, so a paint has to stay well inside 33 ms at the largest size.
//
//   EditorPaint        the editor's own paint (scaled copies kept per size), as the host sees it
//   EditorPaintDark    the same while bypassed: both faceplates are drawn
//   DirectPaint        the same layers with every image resampled at every paint
//   FillAllBaseline    one plain fill of a picture of the same size
//
// Each runs at the default size (706 x 711) and the largest (1884 x 1896), with meter
// frames installed in a temporary home folder, so the meter is drawn too.

#include "DirectPainter.h"

#include <benchmark/benchmark.h>

namespace
{
using Access = EditorTestAccess;

/** Meter frames of the shipped size: a dial face with a needle, mostly transparent. */
void installFrames (const edtest::ScopedHome& home, std::initializer_list<int> indices)
{
    for (const auto* set : { "VUOn", "VUOff" })
    {
        for (auto index : indices)
        {
            juce::Image frame (juce::Image::ARGB, 758, 540, true);
            juce::Graphics g (frame);
            g.setColour (juce::Colour (0xfff4e7c4));
            g.fillRoundedRectangle (30.0f, 20.0f, 698.0f, 420.0f, 18.0f);
            g.setColour (juce::Colours::black);
            const auto angle = juce::jmap ((float) index, 0.0f, 200.0f, 0.8f, -0.8f);
            g.drawLine (juce::Line<float>::fromStartAndAngle ({ 379.0f, 500.0f }, 420.0f, angle), 3.0f);
            edtest::writePng (frame, edtest::frameFile (home.meterFolder (set), index));
        }
    }
}

struct Setup
{
    Setup()
    {
        installFrames (home, { 0, 60 });
    }

    /** The previous editor must be gone: it refers to the processor this replaces. */
    std::unique_ptr<TallowAudioProcessorEditor> open (int width, int height, bool bypassed)
    {
        processor = edtest::processorWithStoredSize (width, height);
        test::setRaw (*processor, "bypass", bypassed ? 1.0f : 0.0f);
        processor->meterReductionDb = -6.0f;
        auto e = edtest::openEditor (*processor);

        // Let the needle settle on its frame and load it, as the running timer would.
        for (int i = 0; i < 40; ++i)
            Access::tick (*e);

        return e;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    edtest::ScopedHome home;
    std::unique_ptr<TallowAudioProcessor> processor;
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

void setSizeLabel (benchmark::State& state)
{
    state.SetLabel (std::to_string (state.range (0)) + "x" + std::to_string (state.range (1)));
}

void paintEditor (benchmark::State& state, bool bypassed)
{
    auto editor = setup().open ((int) state.range (0), (int) state.range (1), bypassed);
    juce::Image picture (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

    {
        // The first paint at a size scales the images; every later one only copies them.
        juce::Graphics g (picture);
        editor->paintEntireComponent (g, true);
    }

    for (auto _ : state)
    {
        juce::Graphics g (picture);
        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (picture.getPixelAt (1, 1));
    }

    setSizeLabel (state);
}

void EditorPaint (benchmark::State& state) { paintEditor (state, false); }
void EditorPaintDark (benchmark::State& state) { paintEditor (state, true); }

void DirectPaint (benchmark::State& state)
{
    auto editor = setup().open ((int) state.range (0), (int) state.range (1), false);
    juce::Image picture (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (picture);
        edtest::paintDirectly (*editor, g);
        benchmark::DoNotOptimize (picture.getPixelAt (1, 1));
    }

    setSizeLabel (state);
}

void FillAllBaseline (benchmark::State& state)
{
    juce::Image picture (juce::Image::ARGB, (int) state.range (0), (int) state.range (1), true);

    for (auto _ : state)
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colours::black);
        benchmark::DoNotOptimize (picture.getPixelAt (1, 1));
    }

    setSizeLabel (state);
}

void sizes (benchmark::internal::Benchmark* b)
{
    b->Args ({ 706, 711 })->Args ({ 1884, 1896 })->Unit (benchmark::kMillisecond);
}
} // namespace

BENCHMARK (FillAllBaseline)->Apply (sizes);
BENCHMARK (EditorPaint)->Apply (sizes);
BENCHMARK (EditorPaintDark)->Apply (sizes);
BENCHMARK (DirectPaint)->Apply (sizes);

BENCHMARK_MAIN();
