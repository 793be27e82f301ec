// What the editor pays when the meter needle reaches a frame it has not scaled yet: read
// and decode the frame file, then scale it to cover the meter's area on screen with
// high-quality resampling. At 30 frames per second the whole tick has 33 ms.
//
// Real meter frames are drawn into a temporary folder first, at the size the generator
// ships (758 x 540) and at two larger sizes for comparison.
//
// "graphics" is the scaling step as a plain juce::Graphics draw (what the editor did at
// first, kept here as the baseline); "loadScaled" is the editor's own frame loader;
// "resampler" is its scaler alone, and "pixman" pixman's SIMD bilinear scaling of the same
// frames, which is faster but strays further from JUCE's drawing than the editor allows.
//
// "decode/juce" is JUCE's PNG loader, "decode/spng" the editor's reader (libspng), on the
// same files; "decode/spng/<encoding>" reads frames written in other PNG encodings, with
// their size on disk beside the time.
//
// Today the editor decodes each frame once, on a thread of its own ("learn": decode and keep
// the pixels where the frame differs from the first, per frame; a set is 201 of them), and
// a tick with the needle moving only changes the shown image in place ("show/learnt": from
// one frame to the next, as the needle moves at most tick by tick).

#include "Artwork.h"
#include "FramePng.h"
#include "MeterTestAccess.h"
#include "PixmanResampler.h"
#include "PluginEditor.h"
#include "ui/meter/FrameFileReader.h"
#include "ui/meter/ImageResampler.h"
#include "ui/meter/ShownFrame.h"

#include <benchmark/benchmark.h>
#include <spng.h>

#include <iostream>
#include <memory>

namespace
{
namespace art = ambrel::artwork;

struct Size
{
    const char* name;
    int width, height;
};

// The meter's area at the default editor size (706 x 711) and at the largest (1884 x 1896).
const Size meterSizes[] { { "meter 568x405", 568, 405 }, { "meter 1516x1080", 1516, 1080 } };

// Frame-file sizes, all 758:540.
const Size fileSizes[] { { "file 758x540", 758, 540 }, { "file 1137x810", 1137, 810 }, { "file 1516x1080", 1516, 1080 } };

// Enough frames that the loop never decodes the same file twice in a row.
constexpr int framesPerFolder = 12;

// The editor's scaling step: uniform scale to fill the area, centred, overflow cropped.
juce::Image scaleToCover (const juce::Image& source, int width, int height)
{
    juce::Image result (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (result);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto w = (float) result.getWidth();
    const auto h = (float) result.getHeight();
    const auto scale = juce::jmax (w / (float) source.getWidth(), h / (float) source.getHeight());
    g.drawImageTransformed (source, juce::AffineTransform::scale (scale).translated ((w - (float) source.getWidth() * scale) * 0.5f, (h - (float) source.getHeight() * scale) * 0.5f));
    return result;
}

// The encodings compared for the shipped frame size, beside JUCE's writer (decode/spng/file ...).
// The generator writes its frames in art::meterFrameEncoding, one of these.
const art::PngEncoding encodings[] {
    { "zlib6-adaptive", 6, SPNG_FILTER_CHOICE_ALL },
    { "zlib1-adaptive", 1, SPNG_FILTER_CHOICE_ALL },
    { "zlib1-up", 1, SPNG_FILTER_CHOICE_UP },
    { "zlib1-sub", 1, SPNG_FILTER_CHOICE_SUB },
    { "zlib1-unfiltered", 1, SPNG_DISABLE_FILTERING },
    { "stored", 0, SPNG_DISABLE_FILTERING },
};

class FrameFolder
{
public:
    FrameFolder (const art::Fonts& fonts, const Size& size, const art::PngEncoding* encoding = nullptr)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ambrel-artwork-bench", {}, false))
    {
        folder.createDirectory();
        const art::MeterPainter painter (fonts, true, size.width, size.height);

        for (int i = 0; i < framesPerFolder; ++i)
        {
            // Named as the editor's frame window expects them.
            const auto file = ambrel::TallowAudioProcessorEditor::DiskFrameWindow::frameFile (folder, i);
            const auto frame = painter.frame (i * (art::MeterPainter::numFrames - 1) / (framesPerFolder - 1));

            if (encoding != nullptr)
                art::writePng (frame, file, *encoding);
            else
                art::writePng (frame, file);

            files.add (file);
            bytes += file.getSize();
        }
    }

    ~FrameFolder() { folder.deleteRecursively(); }

    juce::File folder;
    juce::Array<juce::File> files;
    juce::int64 bytes = 0;
};

void decodeOnly (benchmark::State& state, const FrameFolder* frames)
{
    int next = 0;

    for (auto _ : state)
    {
        auto image = juce::ImageFileFormat::loadFrom (frames->files[next++ % frames->files.size()]);
        benchmark::DoNotOptimize (image.getPixelData());
    }

    state.counters["file_kB"] = (double) frames->bytes / (double) frames->files.size() / 1024.0;
}

void decodeSpng (benchmark::State& state, const FrameFolder* frames)
{
    int next = 0;

    for (auto _ : state)
    {
        auto image = ambrel::ui::FrameFileReader::read (frames->files[next++ % frames->files.size()]);
        benchmark::DoNotOptimize (image.getPixelData());
    }

    state.counters["file_kB"] = (double) frames->bytes / (double) frames->files.size() / 1024.0;
}

using Scale = juce::Image (*) (const juce::Image&, int, int);

int largestDifferenceFromGraphics (const juce::Array<juce::Image>& sources, Size meter, Scale scale)
{
    int largest = 0;

    for (const auto& source : sources)
    {
        const auto scaled = scale (source, meter.width, meter.height);
        const auto reference = scaleToCover (source, meter.width, meter.height);
        const juce::Image::BitmapData a (scaled, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (reference, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                for (int c = 0; c < 4; ++c)
                    largest = juce::jmax (largest, std::abs ((int) a.getPixelPointer (x, y)[c] - (int) b.getPixelPointer (x, y)[c]));
    }

    return largest;
}

// One of the loader's scalers alone, from frames decoded by the editor's reader.
void scaleOnly (benchmark::State& state, const FrameFolder* frames, Size meter, Scale scale)
{
    juce::Array<juce::Image> sources;

    for (const auto& file : frames->files)
        sources.add (ambrel::ui::FrameFileReader::read (file));

    int next = 0;

    for (auto _ : state)
    {
        auto scaled = scale (sources[next++ % sources.size()], meter.width, meter.height);
        benchmark::DoNotOptimize (scaled.getPixelData());
    }

    // How far from JUCE's own high-quality drawing, over all frames: the editor accepts 2.
    state.counters["levels_from_juce"] = (double) largestDifferenceFromGraphics (sources, meter, scale);
}

void decodeAndScale (benchmark::State& state, const FrameFolder* frames, Size meter)
{
    int next = 0;

    for (auto _ : state)
    {
        const auto source = juce::ImageFileFormat::loadFrom (frames->files[next++ % frames->files.size()]);
        auto scaled = scaleToCover (source, meter.width, meter.height);
        benchmark::DoNotOptimize (scaled.getPixelData());
    }
}

// A frame the editor has not seen lately: JUCE's image cache is emptied before each load.
void decodeAndLoadScaled (benchmark::State& state, const FrameFolder* frames, Size meter)
{
    ambrel::TallowAudioProcessorEditor::DiskFrameWindow window;
    window.setFolder (frames->folder, framesPerFolder);
    int next = 0;

    for (auto _ : state)
    {
        juce::ImageCache::releaseUnusedImages();
        auto scaled = window.loadScaled (next++ % framesPerFolder, meter.width, meter.height);
        benchmark::DoNotOptimize (scaled.getPixelData());
    }
}

// The scaling step alone, from decoded frames.
void scaleOnlyGraphics (benchmark::State& state, const FrameFolder* frames, Size meter)
{
    juce::Array<juce::Image> sources;

    for (const auto& file : frames->files)
        sources.add (juce::ImageFileFormat::loadFrom (file));

    int next = 0;

    for (auto _ : state)
    {
        auto scaled = scaleToCover (sources[next++ % sources.size()], meter.width, meter.height);
        benchmark::DoNotOptimize (scaled.getPixelData());
    }
}

// The same through the editor, whose decodes are all in JUCE's image cache (held here so
// that they stay): a file check, a cache look-up and the scaling.
void scaleOnlyLoadScaled (benchmark::State& state, const FrameFolder* frames, Size meter)
{
    juce::Array<juce::Image> decoded;

    for (const auto& file : frames->files)
        decoded.add (juce::ImageCache::getFromFile (file));

    ambrel::TallowAudioProcessorEditor::DiskFrameWindow window;
    window.setFolder (frames->folder, framesPerFolder);
    int next = 0;

    for (auto _ : state)
    {
        auto scaled = window.loadScaled (next++ % framesPerFolder, meter.width, meter.height);
        benchmark::DoNotOptimize (scaled.getPixelData());
    }
}
// Learning a frame: read, decode and keep what differs from the set's first frame.
void learnFrame (benchmark::State& state, const FrameFolder* frames)
{
    const auto numFrames = frames->files.size();
    auto learnt = std::make_unique<ambrel::ui::LearntFrames> (numFrames);
    learnt->learn (0, ambrel::ui::FrameFileReader::read (frames->files[0]));
    int next = 1;
    double keptPixels = 0.0;

    for (auto _ : state)
    {
        if (next == numFrames)
        {
            state.PauseTiming();
            learnt = std::make_unique<ambrel::ui::LearntFrames> (numFrames);
            learnt->learn (0, ambrel::ui::FrameFileReader::read (frames->files[0]));
            next = 1;
            state.ResumeTiming();
        }

        learnt->learn (next, ambrel::ui::FrameFileReader::read (frames->files[next]));
        keptPixels += (double) ambrel::test::MeterTestAccess::numPixels (learnt->getDelta (next));
        ++next;
    }

    // What a learnt frame keeps, in kB of pixels.
    state.counters["kept_kB"] = keptPixels * 4.0 / 1000.0 / (double) juce::jmax ((juce::int64) 1, (juce::int64) state.iterations());
}

// A tick with the needle moving: the shown image goes from one learnt frame to the next.
void showLearnt (benchmark::State& state, const art::Fonts* fonts, Size meter)
{
    constexpr int first = 40, count = 24;
    const art::MeterPainter painter (*fonts, true, ambrel::ui::panel::meterArea.width, ambrel::ui::panel::meterArea.height);
    ambrel::ui::LearntFrames learnt (art::MeterPainter::numFrames);

    for (int i = first; i < first + count; ++i)
        learnt.learn (i, painter.frame (i));

    ambrel::ui::ShownFrame shown;
    shown.show (learnt, first, meter.width, meter.height);
    int step = 0;
    double changedPixels = 0.0;

    for (auto _ : state)
    {
        // Up and down through the frames, one at a time.
        const auto phase = ++step % (2 * (count - 1));
        const auto& image = shown.show (learnt, first + (phase < count ? phase : 2 * (count - 1) - phase), meter.width, meter.height);
        benchmark::DoNotOptimize (image.getPixelData());

        const auto& area = shown.getLastChange().area;
        changedPixels += (double) area.getWidth() * area.getHeight();
    }

    state.counters["repainted_share"] = changedPixels / (double) juce::jmax (1, step) / ((double) meter.width * meter.height);
}
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce; // JUCE's image cache runs a timer

    art::Fonts fonts;
    if (const auto error = fonts.load (juce::File (AMBREL_FONT_DIR)); error.isNotEmpty())
    {
        std::cerr << "ambrel_artwork_bench: " << error << std::endl;
        return 1;
    }

    std::vector<std::unique_ptr<FrameFolder>> folders;

    for (const auto& file : fileSizes)
    {
        folders.push_back (std::make_unique<FrameFolder> (fonts, file));
        const auto* frames = folders.back().get();

        benchmark::RegisterBenchmark ((juce::String ("decode/juce/") + file.name).toRawUTF8(), decodeOnly, frames)->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark ((juce::String ("decode/spng/") + file.name).toRawUTF8(), decodeSpng, frames)->Unit (benchmark::kMillisecond);

        for (const auto& meter : meterSizes)
        {
            const auto sizes = juce::String (file.name) + "/" + meter.name;
            benchmark::RegisterBenchmark (("decode+scale/graphics/" + sizes).toRawUTF8(), decodeAndScale, frames, meter)->Unit (benchmark::kMillisecond);
            benchmark::RegisterBenchmark (("decode+scale/loadScaled/" + sizes).toRawUTF8(), decodeAndLoadScaled, frames, meter)->Unit (benchmark::kMillisecond);
            benchmark::RegisterBenchmark (("scale/graphics/" + sizes).toRawUTF8(), scaleOnlyGraphics, frames, meter)->Unit (benchmark::kMillisecond);
            benchmark::RegisterBenchmark (("scale/loadScaled/" + sizes).toRawUTF8(), scaleOnlyLoadScaled, frames, meter)->Unit (benchmark::kMillisecond);
            benchmark::RegisterBenchmark (("scale/resampler/" + sizes).toRawUTF8(), scaleOnly, frames, meter, Scale (ambrel::ui::ImageResampler::fillAndCrop))->Unit (benchmark::kMillisecond);
            benchmark::RegisterBenchmark (("scale/pixman/" + sizes).toRawUTF8(), scaleOnly, frames, meter, Scale (ambrel::bench::PixmanResampler::fillAndCrop))->Unit (benchmark::kMillisecond);
        }
    }

    // Learnt from files in the encoding the generator ships.
    folders.push_back (std::make_unique<FrameFolder> (fonts, fileSizes[0], &art::meterFrameEncoding));
    benchmark::RegisterBenchmark ((juce::String ("learn/") + fileSizes[0].name + "/" + art::meterFrameEncoding.name).toRawUTF8(), learnFrame, folders.back().get())->Unit (benchmark::kMillisecond);

    for (const auto& meter : meterSizes)
        benchmark::RegisterBenchmark ((juce::String ("show/learnt/") + meter.name).toRawUTF8(), showLearnt, &fonts, meter)->Unit (benchmark::kMillisecond);

    for (const auto& encoding : encodings)
    {
        folders.push_back (std::make_unique<FrameFolder> (fonts, fileSizes[0], &encoding));
        const auto name = juce::String ("decode/spng/") + fileSizes[0].name + "/" + encoding.name;
        benchmark::RegisterBenchmark (name.toRawUTF8(), decodeSpng, folders.back().get())->Unit (benchmark::kMillisecond);
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    folders.clear();
    return 0;
}
