#include "platform/FileLock.h"

#include "platform/Errors.h"

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#include <cerrno>
#endif

ExclusiveFileLock::ExclusiveFileLock(QFile &file) : m_file(file)
{
#ifdef Q_OS_WIN
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    OVERLAPPED ov = {};
    m_locked = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &ov);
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
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(m_file.handle()));
    OVERLAPPED ov = {};
    UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &ov);
#else
    ::flock(m_file.handle(), LOCK_UN);
#endif
}
