/*
 * Holds a lock on a file for as long as an object lives, through flock or, on Windows, LockFileEx
 * on one agreed byte. ExclusiveFileLock and FileLock use a file the caller has opened, which must
 * stay open until they are destroyed; PathLock opens a handle of its own. The constructors take
 * the lock and record the outcome, and the destructors release only what was taken.
 */
#include "platform/FileLock.h"

#include "platform/Errors.h"

#ifdef Q_OS_WIN
#include <QDir>
#include <QFileInfo>
#include <io.h>
#include <string>
#include <windows.h>

namespace {
// Windows locks are mandatory: a lock on the records would stop every other
// handle, ours included (the backup reads the archive through its own),
// from reading them. One byte far past any archive's end is locked instead,
// which only other lockers wait for, as with flock.
OVERLAPPED lockedByte()
{
    // Locking and unlocking must name the same range, so both get it from here.
    OVERLAPPED ov = {};
    ov.OffsetHigh = 0x7FFFFFFF;
    return ov;
}

HANDLE handleOf(QFile &file) { return reinterpret_cast<HANDLE>(_get_osfhandle(file.handle())); }
}
#else
#include <sys/file.h>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
enum class Mode { Exclusive, Shared, ExclusiveIfFree };

// Waits for the lock unless it is ExclusiveIfFree, as flock does.
bool takeLock(QFile &file, Mode mode)
{
#ifdef Q_OS_WIN
    OVERLAPPED ov = lockedByte();
    const DWORD flags = mode == Mode::Shared        ? 0
                        : mode == Mode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK
                                                  : LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
    return LockFileEx(handleOf(file), flags, 0, 1, 0, &ov);
#else
    const int operation = mode == Mode::Shared ? LOCK_SH : mode == Mode::Exclusive ? LOCK_EX : LOCK_EX | LOCK_NB;
    int rc;
    do {
        // A signal can break off the wait, which is then started again. A lock refused under
        // LOCK_NB gives another code and ends the loop.
        rc = ::flock(file.handle(), operation);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
#endif
}

void releaseLock(QFile &file)
{
#ifdef Q_OS_WIN
    OVERLAPPED ov = lockedByte();
    UnlockFileEx(handleOf(file), 0, 1, 0, &ov);
#else
    ::flock(file.handle(), LOCK_UN);
#endif
}
}

ExclusiveFileLock::ExclusiveFileLock(QFile &file) : m_file(file)
{
    m_locked = takeLock(file, Mode::Exclusive);
    if (!m_locked)
        m_error = SystemErrors::lastText();
}

ExclusiveFileLock::~ExclusiveFileLock()
{
    if (m_locked)
        releaseLock(m_file);
}

FileLock::FileLock(QFile &file, Kind kind) : m_file(file)
{
    // On failure only m_locked tells: no reason is kept.
    m_locked = takeLock(file, kind == Shared ? Mode::Shared : Mode::ExclusiveIfFree);
}

FileLock::~FileLock()
{
    if (m_locked)
        releaseLock(m_file);
}

// Waits even for a lock this process holds on the file through another handle, so a thread that
// already has one would wait for itself.
PathLock::PathLock(const QString &path)
{
#ifdef Q_OS_WIN
    const std::wstring name = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString();
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            m_error = SystemErrors::lastText();
        return;
    }
    OVERLAPPED ov = lockedByte();
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &ov)) {
        // Read before CloseHandle, which may replace the code.
        m_error = SystemErrors::lastText();
        CloseHandle(h);
        return;
    }
    m_handle = h;
#else
    // Without O_CLOEXEC a program started meanwhile could inherit the descriptor and keep the lock
    // alive after this object is gone.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        // A missing file leaves m_error empty, so ok() is true with nothing held.
        if (errno != ENOENT)
            m_error = SystemErrors::lastText();
        return;
    }
    int rc;
    do {
        rc = ::flock(m_fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        m_error = SystemErrors::lastText();
        ::close(m_fd);
        // Tells the destructor that there is nothing to release.
        m_fd = -1;
    }
#endif
}

PathLock::~PathLock()
{
#ifdef Q_OS_WIN
    if (m_handle) {
        OVERLAPPED ov = lockedByte();
        UnlockFileEx(static_cast<HANDLE>(m_handle), 0, 1, 0, &ov);
        CloseHandle(static_cast<HANDLE>(m_handle));
    }
#else
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
#endif
}
