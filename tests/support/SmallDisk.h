#pragma once
// A small file system of the test's own (a tmpfs mounted on a temporary
// folder; the tests run as root), to make writes fail on a really full disk.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>

class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes, const QString &moreOptions = QString())
    {
        QByteArray options = "size=" + QByteArray::number(bytes);
        if (!moreOptions.isEmpty())
            options += ',' + moreOptions.toLatin1();
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0)
            m_mounted = true;
        else
            m_error = QStringLiteral("tmpfs cannot be mounted on %1: %2").arg(m_dir.path(), QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString errorString() const { return m_error; }
    QString path() const { return m_dir.path(); }

    qint64 freeBytes() const
    {
        struct statvfs s {};
        if (::statvfs(QFile::encodeName(m_dir.path()).constData(), &s) != 0)
            return -1;
        return qint64(s.f_bavail) * qint64(s.f_frsize);
    }

    // Takes space with a filler file until only `left` bytes stay free.
    bool fillLeaving(qint64 left)
    {
        const qint64 take = freeBytes() - left;
        if (take < 0)
            return false;
        QFile filler(m_dir.path() + QStringLiteral("/.filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const QByteArray chunk(4096, 'x');
        for (qint64 done = 0; done < take; done += chunk.size())
            if (filler.write(chunk.constData(), qMin<qint64>(chunk.size(), take - done)) < 0)
                return false;
        filler.close();
        return freeBytes() == left;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_error;
};
