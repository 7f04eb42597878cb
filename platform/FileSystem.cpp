#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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

namespace {

bool fail(QString *error, const QString &what)
{
    if (error)
        *error = what;
    return false;
}

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Flushes a file or a folder to disk.
bool syncPath(const QString &path, int flags, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return fail(error, errnoText());
    const bool synced = ::fsync(fd) == 0;
    const QString syncError = synced ? QString() : errnoText();
    if (::close(fd) != 0 && synced)
        return fail(error, errnoText());
    return synced || fail(error, syncError);
}

}

bool writeAtomicallyWith(const QString &path, const FileProducer &produce, QString *error)
{
    const QFileInfo target(path);
    // Beside the target, so that the rename stays on one file system.
    QTemporaryFile reserved(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                            + QStringLiteral(".XXXXXX"));
    if (!reserved.open())
        return fail(error, reserved.errorString());
    const QString temporary = reserved.fileName();
    reserved.close();
    auto discard = [&temporary](QString *err, const QString &what) {
        QFile::remove(temporary);
        return fail(err, what);
    };
    QString produceError = QStringLiteral("Scrittura non riuscita");
    bool produced = false;
    try {
        produced = produce(temporary, &produceError);
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    if (!produced)
        return discard(error, produceError);
    // The temporary file is private to its owner; the export is an ordinary file.
    const QFileDevice::Permissions permissions = target.exists()
        ? target.permissions()
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!QFile::setPermissions(temporary, permissions))
        return discard(error, QStringLiteral("Permessi non impostati"));
    QString syncError;
    if (!syncPath(temporary, O_RDONLY, &syncError))
        return discard(error, syncError);
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
        return discard(error, errnoText());
    reserved.setAutoRemove(false);
    // The rename itself reaches the disk with its folder.
    return syncPath(target.absolutePath(), O_RDONLY | O_DIRECTORY, error);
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
