// FrameDelta: finding, applying and undoing the runs of pixels in which a frame differs from its reference.
#include "FrameDelta.h"

#include <algorithm>

namespace ambrel::ui
{
namespace
{
    // Runs closer than this on one row are kept as one, and so are the areas that cover
    // them: a few equal pixels cost less than another run or area to resample.
    constexpr int mergeGap = 8;

    // Rows of runs are covered by areas this many rows tall.
    constexpr int areaRows = 8;

    juce::uint32* linePixels (const juce::Image::BitmapData& data, int y)
    {
        return reinterpret_cast<juce::uint32*> (data.getLinePointer (y));
    }
} // namespace

FrameDelta FrameDelta::between (const juce::Image::BitmapData& reference, const juce::Image::BitmapData& frame, const ShouldStop& shouldStop, size_t byteLimit)
{
    jassert (reference.width == frame.width && reference.height == frame.height);
    jassert (reference.pixelFormat == juce::Image::ARGB && frame.pixelFormat == juce::Image::ARGB);

    FrameDelta delta;

    for (int y = 0; y < frame.height && ! stopRequested (shouldStop); ++y)
    {
        if (delta.getBytes() > byteLimit)
            return delta;

        const auto* a = linePixels (reference, y);
        const auto* b = linePixels (frame, y);

        if (std::equal (a, a + frame.width, b))
            continue;

        int runStart = -1, lastDifferent = -1;

        for (int x = 0; x < frame.width; ++x)
        {
            if (a[x] == b[x])
                continue;

            if (runStart >= 0 && x - lastDifferent > mergeGap)
            {
                delta.addRun (frame, y, runStart, lastDifferent + 1);
                runStart = -1;
            }

            if (runStart < 0)
                runStart = x;

            lastDifferent = x;
        }

        delta.addRun (frame, y, runStart, lastDifferent + 1);
    }

    delta.coverRunsWithAreas();
    return delta;
}

size_t FrameDelta::getBytes() const noexcept
{
    return runs.capacity() * sizeof (Run) + pixels.capacity() * sizeof (juce::uint32) + areas.capacity() * sizeof (juce::Rectangle<int>);
}

void FrameDelta::addRun (const juce::Image::BitmapData& frame, int y, int firstX, int endX)
{
    runs.push_back ({ firstX, y, endX - firstX });
    const auto* line = linePixels (frame, y);
    pixels.insert (pixels.end(), line + firstX, line + endX);
}

/*  Each band of areaRows rows gets one area per cluster of runs: the needle and whatever
    else differs on the same rows stay apart instead of joining across the gap. */
void FrameDelta::coverRunsWithAreas()
{
    std::vector<juce::Range<int>> spans;

    for (size_t first = 0; first < runs.size();)
    {
        const auto band = runs[first].y / areaRows;
        auto last = first;
        spans.clear();

        for (; last < runs.size() && runs[last].y / areaRows == band; ++last)
            spans.push_back (juce::Range<int>::withStartAndLength (runs[last].x, runs[last].length));

        std::sort (spans.begin(), spans.end(), [] (auto a, auto b)
                   { return a.getStart() < b.getStart(); });

        const auto top = runs[first].y, bottom = runs[last - 1].y + 1;
        auto cluster = spans.front();

        for (const auto& span : spans)
        {
            if (span.getStart() - cluster.getEnd() > mergeGap)
            {
                areas.emplace_back (cluster.getStart(), top, cluster.getLength(), bottom - top);
                cluster = span;
            }

            cluster = cluster.getUnionWith (span);
        }

        areas.emplace_back (cluster.getStart(), top, cluster.getLength(), bottom - top);
        first = last;
    }
}

template <typename RunCopier>
void FrameDelta::forEachRun (RunCopier&& copy) const
{
    size_t pixel = 0;

    for (const auto& run : runs)
    {
        copy (run, pixels.data() + pixel);
        pixel += (size_t) run.length;
    }
}

void FrameDelta::applyTo (const juce::Image::BitmapData& target) const
{
    forEachRun ([&] (const Run& run, const juce::uint32* own)
                { std::copy (own, own + run.length, linePixels (target, run.y) + run.x); });
}

void FrameDelta::restore (const juce::Image::BitmapData& reference, const juce::Image::BitmapData& target) const
{
    forEachRun ([&] (const Run& run, const juce::uint32*)
                {
                    const auto* original = linePixels (reference, run.y) + run.x;
                    std::copy (original, original + run.length, linePixels (target, run.y) + run.x); });
}
} // namespace ambrel::ui
