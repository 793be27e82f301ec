// Replacements of malloc, operator new and their kin that count the calling thread's allocations and forward to glibc.
#include "AllocationCounter.h"
#include "AllocationHooks.h"

namespace ambrel::test
{
namespace
{
    // Plain thread_local integers: the hooks read them from inside the allocator, where
    // nothing may allocate, and such variables need no initialisation at first use.
    thread_local bool counting = false;
    thread_local std::size_t allocations = 0;
} // namespace

void noteAllocation() noexcept
{
    if (counting)
        ++allocations;
}

ScopedAllocationCounter::ScopedAllocationCounter()
    : wasCounting (counting)
    , startCount (allocations)
{
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    counting = wasCounting;
}

std::size_t ScopedAllocationCounter::count() const
{
    return allocations - startCount;
}
} // namespace ambrel::test
