#pragma once
#include <QByteArray>
#include <QString>

// Appending to a log that must not lose or half-hold a line.
namespace AppendFile {
// Writes bytes at the end of path (created when missing) and brings them to
// the disk before returning true. When the write fails part way, the file is
// cut back to its old length, so that it never ends in half a line.
bool appendDurably(const QString &path, const QByteArray &bytes, QString *error);
}
