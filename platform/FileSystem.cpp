#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace FileSystem {

bool exists(const QString &path) { return QFileInfo::exists(path); }

bool isFile(const QString &path) { return QFileInfo(path).isFile(); }

QStringList filesWithSuffix(const QString &folder, const QString &suffix, bool *ok)
{
    QDir dir(folder);
    if (ok)
        *ok = dir.exists() && dir.isReadable();
    QStringList out;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString &name : names) {
        if (name.size() <= suffix.size() && name.compare(suffix, Qt::CaseInsensitive) != 0)
            continue;
        if (name.right(suffix.size()).compare(suffix, Qt::CaseInsensitive) == 0)
            out.append(name);
    }
    return out;
}

bool makePath(const QString &folder) { return QDir().mkpath(folder); }

bool removeFile(const QString &path, QString *error)
{
    QFile file(path);
    if (file.remove())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool readAll(const QString &path, QByteArray *out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *out = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool writeAtomically(const QString &path, const QByteArray &content, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(content) != content.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // commit() loses an error of the final buffer flush (a full disk) and
    // would rename a cut file into place: flush first and check.
    if (!file.flush()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool createEmpty(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.close();
    return true;
}

QChar separator() { return QDir::separator(); }

}
