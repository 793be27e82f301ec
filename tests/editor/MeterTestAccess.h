// MeterTestAccess: what the meter's tests and benchmarks read of its private state: the frame cache's contents, the learner's progress, a delta's size.
#pragma once

#include "ui/meter/MeterFrameSets.h"

namespace ambrel::test
{
/** The meter's state that only tests look at: the production headers keep to what the
    editor uses, and the tests reach the rest here (PrivateMember.h). */
struct MeterTestAccess
{
    using Window = ambrel::ui::DiskFrameWindow;

    //==============================================================================
    static const juce::File& folder (const Window&);
    static int numFrames (const Window&);

    /** The size the cached frames were scaled to, or -1 x -1 before the first update. */
    static int cachedWidth (const Window&);
    static int cachedHeight (const Window&);

    /** The indices now in the cache, in ascending order. */
    static juce::Array<int> cachedFrameIndices (const Window&);

    /** Waits until the window's learning thread has read every frame once, or stopped at
        its budget (tests and benchmarks want the steady state); true when it has. */
    static bool waitUntilFramesLearnt (Window&, int timeoutMs);

    //==============================================================================
    static Window& litFrames (ambrel::ui::MeterFrameSets&);
    static Window& unlitFrames (ambrel::ui::MeterFrameSets&);

    /** The set the editor updates and draws while bypassed or not. */
    static Window& activeFrames (ambrel::ui::MeterFrameSets&, bool bypassed);

    //==============================================================================
    /** Waits for the learner's thread to have read every frame once, or for frames, which
        it learns into, to be full; true when it has. */
    static bool waitUntilDone (ambrel::ui::FrameLearner&, const ambrel::ui::LearntFrames& frames, int timeoutMs);

    /** True when a frame could not join the set (null, or of another size). */
    static bool wasRefused (const ambrel::ui::LearntFrames&, int frameIndex);

    /** What the reference and the deltas take now (once the learning thread is done). */
    static size_t bytesKept (const ambrel::ui::LearntFrames&);

    /** How many of the frame's pixels the delta holds. */
    static size_t numPixels (const ambrel::ui::FrameDelta&);
};
} // namespace ambrel::test
