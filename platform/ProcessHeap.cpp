#include "platform/ProcessHeap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ProcessHeap {

void configure()
{
#if defined(__GLIBC__)
    // Blocks of 4 MB and more (the entries of a long list, the expiring
    // vouchers) are mapped and unmapped on their own; the blocks a pass over
    // the records allocates for each thousand of them (up to 4 MB) stay in
    // the heap and are reused: at 2 MB the summary's pass took a page fault
    // for every 4 kB of every block, three times as long.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    // Free memory at the heap's top beyond 8 MB goes back at once.
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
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
