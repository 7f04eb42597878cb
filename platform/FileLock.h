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
