#include "platform/ProcessHeap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ProcessHeap {

void configure()
{
#if defined(__GLIBC__)
    // Blocks of 2 MB and more (the entries of a long list, the expiring
    // vouchers) are mapped and unmapped on their own; the 1 MB blocks of
    // records a pass reads one after another stay in the heap and are
    // reused, without a page fault for each.
    mallopt(M_MMAP_THRESHOLD, 2 * 1024 * 1024);
    // Free memory at the heap's top beyond 4 MB goes back at once.
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
    // The Windows heap gives large blocks back on its own.
}

void giveBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}
