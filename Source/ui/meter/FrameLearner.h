// LearntFrames and FrameLearner: a set's meter frames decoded once, on a thread of their own, and kept as deltas against the first one.
#pragma once

#include "FrameDelta.h"
#include "MeterFrameBounds.h"

#include <atomic>
#include <memory>

namespace ambrel::ui
{
/**
    A set's frames, each kept as a FrameDelta against the first one learnt (the reference).

    One thread learns (a FrameLearner's, or the caller's where nothing else runs); any other
    may read a frame once isLearnt() says so: a frame's delta, and the reference before it,
    are written before its state is published.

    The reference and the deltas together take at most budgetBytes. A frame that would
    take more is not kept and the set is full: no frame is learnt after it, and the frames
    not learnt are loaded the plain way, as before any was learnt. Frames that differ from
    the first only where the needle is never come near it; frames that differ everywhere
    would otherwise keep a whole image each, gigabytes for a set of large ones.
*/
class LearntFrames
{
public:
    explicit LearntFrames (int numberOfFrames, size_t budgetBytes = MeterFrameBounds::learntBytesPerSet);

    /** Keeps a decoded frame; false when it cannot join the set (it is null, or its size is
        not the reference's), and it is then marked as refused. When shouldStop says so
        (it is asked between rows) the frame is left unknown, neither learnt nor refused;
        so is a frame that would take the set past its budget, which then isFull(). */
    bool learn (int frameIndex, const juce::Image& decoded, const ShouldStop& shouldStop = {});

    /** True once a frame did not fit in the budget: nothing more is learnt. Any thread. */
    bool isFull() const noexcept { return full.load (std::memory_order_acquire); }

    bool isLearnt (int frameIndex) const noexcept { return stateOf (frameIndex) == State::learnt; }

    /** Only for a frame that isLearnt(). */
    const FrameDelta& getDelta (int frameIndex) const noexcept { return deltas[(size_t) frameIndex]; }

    /** Only once some frame isLearnt(): every delta is against this image (ARGB). */
    const juce::Image& getReference() const noexcept { return reference; }

    int getNumFrames() const noexcept { return (int) deltas.size(); }

private:
    enum class State : juce::uint8
    {
        unknown,
        learnt,
        refused
    };

    State stateOf (int frameIndex) const noexcept;
    void publish (int frameIndex, State);
    bool keepReference (int frameIndex, const juce::Image& frame);
    bool keepDelta (int frameIndex, const juce::Image& frame, const ShouldStop&);

    std::vector<FrameDelta> deltas;
    std::unique_ptr<std::atomic<State>[]> states;
    juce::Image reference;
    const size_t budget;
    size_t bytesKept = 0;
    std::atomic<bool> full { false };
};

/**
    Reads a set's frame files on a thread of its own, the frame the meter wants next first
    and then the nearest to it, until each has been read once. Decoding a frame takes a few
    milliseconds; the message thread then never does it, and a frame that is not learnt
    yet is simply loaded the old way.

    Destroying it stops the thread cooperatively: the thread is asked between rows of the
    frame it is decoding or comparing, so closing the editor waits for a row, not a frame
    (which for a giant frame on a slow machine can take seconds). It is never killed.
*/
class FrameLearner : private juce::Thread
{
public:
    /** Learns the frames named by fileOf (for each index) into frames, which must outlive this. */
    FrameLearner (LearntFrames& frames, std::function<juce::File (int)> fileOf);
    ~FrameLearner() override;

    /** The frame wanted now; the first call starts the thread. */
    void want (int frameIndex);

private:
    void run() override;
    int nearestUnread (int centre) const;

    LearntFrames& frames;
    std::function<juce::File (int)> fileOf;
    std::vector<bool> read; // by the learning thread only
    std::atomic<int> wanted { 0 };
    std::atomic<bool> started { false };

    JUCE_DECLARE_NON_COPYABLE (FrameLearner)
};
} // namespace ambrel::ui
