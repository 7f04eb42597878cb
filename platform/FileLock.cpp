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
    m_locked = takeLock(file, kind == Shared ? Mode::Shared : Mode::ExclusiveIfFree);
}

FileLock::~FileLock()
{
    if (m_locked)
        releaseLock(m_file);
}
