// Reading the heap in use and the resident size, from glibc or from the sanitizer's allocator.
#include "MemoryUsage.h"

#include <fstream>
#include <malloc.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define AMBREL_SANITIZER_ALLOCATOR 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers through these macros and Clang through __has_feature; a compiler
// offering both would only repeat an identical definition, which is allowed.
#define AMBREL_SANITIZER_ALLOCATOR 1
#endif

#if AMBREL_SANITIZER_ALLOCATOR
#include <sanitizer/allocator_interface.h>
#endif

namespace ambrel::test::soak
{
std::size_t heapBytesInUse()
{
#if AMBREL_SANITIZER_ALLOCATOR
    return __sanitizer_get_current_allocated_bytes();
#else
    const auto info = mallinfo2();
    // Chunks that glibc maps separately for large requests are missing from uordblks, so hblkhd
    // adds them.
    return info.uordblks + info.hblkhd;
#endif
}

std::size_t residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    std::size_t totalPages = 0, residentPages = 0;

    // Both fields count pages; the first is read only to reach the second.
    if (! (statm >> totalPages >> residentPages))
        return 0;

    return residentPages * (std::size_t) sysconf (_SC_PAGESIZE);
}
} // namespace ambrel::test::soak
