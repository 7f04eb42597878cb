/*
 * Counts writes per archive path in memory, under one mutex; two differing readings of valore()
 * mean segna() ran in between.
 */
#include "archive/ContaScritture.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace {
QMutex &guard()
{
    static QMutex m;
    return m;
}
QHash<QString, quint64> &counts()
{
    static QHash<QString, quint64> c;
    return c;
}
// One key whatever way the path was written.
QString key(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }
}

namespace ContaScritture {

quint64 valore(const QString &archivePath)
{
    QMutexLocker lock(&guard());
    return counts().value(key(archivePath));
}

void segna(const QString &archivePath)
{
    QMutexLocker lock(&guard());
    // A path not seen before is inserted at 0, so its first write makes 1.
    ++counts()[key(archivePath)];
}

}
