#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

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
// The same for content that a library writes to a file name of its own:
// produce(temporary, error) writes the new file at temporary, a fresh file
// beside path, and says whether it wrote it all. The file is then flushed to
// disk and renamed over path; every step is checked, and on any failure the
// temporary file goes and path is left as it was.
using FileProducer = std::function<bool(const QString &temporary, QString *error)>;
bool writeAtomicallyWith(const QString &path, const FileProducer &produce, QString *error);
// Creates an empty file; fails when the name cannot be a file here.
bool createEmpty(const QString &path, QString *error);
// The separator of the platform's file names.
QChar separator();
}
