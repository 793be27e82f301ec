// The entry point every allocation hook calls, for counting allocations in the tests.
#pragma once

/** The one entry the allocation hooks call: MallocHooks.cpp in the plain build, which
    replaces glibc's allocation functions, and SanitizerAllocationHooks.cpp in builds with a
    sanitizer, whose own allocator must stay in place and offers hooks of its own. */
namespace ambrel::test
{
void noteAllocation() noexcept;
} // namespace ambrel::test
