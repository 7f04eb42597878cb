#pragma once
#include <QString>

// How many times this process has written to each archive file. Every write
// of TArchivio counts, whoever asked for it (a save, a bulk cashing, a batch
// issue), so that "was this archive changed since it was opened" needs no
// cooperation from the windows that write.
namespace ContaScritture {
quint64 valore(const QString &archivePath);
void segna(const QString &archivePath);
}
