#pragma once
#include <QByteArray>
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

private:
    ChunkCheck m_check;
};
