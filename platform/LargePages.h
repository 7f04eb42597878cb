#pragma once
#include <QtGlobal>

// Memory that is filled at once and kept, such as the entries of a list of a
// million lines: the system is asked to back it with large pages, so that
// filling it costs a few dozen page faults instead of tens of thousands.
// Only a hint; the memory works the same without it.
namespace LargePages {
void prefer(void *data, qsizetype bytes);
}
