// Builds with AddressSanitizer or ThreadSanitizer count allocations through the hooks that
// the sanitizer's own allocator calls for every malloc, calloc, realloc, aligned allocation
// and operator new, on the allocating thread. Replacing malloc here, as the plain build
// does, would take the allocator away from the sanitizer and crash the program at start.

#include "AllocationHooks.h"

#include <sanitizer/allocator_interface.h>

#include <cstdlib>

namespace
{
void onAllocation (const volatile void*, std::size_t) { ambrel::test::noteAllocation(); }
void onRelease (const volatile void*) {}

// Installed before main, so that counting works from the first test on.
[[maybe_unused]] const bool hooksInstalled = []
{
    if (__sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease) == 0)
        std::abort(); // a counter that cannot see allocations would pass every test

    return true;
}();
} // namespace
