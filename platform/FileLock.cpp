#include "platform/FileLock.h"

#include "platform/Errors.h"

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>

namespace {
// Windows locks are mandatory: a lock on the records would stop every other
// handle, ours included (the backup reads the archive through its own),
// from reading them. One byte far past any archive's end is locked instead,
// which only other lockers wait for, as with flock.
OVERLAPPED lockedByte()
{
    OVERLAPPED ov = {};
    ov.OffsetHigh = 0x7FFFFFFF;
    return ov;
}

HANDLE handleOf(QFile &file) { return reinterpret_cast<HANDLE>(_get_osfhandle(file.handle())); }
}
#else
#include <sys/file.h>
#include <cerrno>
#endif

ExclusiveFileLock::ExclusiveFileLock(QFile &file) : m_file(file)
{
#ifdef Q_OS_WIN
    // Waits for the lock, as flock(LOCK_EX) does.
    OVERLAPPED ov = lockedByte();
    m_locked = LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &ov);
    if (!m_locked)
        m_error = SystemErrors::lastText();
#else
    int rc;
    do {
        rc = ::flock(file.handle(), LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    m_locked = rc == 0;
    if (!m_locked)
        m_error = SystemErrors::lastText();
#endif
}

ExclusiveFileLock::~ExclusiveFileLock()
{
    if (!m_locked)
        return;
#ifdef Q_OS_WIN
    OVERLAPPED ov = lockedByte();
    UnlockFileEx(handleOf(m_file), 0, 1, 0, &ov);
#else
    ::flock(m_file.handle(), LOCK_UN);
#endif
}

FileLock::FileLock(QFile &file, Kind kind) : m_file(file)
{
#ifdef Q_OS_WIN
    OVERLAPPED ov = lockedByte();
    const DWORD flags = kind == Shared ? 0 : LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
    m_locked = LockFileEx(handleOf(file), flags, 0, 1, 0, &ov);
#else
    const int operation = kind == Shared ? LOCK_SH : LOCK_EX | LOCK_NB;
    int rc;
    do {
        rc = ::flock(file.handle(), operation);
    } while (rc != 0 && errno == EINTR);
    m_locked = rc == 0;
#endif
}

FileLock::~FileLock()
{
    if (!m_locked)
        return;
#ifdef Q_OS_WIN
    OVERLAPPED ov = lockedByte();
    UnlockFileEx(handleOf(m_file), 0, 1, 0, &ov);
#else
    ::flock(m_file.handle(), LOCK_UN);
#endif
}
