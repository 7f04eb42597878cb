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
