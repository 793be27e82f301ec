// MeterTestAccess: the meter's private state, reached through PrivateMember.
#include "MeterTestAccess.h"

#include "PrivateMember.h"

#include <type_traits>

namespace
{
using ambrel::ui::FrameDelta;
using ambrel::ui::FrameLearner;
using ambrel::ui::LearntFrames;
using ambrel::ui::MeterFrameSets;
using Window = ambrel::test::MeterTestAccess::Window;

// clang-format off
struct Folder { friend auto pointerTo (Folder); };
// Each tag names one private member. Its friend pointerTo is found through the tag's type alone
// and has a deduced return type, so it can be called only after its definition has been seen: the
// instantiations below must stay above the functions that use them.
struct NumFrames { friend auto pointerTo (NumFrames); };
struct CachedWidth { friend auto pointerTo (CachedWidth); };
struct CachedHeight { friend auto pointerTo (CachedHeight); };
struct Cache { friend auto pointerTo (Cache); };
struct Learner { friend auto pointerTo (Learner); };
struct LearntFramesOf { friend auto pointerTo (LearntFramesOf); };
struct Lit { friend auto pointerTo (Lit); };
struct Unlit { friend auto pointerTo (Unlit); };
struct Active { friend auto pointerTo (Active); };
// This tag, StateOf and Active stand for member functions, so what pointerTo gives for them is
// called on an object; the other tags stand for data members.
struct NearestUnread { friend auto pointerTo (NearestUnread); };
struct StateOf { friend auto pointerTo (StateOf); };
struct BytesKept { friend auto pointerTo (BytesKept); };
struct Pixels { friend auto pointerTo (Pixels); };
// clang-format on

template struct PrivateMember<Folder, &Window::folder>;
// The language lets an explicit instantiation name private members in its arguments, which is what
// makes this access possible. A member that is renamed or removed fails to compile here, so the
// tests cannot silently read something else.
template struct PrivateMember<NumFrames, &Window::numFrames>;
template struct PrivateMember<CachedWidth, &Window::cachedWidth>;
template struct PrivateMember<CachedHeight, &Window::cachedHeight>;
template struct PrivateMember<Cache, &Window::cache>;
template struct PrivateMember<Learner, &Window::learner>;
template struct PrivateMember<LearntFramesOf, &Window::learntFrames>;
template struct PrivateMember<Lit, &MeterFrameSets::vuOnFrames>;
template struct PrivateMember<Unlit, &MeterFrameSets::vuOffFrames>;
template struct PrivateMember<Active, &MeterFrameSets::active>;
template struct PrivateMember<NearestUnread, &FrameLearner::nearestUnread>;
template struct PrivateMember<StateOf, &LearntFrames::stateOf>;
template struct PrivateMember<BytesKept, &LearntFrames::bytesKept>;
template struct PrivateMember<Pixels, &FrameDelta::pixels>;
} // namespace

namespace ambrel::test
{
//==============================================================================
const juce::File& MeterTestAccess::folder (const Window& w) { return w.*pointerTo (Folder {}); }
// The call binds before .*, so pointerTo runs first and its result is then applied to the window;
// no parentheses are needed for data members.
int MeterTestAccess::numFrames (const Window& w) { return w.*pointerTo (NumFrames {}); }
int MeterTestAccess::cachedWidth (const Window& w) { return w.*pointerTo (CachedWidth {}); }
int MeterTestAccess::cachedHeight (const Window& w) { return w.*pointerTo (CachedHeight {}); }

juce::Array<int> MeterTestAccess::cachedFrameIndices (const Window& w)
{
    juce::Array<int> indices;

    // auto spares naming the type of the cache's entries.
    for (const auto& cached : w.*pointerTo (Cache {}))
        indices.add (cached.index);

    // Sorted so that a test can compare with a fixed list, whatever order the cache keeps its
    // entries in.
    indices.sort();
    return indices;
}

bool MeterTestAccess::waitUntilFramesLearnt (Window& w, int timeoutMs)
{
    // Both are pointers held by the window, taken by reference so that their ownership does not
    // change.
    const auto& learner = w.*pointerTo (Learner {});
    const auto& frames = w.*pointerTo (LearntFramesOf {});
    // Without a learner the answer is false at once, with no waiting, and frames is not
    // dereferenced.
    return learner != nullptr && waitUntilDone (*learner, *frames, timeoutMs);
}

//==============================================================================
Window& MeterTestAccess::litFrames (MeterFrameSets& sets) { return sets.*pointerTo (Lit {}); }
Window& MeterTestAccess::unlitFrames (MeterFrameSets& sets) { return sets.*pointerTo (Unlit {}); }
// Here the parentheses are needed: without them the argument list would be applied to what
// pointerTo returns and not to the bound member function.
Window& MeterTestAccess::activeFrames (MeterFrameSets& sets, bool bypassed) { return (sets.*pointerTo (Active {})) (bypassed); }

//==============================================================================
bool MeterTestAccess::waitUntilDone (FrameLearner& learner, const LearntFrames& frames, int timeoutMs)
{
    // FrameLearner is a juce::Thread privately; a C-style cast is the one cast that may
    // reach a private base.
    auto& thread = (juce::Thread&) learner;
    // The thread must have ended before the learner is asked, so that nothing changes while it is
    // read. A negative nearestUnread(0) means no frame is left. A thread that ended early with
    // frames unread counts as done only when the set is full; a timeout gives false.
    return thread.waitForThreadToExit (timeoutMs) && ((learner.*pointerTo (NearestUnread {})) (0) < 0 || frames.isFull());
}

bool MeterTestAccess::wasRefused (const LearntFrames& frames, int frameIndex)
{
    // The state's type is private; its enumerators are reached through the value's own type.
    const auto state = (frames.*pointerTo (StateOf {})) (frameIndex);
    using State = std::remove_const_t<decltype (state)>;
    // Access control applies to names, not to types, so the enumerator can be reached through an
    // alias made from the value.
    return state == State::refused;
}

size_t MeterTestAccess::bytesKept (const LearntFrames& frames) { return frames.*pointerTo (BytesKept {}); }
// Counts the entries of pixels, not bytes.
size_t MeterTestAccess::numPixels (const FrameDelta& delta) { return (delta.*pointerTo (Pixels {})).size(); }
} // namespace ambrel::test
