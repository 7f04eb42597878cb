#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Reads a zip archive back whole: the central directory against the local
// headers, every entry to its end (which checks its CRC) and its size
// against the one recorded. A writer that cannot see its own write errors
// uses it before putting the archive in place.
class ZipVerifier
{
public:
    // Called with each entry's data in order, chunk by chunk, last set on its
    // final call; false (with error set) rejects the archive.
    using ChunkCheck
        = std::function<bool(const QString &entry, const QByteArray &chunk, bool last, QString *error)>;

    explicit ZipVerifier(ChunkCheck check = {});
    // Whether the archive at path reads back whole; error says why not.
    bool verify(const QString &path, QString *error) const;

    struct Entry
    {
        QString name;
        qint64 size = 0;
    };
    // The read-back of an archive whose entries' data were checked as they
    // went in: whether it holds exactly entries, in that order and of those
    // sizes, with its central directory agreeing with every local header
    // (so the archive is there to its end). The data is not inflated again.
    static bool verifyDirectory(const QString &path, const QList<Entry> &entries, QString *error);

private:
    ChunkCheck m_check;
};
