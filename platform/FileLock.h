#pragma once
#include <QFile>

// An exclusive lock on an open file held for the lifetime of the object, so
// that programs sharing an archive over the network never write at once.
class ExclusiveFileLock
{
public:
    explicit ExclusiveFileLock(QFile &file);
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock &) = delete;
    ExclusiveFileLock &operator=(const ExclusiveFileLock &) = delete;

    bool isLocked() const { return m_locked; }
    QString errorString() const { return m_error; }

private:
    QFile &m_file;
    bool m_locked = false;
    QString m_error;
};

// A lock on an open file that many holders share at once (waited for, as
// the exclusive one is), or that one holder takes only when nobody holds it
// in either way (tried, never waited for). The writers of a folder share
// it; whoever tidies the folder takes it alone and so knows that nobody,
// on any workstation, is writing there. The system drops the lock of a
// process that dies.
class FileLock
{
public:
    enum Kind { Shared, ExclusiveIfFree };
    FileLock(QFile &file, Kind kind);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool isLocked() const { return m_locked; }

private:
    QFile &m_file;
    bool m_locked = false;
};

// The exclusive lock ExclusiveFileLock takes, on the file at a path, held
// through a handle of its own that does not stop the file being renamed
// (on Windows it shares deletion), so that its holder can move the file
// while the other lockers wait. A missing file is no error: nothing is held.
class PathLock
{
public:
    explicit PathLock(const QString &path);
    ~PathLock();
    PathLock(const PathLock &) = delete;
    PathLock &operator=(const PathLock &) = delete;

    // False with errorString() when the file is there and was not locked.
    bool ok() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }

private:
    void *m_handle = nullptr; // HANDLE on Windows
    int m_fd = -1;
    QString m_error;
};
