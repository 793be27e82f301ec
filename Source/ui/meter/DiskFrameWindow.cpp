// DiskFrameWindow: loading, scaling, windowing and evicting meter frames.
#include "DiskFrameWindow.h"

#include "../PanelLayout.h"
#include "FrameFileReader.h"
#include "ImageResampler.h"

#include <algorithm>

namespace ambrel::ui
{
// Keeps the meter's frames ready at the drawn size. setFolder comes first and starts a learner for
// the new set; updateWindow then loads the centre frame and evicts the others, while getFrame
// fetches a frame outside that window on demand. Learnt centre frames come from shownFrame, the
// rest from loadScaled, and both end up in the same cache, which is looked up by index alone.
DiskFrameWindow::~DiskFrameWindow()
{
    learner.reset();
    cache.clear();
}

void DiskFrameWindow::setFolder (const juce::File& newFolder, int numberOfFrames)
{
    folder = newFolder;
    numFrames = numberOfFrames;
    cache.clear();

    // The learner writes into learntFrames, so it has to go before that set is replaced below.
    learner.reset();
    shownFrame.reset();
    learntFrames = std::make_unique<LearntFrames> (numberOfFrames);
    // The folder is captured by value, so the learner's thread never reads the folder member.
    learner = std::make_unique<FrameLearner> (*learntFrames, [newFolder] (int index)
                                              { return frameFile (newFolder, index); });
}

juce::File DiskFrameWindow::frameFile (const juce::File& folder, int frameIndex)
{
    return folder.getChildFile (juce::String::formatted (panel::meterFrameFilePattern, frameIndex + 1));
}

juce::Image DiskFrameWindow::loadScaled (int frameIndex, int width, int height) const
{
    const auto file = frameFile (folder, frameIndex);

    if (! file.existsAsFile())
        return {};

    // Frame files are outside input: read safely, through JUCE's process-wide image cache
    // while the set is being learnt. A full set's frames that were not learnt are loaded
    // this way for good, and the cache would keep each one the needle passes for seconds.
    const auto learningStopped = learntFrames != nullptr && learntFrames->isFull();
    auto source = learningStopped ? FrameFileReader::read (file) : FrameFileReader::readCached (file);

    if (! source.isValid())
        return {};

    // This image can share its pixels with JUCE's image cache, so callers must not draw into it.
    if (source.getWidth() == width && source.getHeight() == height)
        return source;

    return ImageResampler::fillAndCrop (source, width, height);
}

void DiskFrameWindow::updateWindow (int centreFrame, int width, int height)
{
    if (! folder.isDirectory() || numFrames <= 0)
        return;

    // Entries don't record their size, so a new size has to drop them all.
    if (width != cachedWidth || height != cachedHeight)
    {
        cache.clear();
        cachedWidth = width;
        cachedHeight = height;
    }

    const auto clampIndex = [this] (int index)
    { return index < 0 ? 0 : juce::jmin (index, numFrames - 1); };

    // With 100 frames, a centre of 120 becomes 99 and one of -3 becomes 0.
    const auto lo = clampIndex (centreFrame - radius);
    const auto hi = clampIndex (centreFrame + radius);

    for (auto i = lo; i <= hi; ++i)
    {
        if (find (i) != nullptr)
            continue;

        auto frame = loadCentre (i, width, height);

        // A failed load leaves no entry, so the next update tries that frame again.
        if (frame.isValid())
            keep (i, frame);
    }

    // Erasing keeps the vector's storage: a tick that moves the needle allocates nothing.
    cache.erase (std::remove_if (cache.begin(), cache.end(), [lo, hi] (const CachedFrame& c)
                                 { return c.index < lo || c.index > hi; }),
                 cache.end());
}

// The pointer goes into the vector and is good only until the cache next changes.
const juce::Image* DiskFrameWindow::find (int frameIndex) const
{
    for (const auto& c : cache)
        if (c.index == frameIndex)
            return &c.image;

    return nullptr;
}

void DiskFrameWindow::keep (int frameIndex, const juce::Image& image)
{
    // Replacing keeps one entry per index; find would return the older of two.
    for (auto& c : cache)
    {
        if (c.index == frameIndex)
        {
            c.image = image;
            return;
        }
    }

    cache.push_back ({ frameIndex, image });
}

juce::Image DiskFrameWindow::loadCentre (int frameIndex, int width, int height)
{
    if (learner == nullptr)
        return loadScaled (frameIndex, width, height);

    learner->want (frameIndex);

    // setFolder makes learntFrames before the learner, so it exists here.
    if (learntFrames->isLearnt (frameIndex))
        return shownFrame.show (*learntFrames, frameIndex, width, height);

    return loadScaled (frameIndex, width, height);
}

juce::Image DiskFrameWindow::getFrame (int frameIndex, int width, int height)
{
    // A hit ignores width and height, so updateWindow must have set the current size first.
    if (const auto* cached = find (frameIndex))
        return *cached;

    auto frame = loadScaled (frameIndex, width, height);

    if (frame.isValid())
        keep (frameIndex, frame);

    return frame;
}

juce::Image DiskFrameWindow::getCachedFrame (int frameIndex) const
{
    const auto* cached = find (frameIndex);
    return cached != nullptr ? *cached : juce::Image();
}
} // namespace ambrel::ui
