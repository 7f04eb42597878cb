/*
 * Asks Linux to back a block with 2 MB pages; elsewhere it does nothing.
 */
#include "platform/LargePages.h"

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace LargePages {

void prefer(void *data, qsizetype bytes)
{
#ifdef Q_OS_LINUX
    // Only whole large pages inside the block can be given.
    constexpr quintptr kLarge = quintptr(2) << 20;
    // Start rounds up and end down, so 1 to 5 MB becomes 2 to 4.
    const quintptr begin = (quintptr(data) + kLarge - 1) & ~(kLarge - 1);
    const quintptr end = (quintptr(data) + quintptr(bytes)) & ~(kLarge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

}
