// What the editor's timer costs per tick: the tick itself and the repaint it asks for, as
// the window's peer would paint it (only inside the areas asked for), against painting the
// whole editor at every tick as the timer once did.
//
//   TickAndPaint/still|sweeping       the editor's own work per tick
//   TickAndWholePaint/still|sweeping  the same tick with a repaint of the whole editor
//   EditorPaint                       one whole repaint alone, as a host's expose event asks
//   DirectPaint                       the same layers with every image resampled at every paint
//   FillAllBaseline                   one plain fill of a picture of the same size
//   ResizeThenSweep                   a resize, then a second of ticks at the timer's pace
//
// Sizes 706 x 711 (default), 942 x 948 (the design size: frames need no scaling) and
// 1884 x 1896 (largest). The needle is still (a steady reduction) or sweeping (a new
// reduction every tick, moving between about 2 and 14 dB and back, so nearly every tick
// shows a new frame). The editor is measured once its frame learner has read every frame
// (a second or so after it opens, on the learner's own thread), as it runs from then on;
// until then a frame not learnt yet is read, decoded and scaled on the message thread,
// which ambrel_artwork_bench's decode+scale/loadScaled measures. The meter frames are the
// artwork generator's own, in its encoding, installed in a temporary home.

#include "Artwork.h"
#include "DirectPainter.h"
#include "FramePng.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>

namespace
{
using Access = ambrel::test::EditorTestAccess;
namespace art = ambrel::artwork;

void installFrames (const ambrel::test::ScopedHome& home)
{
    art::Fonts fonts;

    if (const auto error = fonts.load (juce::File (AMBREL_FONT_DIR)); error.isNotEmpty())
        std::cerr << "ambrel_editor_bench: " << error << " (frames drawn without lettering)" << std::endl;

    for (const auto lit : { true, false })
    {
        const art::MeterPainter painter (fonts, lit, ambrel::ui::panel::meterArea.width, ambrel::ui::panel::meterArea.height);
        const auto folder = home.meterFolder (lit ? "VUOn" : "VUOff");

        for (int index = 0; index < art::MeterPainter::numFrames; ++index)
            art::writePng (painter.frame (index), ambrel::test::frameFile (folder, index), art::meterFrameEncoding);
    }
}

struct Setup
{
    Setup() { installFrames (home); }

    /** The previous editor must be gone: it refers to the processor this replaces. */
    std::unique_ptr<ambrel::TallowAudioProcessorEditor> open (int width, int height, bool bypassed)
    {
        processor = ambrel::test::processorWithStoredSize (width, height);
        ambrel::test::setRaw (*processor, "bypass", bypassed ? 1.0f : 0.0f);
        processor->meterReductionDb = -6.0f;
        auto e = ambrel::test::openEditor (*processor);

        // Let the needle settle on its frame and load it, as the running timer would.
        for (int i = 0; i < 40; ++i)
            Access::tick (*e);

        auto& frames = Access::meterFrames (*e);
        ambrel::test::MeterTestAccess::waitUntilFramesLearnt (ambrel::test::MeterTestAccess::activeFrames (frames, bypassed), 60000);

        return e;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    ambrel::test::ScopedHome home;
    std::unique_ptr<ambrel::TallowAudioProcessor> processor;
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

/** The reduction the audio side publishes at a tick: steady, or a triangle of 60 ticks. */
float reductionAt (int tick, bool sweeping)
{
    if (! sweeping)
        return -6.0f;

    const auto phase = (float) (tick % 60) / 60.0f;
    return -2.0f - 12.0f * (1.0f - std::abs (2.0f * phase - 1.0f));
}

/** What the window's peer does with the areas a tick asked for: paints the editor with
    its picture clipped to them. */
void paintAsked (ambrel::TallowAudioProcessorEditor& editor, juce::Image& screen, bool whole)
{
    const auto& changes = Access::changedAreas (editor);

    if (whole)
    {
        juce::Graphics g (screen);
        editor.paintEntireComponent (g, true);
        return;
    }

    if (ambrel::test::isEmpty (changes))
        return;

    juce::LowLevelGraphicsSoftwareRenderer context (screen, {}, ambrel::test::toRectangleList (changes));
    juce::Graphics g (context);
    editor.paintEntireComponent (g, true);
}

void tickAndPaint (benchmark::State& state, bool sweeping, bool whole)
{
    auto editor = setup().open ((int) state.range (0), (int) state.range (1), false);
    auto screen = ambrel::test::render (*editor);
    auto& processor = *setup().processor;
    int tick = 0;
    double repaintedPixels = 0.0;

    for (auto _ : state)
    {
        processor.meterReductionDb = reductionAt (tick++, sweeping);

        Access::tick (*editor);
        paintAsked (*editor, screen, whole);

        for (const auto& area : Access::changedAreas (*editor))
            repaintedPixels += whole ? 0.0 : (double) area.getWidth() * area.getHeight();

        benchmark::DoNotOptimize (screen.getPixelAt (1, 1));
    }

    // The share of the editor painted per tick.
    const auto editorPixels = (double) editor->getWidth() * editor->getHeight();
    state.counters["painted"] = whole ? 1.0 : repaintedPixels / editorPixels / (double) juce::jmax (1, tick);
    setSizeLabel (state);
}

void TickAndPaint_still (benchmark::State& state) { tickAndPaint (state, false, false); }
void TickAndPaint_sweeping (benchmark::State& state) { tickAndPaint (state, true, false); }
void TickAndWholePaint_still (benchmark::State& state) { tickAndPaint (state, false, true); }
void TickAndWholePaint_sweeping (benchmark::State& state) { tickAndPaint (state, true, true); }

void EditorPaint (benchmark::State& state)
{
    auto editor = setup().open ((int) state.range (0), (int) state.range (1), false);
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

void DirectPaint (benchmark::State& state)
{
    auto editor = setup().open ((int) state.range (0), (int) state.range (1), false);
    juce::Image picture (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (picture);
        ambrel::test::paintDirectly (*editor, g);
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

/** A resize, then a second of the needle sweeping at the timer's own pace (33 ms a tick):
    the ticks right after a resize, while the meter's frames may not yet be known at the
    new size. Each iteration goes to the other of the default and the largest size. CPU
    time is the message thread's alone, or with processCpu the whole process's, the
    frame learner's thread included. */
void resizeThenSweep (benchmark::State& state)
{
    auto editor = setup().open (706, 711, false);
    auto& processor = *setup().processor;
    juce::Image screen (juce::Image::ARGB, ambrel::ui::panel::maximumWidth, ambrel::ui::panel::maximumHeight, true);
    int tick = 0;
    bool largest = false;

    for (auto _ : state)
    {
        largest = ! largest;
        editor->setSize (largest ? ambrel::ui::panel::maximumWidth : 706, largest ? ambrel::ui::panel::maximumHeight : 711);

        for (int i = 0; i < 30; ++i)
        {
            processor.meterReductionDb = reductionAt (tick++, true);
            Access::tick (*editor);
            paintAsked (*editor, screen, false);
            juce::Thread::sleep (ambrel::ui::PanelAnimation::tickIntervalMs);
        }
    }
}

void sizes (benchmark::internal::Benchmark* b)
{
    b->Args ({ 706, 711 })->Args ({ 942, 948 })->Args ({ 1884, 1896 })->Unit (benchmark::kMillisecond);
}
} // namespace

BENCHMARK (FillAllBaseline)->Apply (sizes);
BENCHMARK (TickAndPaint_still)->Apply (sizes);
BENCHMARK (TickAndWholePaint_still)->Apply (sizes);
BENCHMARK (TickAndPaint_sweeping)->Apply (sizes);
BENCHMARK (TickAndWholePaint_sweeping)->Apply (sizes);
BENCHMARK (EditorPaint)->Apply (sizes);
BENCHMARK (DirectPaint)->Apply (sizes);
BENCHMARK (resizeThenSweep)->Name ("ResizeThenSweep/messageThreadCpu")->Iterations (8)->Unit (benchmark::kMillisecond);
BENCHMARK (resizeThenSweep)->Name ("ResizeThenSweep/processCpu")->Iterations (8)->MeasureProcessCPUTime()->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
