// LearntFrames and FrameLearner: publishing learnt frames to the message thread, and the learning thread's order of work.
#include "FrameLearner.h"

#include "FrameFileReader.h"

namespace ambrel::ui
{
LearntFrames::LearntFrames (int numberOfFrames, size_t budgetBytes)
    : deltas ((size_t) juce::jmax (0, numberOfFrames))
    , states (std::make_unique<std::atomic<State>[]> (deltas.size()))
    , budget (budgetBytes)
{
    for (size_t i = 0; i < deltas.size(); ++i)
        states[i].store (State::unknown, std::memory_order_relaxed);
}

LearntFrames::State LearntFrames::stateOf (int frameIndex) const noexcept
{
    if (! juce::isPositiveAndBelow (frameIndex, getNumFrames()))
        return State::refused;

    return states[(size_t) frameIndex].load (std::memory_order_acquire);
}

void LearntFrames::publish (int frameIndex, State state)
{
    states[(size_t) frameIndex].store (state, std::memory_order_release);
}

bool LearntFrames::learn (int frameIndex, const juce::Image& decoded, const ShouldStop& shouldStop)
{
    if (! juce::isPositiveAndBelow (frameIndex, getNumFrames()) || isFull())
        return false;

    if (! decoded.isValid())
    {
        publish (frameIndex, State::refused);
        return false;
    }

    const auto frame = decoded.convertedToFormat (juce::Image::ARGB);

    if (reference.isValid() && frame.getBounds() != reference.getBounds())
    {
        publish (frameIndex, State::refused);
        return false;
    }

    const auto kept = reference.isValid() ? keepDelta (frameIndex, frame, shouldStop)
                                          : keepReference (frameIndex, frame);

    if (kept)
        publish (frameIndex, State::learnt);

    return kept;
}

/** The first frame learnt is the reference, and its own delta is empty. */
bool LearntFrames::keepReference (int frameIndex, const juce::Image& frame)
{
    const auto bytes = (size_t) frame.getWidth() * (size_t) frame.getHeight() * sizeof (juce::PixelARGB);

    if (bytes > budget)
    {
        full.store (true, std::memory_order_release);
        return false;
    }

    reference = frame.createCopy();
    deltas[(size_t) frameIndex] = FrameDelta();
    bytesKept = bytes;
    return true;
}

bool LearntFrames::keepDelta (int frameIndex, const juce::Image& frame, const ShouldStop& shouldStop)
{
    const auto room = budget - bytesKept;
    const juce::Image::BitmapData referencePixels (reference, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData framePixels (frame, juce::Image::BitmapData::readOnly);
    auto delta = FrameDelta::between (referencePixels, framePixels, shouldStop, room);

    // A delta cut short by a stop is incomplete: the frame stays unknown.
    if (stopRequested (shouldStop))
        return false;

    if (delta.getBytes() > room)
    {
        full.store (true, std::memory_order_release);
        return false;
    }

    bytesKept += delta.getBytes();
    deltas[(size_t) frameIndex] = std::move (delta);
    return true;
}

//==============================================================================
FrameLearner::FrameLearner (LearntFrames& learnt, std::function<juce::File (int)> fileForFrame)
    : juce::Thread ("Ambrel frame learner")
    , frames (learnt)
    , fileOf (std::move (fileForFrame))
    , read ((size_t) learnt.getNumFrames(), false)
{
}

FrameLearner::~FrameLearner()
{
    // No time-out: juce::Thread kills a thread that outlives one, which would leave it
    // inside LearntFrames while the editor frees them. The thread checks between rows.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void FrameLearner::want (int frameIndex)
{
    wanted.store (frameIndex, std::memory_order_relaxed);

    if (! started.exchange (true))
        startThread (juce::Thread::Priority::low);
}

int FrameLearner::nearestUnread (int centre) const
{
    const auto numFrames = (int) read.size();

    for (int distance = 0; distance < numFrames * 2; ++distance)
    {
        // centre, centre + 1, centre - 1, centre + 2, ...
        const auto index = centre + ((distance & 1) != 0 ? (distance + 1) / 2 : -(distance / 2));

        if (juce::isPositiveAndBelow (index, numFrames) && ! read[(size_t) index])
            return index;
    }

    return -1;
}

// Frame files are outside input: FrameFileReader reads them safely. A file that is missing
// or damaged is read once; the window then loads that frame on its own, as it always has.
void FrameLearner::run()
{
    // A full set learns nothing more: its other frames are loaded the plain way.
    while (! threadShouldExit() && ! frames.isFull())
    {
        const auto index = nearestUnread (juce::jlimit (0, (int) read.size() - 1, wanted.load (std::memory_order_relaxed)));

        if (index < 0)
            return;

        read[(size_t) index] = true;
        const auto file = fileOf (index);

        const ShouldStop shouldStop = [this]
        { return threadShouldExit(); };

        if (file.existsAsFile())
        {
            const auto decoded = FrameFileReader::read (file, shouldStop);

            // A decode cut short gives a null image, which must not mark the frame refused.
            if (! threadShouldExit())
                frames.learn (index, decoded, shouldStop);
        }
    }
}
} // namespace ambrel::ui
