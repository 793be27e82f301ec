// A counter of the calling thread's heap allocations, with which the real-time tests prove that the audio thread allocates nothing.
#pragma once

#include <cstddef>

namespace ambrel::test
{
/** Counts heap allocations (malloc, calloc, realloc, aligned allocation and every form of
    operator new) made by the calling thread while an instance is alive. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    std::size_t count() const;

private:
    bool wasCounting;
    std::size_t startCount;
};
} // namespace ambrel::test
