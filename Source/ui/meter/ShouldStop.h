// ShouldStop: how long work on another thread learns that its result is no longer wanted.
#pragma once

#include <functional>

namespace ambrel::ui
{
/** Asked between rows of long work on a frame: true once the caller no longer wants the
    result, which is then abandoned. An empty function never stops the work. */
using ShouldStop = std::function<bool()>;

inline bool stopRequested (const ShouldStop& shouldStop)
{
    return shouldStop != nullptr && shouldStop();
}
} // namespace ambrel::ui
