// What the process holds in memory, for telling a flat memory curve from a growing one.
#pragma once

#include <cstddef>

/** What the process holds, for telling a flat memory curve from a growing one. */
namespace ambrel::test::soak
{
/** Bytes handed out by the allocator and not yet freed: glibc's count in the plain build,
    the sanitizer allocator's in a sanitizer build. */
std::size_t heapBytesInUse();

/** Resident set size in bytes, as /proc reports it; 0 where it cannot be read. */
std::size_t residentBytes();
} // namespace ambrel::test::soak
