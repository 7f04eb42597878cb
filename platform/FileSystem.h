#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// File-system chores the program needs, in one place so that another
// operating system only needs changes here.
namespace FileSystem {
bool exists(const QString &path);
bool isFile(const QString &path);
// Names (not paths) of the regular files directly in folder whose names end
// with suffix, compared without regard to ASCII case.
QStringList filesWithSuffix(const QString &folder, const QString &suffix, bool *ok = nullptr);
bool makePath(const QString &folder);
bool removeFile(const QString &path, QString *error);
bool readAll(const QString &path, QByteArray *out);
// Writes through a temporary file renamed into place: either the old file or
// the whole new one is on disk afterwards.
bool writeAtomically(const QString &path, const QByteArray &content, QString *error);
// Creates an empty file; fails when the name cannot be a file here.
bool createEmpty(const QString &path, QString *error);
// The separator of the platform's file names.
QChar separator();
}
