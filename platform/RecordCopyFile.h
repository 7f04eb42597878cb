#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>

// A local copy, in one file, of fixed-size records kept elsewhere (a
// database server): a header of kHeaderSize bytes, then the records at
// their positions, so that they are read as an archive file is, through a
// few cached blocks, never held whole in memory.
//
// The header names whose records these are (identity), how many there are
// and the point up to which they were brought (syncPoint), and says
// whether the file is clean or being updated. Changing records in place
// first marks the header "being updated" and brings that to the disk; the
// header says "clean" again, with the new count and point, only after the
// records are on the disk. A file being updated, of the wrong size, with a
// header that does not check (a torn or damaged header) is not trusted:
// the owner builds a new one beside and renames it into place whole. So a
// start needs to read the header only, never the records, to know whether
// the copy may be used.
//
// Updates of one copy (in place or a new one) are serialised by an
// exclusive lock on a small lock file beside it (path + ".blocco"), which
// is never renamed; readers hold that lock shared for each piece they read,
// so that no reader sees a record half written.
class RecordCopyFile
{
public:
    static constexpr int kHeaderSize = 4096;

    struct Header
    {
        QByteArray identity;
        qint64 count = 0;
        qint64 syncPoint = 0;
    };

    RecordCopyFile(const QString &path, int recordSize);
    ~RecordCopyFile();
    RecordCopyFile(const RecordCopyFile &) = delete;
    RecordCopyFile &operator=(const RecordCopyFile &) = delete;

    QString path() const { return m_path; }

    // Takes the update lock (waits for it); false when the lock file cannot
    // be made or locked (a read-only folder). Dropped by unlock() or the
    // destructor.
    bool lock();
    void unlock();

    // The header of the file at path when it is clean, checks and the file
    // has the size its count gives; false otherwise (also when missing).
    bool readClean(Header *out);

    // In place, the lock held: opens the file, marks it being updated
    // (synced), writes records, then finishUpdate sets its length for the
    // count, syncs the records and writes the clean header. Any failure
    // leaves the file marked being updated (discard() then removes it).
    bool beginUpdate();
    bool writeRecord(qint64 position, const char *data);
    bool finishUpdate(const Header &header);
    // The same clean header with a new sync point, nothing else changed: no
    // mark first (a torn header does not check and the copy is built again).
    bool writeSyncPoint(const Header &header);

    // A new copy beside, renamed over path when whole: fill(append) gives
    // the records in order by calling append(record) (false from it stops),
    // and says whether it gave them all; the header is then written, the
    // file synced and renamed into place. False, with the temporary file
    // gone and the old file in place, on any failure. fill's exceptions
    // pass through, with the same clean-up.
    using Append = std::function<bool(const char *record)>;
    bool build(const Header &header, const std::function<bool(const Append &append)> &fill);

    // Removes the copy (the lock held), e.g. one left half updated when the
    // disk filled.
    void discard();

    QString errorString() const { return m_error; }

private:
    QByteArray encodeHeader(const Header &h, quint32 state) const;
    bool fail(const QString &why);

    QString m_path;
    int m_recordSize;
    QFile m_lockFile;
    std::unique_ptr<class ExclusiveFileLock> m_lock;
    QFile m_file;
    QString m_error;
};

// Reads records of a RecordCopyFile, each piece under the shared lock:
// read() straight into the caller's buffer (a block of a pass), record()
// through a small block cache (a list's lines, here and there).
class RecordCopyReader
{
public:
    explicit RecordCopyReader(int recordSize);
    ~RecordCopyReader();
    RecordCopyReader(const RecordCopyReader &) = delete;
    RecordCopyReader &operator=(const RecordCopyReader &) = delete;

    // Opens (again) the file at path: what was read before is forgotten.
    bool open(const QString &path);
    void close();
    bool isOpen() const;

    bool read(qint64 position, qint64 count, char *out);
    bool record(qint64 position, char *out);

private:
    int m_recordSize;
    QFile m_file, m_lockFile;
    std::unique_ptr<class BlockCache> m_cache;
};
