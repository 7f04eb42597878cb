#include "platform/FileSystem.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QDateTime>
#include <QStorageInfo>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>
#else
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace FileSystem {

namespace {
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Brings the file's data to the disk, so that the rename never publishes a
// file whose content is still only in memory.
bool syncToDisk(QFile &file)
{
#ifdef Q_OS_WIN
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle())));
#else
    return ::fsync(file.handle()) == 0;
#endif
}

#ifdef Q_OS_WIN
// The wide name Windows takes, with the \\?\ prefix that lifts the limit of
// 260 characters off a long absolute path (as Qt does for its own calls).
std::wstring wideName(const QString &path)
{
    QString native = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (native.size() >= MAX_PATH && !native.startsWith(QLatin1String("\\\\?\\"))) {
        if (native.startsWith(QLatin1String("\\\\")))
            native = QLatin1String("\\\\?\\UNC\\") + native.mid(2);
        else
            native = QLatin1String("\\\\?\\") + native;
    }
    return native.toStdWString();
}
#endif

// The system's reason for the last failure on path. Windows calls a name
// longer than its file systems take invalid or missing (Wine), and a rename
// over a folder a denied access; the user reads what Linux says of both.
QString lastTextFor(const QString &path)
{
#ifdef Q_OS_WIN
    const int code = SystemErrors::lastCode();
    const QStringList parts = QDir::fromNativeSeparators(path).split(QLatin1Char('/'));
    for (const QString &part : parts)
        if (part.size() > 255)
            return SystemErrors::text(ERROR_FILENAME_EXCED_RANGE);
    if (code == ERROR_ACCESS_DENIED && QFileInfo(path).isDir())
        return SystemErrors::text(ERROR_DIRECTORY);
    return SystemErrors::text(code);
#else
    Q_UNUSED(path);
    return SystemErrors::lastText();
#endif
}

bool renameOver(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    // Write-through: the call returns once the rename is on the disk, which
    // is what syncing the folder does elsewhere.
    const std::wstring source = wideName(from), target = wideName(to);
    // A file another process has open (another workstation reading the
    // same .ini) cannot be replaced until it is closed, and readers hold
    // it for a moment only: a short, bounded wait, about a second in all.
    // A read-only file or a folder stays as it is, so is not waited for.
    DWORD pause = 1;
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD code = GetLastError();
        const DWORD attributes = GetFileAttributesW(target.c_str());
        const bool lasting = attributes != INVALID_FILE_ATTRIBUTES
            && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
        if ((code != ERROR_SHARING_VIOLATION && code != ERROR_ACCESS_DENIED) || lasting || attempt == 40) {
            SetLastError(code);
            return false;
        }
        Sleep(pause);
        pause = qMin<DWORD>(pause * 2, 50);
    }
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

// The rename itself is made lasting by syncing the folder; a failure here
// changes nothing about the file already in place.
void syncFolderNow(const QString &folder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

// A short name, so that it fits wherever the final name fits.
QString temporaryName(const QString &folder)
{
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = QStringLiteral("~velmora-");
    for (int i = 0; i < 8; ++i)
        name += QLatin1Char(digits[QRandomGenerator::global()->bounded(int(sizeof(digits) - 1))]);
    return folder + QLatin1Char('/') + name + QStringLiteral(".tmp");
}
}

bool exists(const QString &path) { return QFileInfo::exists(path); }

bool isFile(const QString &path) { return QFileInfo(path).isFile(); }

bool isTemporaryName(const QString &name)
{
    return name.startsWith(QLatin1String("~velmora-")) && name.endsWith(QLatin1String(".tmp"));
}

bool isSymLink(const QString &path) { return QFileInfo(path).isSymLink(); }

qint64 size(const QString &path) { return QFileInfo(path).size(); }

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
    return fail(error, SystemErrors::lastText());
}

bool replaceFile(const QString &from, const QString &to, QString *error)
{
    if (renameOver(from, to))
        return true;
    return fail(error, lastTextFor(to));
}

// Opens path for reading. On Windows the file is shared for deleting too
// (Qt's own opens do not share it), so that another process can replace it
// while it is read here, as on Linux.
bool openForReading(QFile &file, const QString &path, bool unbuffered)
{
    const QIODevice::OpenMode mode = unbuffered ? QIODevice::ReadOnly | QIODevice::Unbuffered : QIODevice::ReadOnly;
#ifdef Q_OS_WIN
    const HANDLE h = CreateFileW(wideName(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return false;
    }
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        _close(fd);
        return false;
    }
    return true;
#else
    file.setFileName(path);
    return file.open(mode);
#endif
}

bool openForUpdating(QFile &file, const QString &path)
{
#ifdef Q_OS_WIN
    const HANDLE h = CreateFileW(wideName(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        _close(fd);
        return false;
    }
    return true;
#else
    file.setFileName(path);
    return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
#endif
}

bool readAll(const QString &path, QByteArray *out, qint64 maxBytes, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    // A device or a pipe has no end to read up to, and opening a pipe waits.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file;
    if (!openForReading(file, path))
        return false;
    // The size is not trusted: the file may grow while it is read, up to
    // one byte beyond the most. Room is taken for what the file holds now,
    // never for the most itself (QFile::read(n) allocates n at once).
    const qint64 limit = maxBytes + 1;
    constexpr qint64 kChunk = 64 * 1024;
    QByteArray bytes;
    bytes.reserve(qsizetype(qMin(limit, file.size() + 1)));
    for (;;) {
        const qint64 room = bytes.capacity() - bytes.size();
        const qint64 wanted = qMin(room > 0 ? room : kChunk, limit - bytes.size());
        if (wanted <= 0)
            break;
        const qsizetype before = bytes.size();
        bytes.resize(before + qsizetype(wanted));
        const qint64 got = file.read(bytes.data() + before, wanted);
        if (got < 0 || file.error() != QFileDevice::NoError)
            return false;
        bytes.resize(before + qsizetype(got));
        if (got == 0)
            break;
    }
    if (bytes.size() > maxBytes) {
        if (tooLarge)
            *tooLarge = true;
        return false;
    }
    *out = bytes;
    return true;
}

namespace {
// Opens a new temporary file beside the target, under a name nobody has.
bool openTemporary(QFile &temporary, const QString &folder, QString *error)
{
    for (int attempt = 0;; ++attempt) {
        temporary.setFileName(temporaryName(folder));
        if (temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
        const QString why = SystemErrors::lastText();
        // Another name is tried only when this one happened to be taken.
        if (attempt == 10 || !exists(temporary.fileName()))
            return fail(error, why);
    }
}

// Gives a fresh temporary file target's permissions, as far as it may.
bool targetPermissions(QFile &temporary, const QFileInfo &target, QString *)
{
    if (target.exists())
        temporary.setPermissions(QFile::permissions(target.filePath()));
    return true;
}

// Opens the temporary file that will replace target, with target's permissions.
bool openReplacement(QFile &temporary, const QFileInfo &target, QString *error)
{
    return openTemporary(temporary, target.absolutePath(), error) && targetPermissions(temporary, target, error);
}

// A write may be cut short (a full disk, a size limit): carries on until
// the system names the reason or everything is written.
bool writeWhole(QFile &file, const QByteArray &content, QString *error)
{
    qint64 done = 0;
    while (done < content.size()) {
        const qint64 n = file.write(content.constData() + done, content.size() - done);
        if (n <= 0)
            return fail(error, n < 0 ? SystemErrors::lastText() : QStringLiteral("Scrittura non riuscita."));
        done += n;
    }
    return true;
}

bool refusesReplacement(const QFileInfo &target, QString *error)
{
    if (target.exists() && target.isFile() && !target.isWritable())
        return !fail(error, QStringLiteral("Il file \u00E8 protetto da scrittura."));
    return false;
}

// Renames the whole, synced temporary file over path and makes the rename
// last; on failure the temporary file goes and path stays as it was.
bool publish(const QString &temporary, const QString &path, QString *error)
{
    if (!renameOver(temporary, path)) {
        const QString why = lastTextFor(path);
        QFile::remove(temporary);
        return fail(error, why);
    }
    syncFolderNow(QFileInfo(path).absolutePath());
    return true;
}

// What writePrivately gives a file in folder: 0600, or 0640 and the
// folder's group when the folder's group may write in it.
bool permessiPrivati(int fd, const QString &folder, QString *error)
{
#ifdef Q_OS_WIN
    Q_UNUSED(fd);
    Q_UNUSED(folder);
    Q_UNUSED(error);
    return true;
#else
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return fail(error, SystemErrors::lastText());
    if (st.st_mode & S_IWGRP) {
        // The group first, then the read bit: never readable by a wrong group.
        if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ::fchown(fd, uid_t(-1), st.st_gid) != 0
            || ::fchmod(fd, S_IRUSR | S_IWUSR | S_IRGRP) != 0)
            return fail(error, SystemErrors::lastText());
        return true;
    }
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        return fail(error, SystemErrors::lastText());
    return true;
#endif
}

bool privatePermissions(QFile &temporary, const QFileInfo &target, QString *error)
{
    return permessiPrivati(temporary.handle(), target.absolutePath(), error);
}

// The one path of writeAtomically and writePrivately: permissions gives the
// fresh temporary file those the result is to have, before any byte of
// content is in it; a failure there abandons the write.
using PermissionStep = bool (*)(QFile &temporary, const QFileInfo &target, QString *error);

bool writeThroughTemporary(const QString &path, const QByteArray &content, PermissionStep permissions,
                           QString *error)
{
    const QFileInfo target(path);
    if (refusesReplacement(target, error))
        return false;
    QFile temporary;
    if (!openTemporary(temporary, target.absolutePath(), error))
        return false;
    const auto abandon = [&](const QString &why) {
        temporary.close();
        temporary.remove();
        return fail(error, why);
    };
    QString why;
    if (!permissions(temporary, target, &why))
        return abandon(why);
    if (!writeWhole(temporary, content, &why))
        return abandon(why);
    if (!temporary.flush() || !syncToDisk(temporary))
        return abandon(SystemErrors::lastText());
    temporary.close();
    if (temporary.error() != QFileDevice::NoError) {
        temporary.remove();
        return fail(error, QStringLiteral("Chiusura del file non riuscita."));
    }
    return publish(temporary.fileName(), path, error);
}
}

bool writeAtomically(const QString &path, const QByteArray &content, QString *error)
{
    return writeThroughTemporary(path, content, targetPermissions, error);
}

int writeManyAtomically(const QStringList &paths, const QByteArray &content,
                        const std::function<void(int)> &progress)
{
    // Temporary files written whole, not yet flushed, with their targets.
    QList<QPair<QString, QString>> written;
    written.reserve(paths.size());
    QSet<QString> folders;
    int failed = 0;
    for (const QString &path : paths) {
        const QFileInfo target(path);
        QFile temporary;
        if (refusesReplacement(target, nullptr) || !openReplacement(temporary, target, nullptr)) {
            ++failed;
            if (progress)
                progress(int(written.size()));
            continue;
        }
#ifdef Q_OS_WIN
        // No flush of a whole disk there: each file is flushed on its own.
        const bool kept = writeWhole(temporary, content, nullptr) && temporary.flush() && syncToDisk(temporary);
#else
        const bool kept = writeWhole(temporary, content, nullptr) && temporary.flush();
#endif
        temporary.close();
        if (!kept || temporary.error() != QFileDevice::NoError) {
            temporary.remove();
            ++failed;
        } else {
            written.append({temporary.fileName(), path});
            folders.insert(target.absolutePath());
        }
        if (progress)
            progress(int(written.size()));
    }
#ifndef Q_OS_WIN
    // One flush for all: nothing is renamed into place before its content is on the disk.
    bool synced = true;
    for (const QString &folder : std::as_const(folders)) {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
#ifdef Q_OS_LINUX
        synced = synced && fd >= 0 && ::syncfs(fd) == 0;
#else
        ::sync();
        synced = synced && fd >= 0;
#endif
        if (fd >= 0)
            ::close(fd);
    }
    if (!synced) {
        for (const auto &[temporary, path] : std::as_const(written))
            QFile::remove(temporary);
        return int(paths.size());
    }
#endif
    for (const auto &[temporary, path] : std::as_const(written)) {
        if (!renameOver(temporary, path)) {
            QFile::remove(temporary);
            ++failed;
        }
    }
    for (const QString &folder : std::as_const(folders))
        syncFolderNow(folder);
    return failed;
}

bool syncFile(QFile &file) { return syncToDisk(file); }

bool writeAtomicallyWith(const QString &path, const FileProducer &produce, QString *error)
{
    const QFileInfo target(path);
    if (refusesReplacement(target, error))
        return false;
    QFile reserved;
    if (!openTemporary(reserved, target.absolutePath(), error))
        return false;
    const QString temporary = reserved.fileName();
    reserved.close();
    const auto abandon = [&temporary, error](const QString &why) {
        QFile::remove(temporary);
        return fail(error, why);
    };
    QString produceError = QStringLiteral("Scrittura non riuscita.");
    bool produced = false;
    try {
        produced = produce(temporary, &produceError);
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    if (!produced)
        return abandon(produceError);
    // The temporary file is private to its owner; the result is an ordinary file.
    const QFileDevice::Permissions permissions = target.exists()
        ? target.permissions()
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!QFile::setPermissions(temporary, permissions))
        return abandon(QStringLiteral("Permessi non impostati."));
    QFile written(temporary);
    if (!written.open(QIODevice::ReadWrite) || !syncToDisk(written))
        return abandon(SystemErrors::lastText());
    written.close();
    return publish(temporary, path, error);
}

void startWriteBack(QFile &file)
{
#ifdef Q_OS_LINUX
    ::sync_file_range(file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(file);
#endif
}

bool createEmpty(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(error, lastTextFor(path));
    file.close();
    return true;
}

QChar separator() { return QDir::separator(); }

int maxNameLength(const QString &folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return 255;
#else
    const long n = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return n > 0 ? int(qMin<long>(n, 4096)) : 255;
#endif
}

int nameLength(const QString &name)
{
#ifdef Q_OS_WIN
    return int(name.size());
#else
    return int(QFile::encodeName(name).size());
#endif
}

int maxPathLength(const QString &folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return 32767;
#else
    const long n = ::pathconf(QFile::encodeName(folder).constData(), _PC_PATH_MAX);
    return n > 0 ? int(qMin<long>(n, 1 << 20)) : PATH_MAX;
#endif
}

void syncFolder(const QString &folder) { syncFolderNow(folder); }

bool removeFolder(const QString &folder)
{
    QDir dir(folder);
    return !dir.exists() || dir.removeRecursively();
}

QStringList subfolders(const QString &folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

qint64 freeBytes(const QString &path)
{
    const QStorageInfo storage(path);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

qint64 modifiedMsecs(const QString &path)
{
    return QFileInfo(path).lastModified().toMSecsSinceEpoch();
}

QByteArray zipFileName(const QString &path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

bool copyAtomically(const QString &from, const QString &to, QString *error)
{
    return writeAtomicallyWith(
        to,
        [&from](const QString &temporary, QString *err) {
            QFile in;
            if (!openForReading(in, from))
                return fail(err, SystemErrors::lastText());
            QFile out(temporary);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return fail(err, SystemErrors::lastText());
            QByteArray buffer(1 << 20, Qt::Uninitialized);
            for (;;) {
                const qint64 got = in.read(buffer.data(), buffer.size());
                if (got < 0)
                    return fail(err, SystemErrors::lastText());
                if (got == 0)
                    break;
                for (qint64 done = 0; done < got;) {
                    const qint64 n = out.write(buffer.constData() + done, got - done);
                    if (n <= 0 || !out.flush())
                        return fail(err, n < 0 || out.error() != QFileDevice::NoError ? SystemErrors::lastText()
                                                                                      : QStringLiteral("Scrittura non riuscita."));
                    done += n;
                }
            }
            out.close();
            if (out.error() != QFileDevice::NoError)
                return fail(err, QStringLiteral("Chiusura del file non riuscita."));
            return true;
        },
        error);
}

bool writePrivately(const QString &path, const QByteArray &content, QString *error)
{
    return writeThroughTemporary(path, content, privatePermissions, error);
}

bool makePrivate(const QString &path, QString *error)
{
    QFile file;
    if (!openForReading(file, path))
        return fail(error, SystemErrors::lastText());
    return permessiPrivati(file.handle(), QFileInfo(path).absolutePath(), error);
}

}
