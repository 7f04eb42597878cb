/*
 * Tells what a path names and reads a regular file up to a limit, once for Windows and once for
 * POSIX systems. Both versions of read judge the kind on the opened handle or descriptor, so the
 * bytes come from the very object that was checked. On Windows the path is also classified before
 * that opening; elsewhere a non-blocking open comes first and the path is classified only if it
 * fails. The bytes reach *out only when no read failed.
 */
#include "platform/RegularFile.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace RegularFile {

#ifdef Q_OS_WIN
namespace {
std::wstring nativeName(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Devices (NUL, CON, COM1) and pipes (\\.\pipe\...) have no attributes of
// a folder and are told apart by the type of an open handle.
Kind kindOfHandle(HANDLE h)
{
    switch (GetFileType(h)) {
    case FILE_TYPE_DISK:
        return Kind::Regular;
    case FILE_TYPE_CHAR:
        return Kind::Device;
    case FILE_TYPE_PIPE:
        return Kind::Pipe;
    default:
        return Kind::Other;
    }
}

HANDLE openForReading(const QString &path)
{
    // Opening a pipe's client end does not wait for its server.
    return CreateFileW(nativeName(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
}

Kind kindOf(const QString &path)
{
    const DWORD attributes = GetFileAttributesW(nativeName(path).c_str());
    // Folders are settled by their attributes because CreateFileW, without
    // FILE_FLAG_BACKUP_SEMANTICS, cannot open one; a folder would come out as Other.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Kind::Folder;
    const HANDLE h = openForReading(path);
    // A name that has attributes but cannot be opened, such as a file another program holds
    // without sharing, is Other; Missing needs both calls to fail.
    if (h == INVALID_HANDLE_VALUE)
        return attributes == INVALID_FILE_ATTRIBUTES ? Kind::Missing : Kind::Other;
    const Kind kind = kindOfHandle(h);
    CloseHandle(h);
    return kind;
}

bool read(const QString &path, qint64 maxBytes, QByteArray *out, Kind *kind, QString *error)
{
    *kind = kindOf(path);
    if (*kind != Kind::Regular)
        return false;
    const HANDLE h = openForReading(path);
    if (h == INVALID_HANDLE_VALUE) {
        *error = SystemErrors::lastText();
        return false;
    }
    *kind = kindOfHandle(h);
    bool ok = *kind == Kind::Regular;
    QByteArray bytes;
    while (ok && bytes.size() <= maxBytes) {
        char buffer[65536];
        // With maxBytes 100000 the requests for a long file can be 65536 and then 34465 bytes; at
        // 100001 the loop ends, and the extra byte shows the file is over the limit.
        const DWORD wanted = DWORD(qMin<qint64>(sizeof buffer, maxBytes + 1 - bytes.size()));
        DWORD got = 0;
        if (!ReadFile(h, buffer, wanted, &got, nullptr)) {
            *error = SystemErrors::lastText();
            ok = false;
        } else if (got == 0) {
            break;
        } else {
            bytes.append(buffer, qsizetype(got));
        }
    }
    CloseHandle(h);
    if (ok)
        *out = bytes;
    return ok;
}
#else
namespace {
Kind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return Kind::Regular;
    if (S_ISDIR(mode))
        return Kind::Folder;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Kind::Device;
    if (S_ISFIFO(mode))
        return Kind::Pipe;
    return Kind::Other;
}
}

Kind kindOf(const QString &path)
{
    struct stat st;
    // stat follows links, so a link whose target is gone gives ENOENT and counts as Missing;
    // ENOTDIR means a component used as a folder is not one.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Other;
    return kindOfMode(st.st_mode);
}

bool read(const QString &path, qint64 maxBytes, QByteArray *out, Kind *kind, QString *error)
{
    *kind = Kind::Regular;
    // Non-blocking, so that opening a pipe returns at once; the kind of what
    // was opened decides before any read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Saved first, since kindOf makes system calls of its own that may overwrite errno before
        // the text is made.
        const int code = errno;
        *kind = code == ENOENT ? Kind::Missing : kindOf(path);
        *error = SystemErrors::text(code);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        *error = SystemErrors::lastText();
        ::close(fd);
        return false;
    }
    *kind = kindOfMode(st.st_mode);
    // A folder opens for reading without an error, so it is refused here and not at the open;
    // *error stays untouched.
    if (*kind != Kind::Regular) {
        ::close(fd);
        return false;
    }
    QByteArray bytes;
    bool ok = true;
    while (bytes.size() <= maxBytes) {
        char buffer[65536];
        const size_t wanted = size_t(qMin<qint64>(sizeof buffer, maxBytes + 1 - bytes.size()));
        const ssize_t got = ::read(fd, buffer, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *error = SystemErrors::lastText();
            ok = false;
            break;
        }
        if (got == 0)
            break;
        bytes.append(buffer, qsizetype(got));
    }
    ::close(fd);
    if (ok)
        *out = bytes;
    return ok;
}
#endif
}
