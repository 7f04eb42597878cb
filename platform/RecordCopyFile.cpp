/*
 * Keeps fixed-size records in a local file behind a checked header and reads them back under a
 * shared lock. A writer calls lock(), then either beginUpdate, writeRecord and finishUpdate in
 * place, or build for a whole new file; readClean decides from the header and the file's size
 * whether the result can be used. Offsets follow from the header's size and the record size, so
 * writer and reader must be given the same record size. The writing methods do not check that the
 * lock is held: that is up to the caller.
 */
#include "platform/RecordCopyFile.h"

#include "platform/BlockCache.h"
#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>

namespace {
constexpr char kMagic[8] = {'V', 'L', 'M', 'C', 'O', 'P', 'I', 'A'};
constexpr quint32 kVersion = 1;
constexpr quint32 kClean = 1, kUpdating = 2;
constexpr int kHashSize = 20;
// Magic, version, state, record size, count, sync point, identity's length.
constexpr int kFixed = 8 + 4 + 4 + 4 + 8 + 8 + 4;
// With 40 fixed bytes before it and 20 of hash at the end, the identity has 4096 - 40 - 20 = 4036
// bytes.
constexpr int kMaxIdentity = RecordCopyFile::kHeaderSize - kFixed - kHashSize;

QString lockPath(const QString &path) { return path + QStringLiteral(".blocco"); }

bool openLockFile(QFile &f, const QString &path)
{
    if (f.isOpen())
        return true;
    const QString p = lockPath(path);
    if (!FileSystem::exists(p)) {
        QString ignored;
        // Creating can fail because another process made the file in between; it is then there,
        // and that is enough.
        if (!FileSystem::createEmpty(p, &ignored) && !FileSystem::exists(p))
            return false;
    }
    return FileSystem::openForUpdating(f, p) || FileSystem::openForReading(f, p);
}

bool readFully(QFile &f, qint64 offset, char *out, qint64 size)
{
    if (!f.seek(offset))
        return false;
    qint64 done = 0;
    while (done < size) {
        // A read may return less than asked, hence the loop; 0 means that the file ended too
        // early, which is a failure.
        const qint64 n = f.read(out + done, size - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool writeFully(QFile &f, qint64 offset, const char *data, qint64 size)
{
    return f.seek(offset) && f.write(data, size) == size;
}
}

RecordCopyFile::RecordCopyFile(const QString &path, int recordSize) : m_path(path), m_recordSize(recordSize) {}

RecordCopyFile::~RecordCopyFile()
{
    // Closing writes out what m_file still buffers, so it has to come before the lock is let go.
    m_file.close();
    unlock();
}

bool RecordCopyFile::fail(const QString &why)
{
    m_error = why;
    return false;
}

bool RecordCopyFile::lock()
{
    if (m_lock)
        return true;
    if (!openLockFile(m_lockFile, m_path))
        return fail(SystemErrors::lastText());
    auto l = std::make_unique<ExclusiveFileLock>(m_lockFile);
    if (!l->isLocked())
        return fail(l->errorString());
    // Stored only once it is locked, so a set m_lock means the lock is held and a second lock()
    // returns at once.
    m_lock = std::move(l);
    return true;
}

void RecordCopyFile::unlock()
{
    // The lock works on m_lockFile, so it goes before that file is closed.
    m_lock.reset();
    m_lockFile.close();
}

// Little-endian layout: magic at 0, version at 8, state at 12, record size at 16, count at 20,
// sync point at 28, identity length at 36, identity from 40, then zeros, and in the last 20 bytes
// the SHA-1 of the 4076 before them. readClean and beginUpdate use the same offsets and must
// change with it.
QByteArray RecordCopyFile::encodeHeader(const Header &h, quint32 state) const
{
    QByteArray b(kHeaderSize, '\0');
    char *p = b.data();
    std::memcpy(p, kMagic, 8);
    qToLittleEndian<quint32>(kVersion, p + 8);
    qToLittleEndian<quint32>(state, p + 12);
    qToLittleEndian<qint32>(m_recordSize, p + 16);
    qToLittleEndian<qint64>(h.count, p + 20);
    qToLittleEndian<qint64>(h.syncPoint, p + 28);
    const int n = int(qMin<qsizetype>(h.identity.size(), kMaxIdentity));
    qToLittleEndian<quint32>(quint32(n), p + 36);
    std::memcpy(p + kFixed, h.identity.constData(), size_t(n));
    const QByteArray hash = QCryptographicHash::hash(QByteArrayView(p, kHeaderSize - kHashSize), QCryptographicHash::Sha1);
    std::memcpy(p + kHeaderSize - kHashSize, hash.constData(), kHashSize);
    return b;
}

bool RecordCopyFile::readClean(Header *out)
{
    QFile f;
    if (!FileSystem::openForReading(f, m_path))
        return false;
    QByteArray b(kHeaderSize, '\0');
    if (!readFully(f, 0, b.data(), kHeaderSize))
        return false;
    const char *p = b.constData();
    const QByteArray hash = QCryptographicHash::hash(QByteArrayView(p, kHeaderSize - kHashSize), QCryptographicHash::Sha1);
    if (std::memcmp(p, kMagic, 8) != 0 || std::memcmp(hash.constData(), p + kHeaderSize - kHashSize, kHashSize) != 0)
        return false;
    const quint32 n = qFromLittleEndian<quint32>(p + 36);
    if (qFromLittleEndian<quint32>(p + 8) != kVersion || qFromLittleEndian<quint32>(p + 12) != kClean ||
        qFromLittleEndian<qint32>(p + 16) != m_recordSize || n > quint32(kMaxIdentity))
        return false;
    Header h;
    h.count = qFromLittleEndian<qint64>(p + 20);
    h.syncPoint = qFromLittleEndian<qint64>(p + 28);
    h.identity = QByteArray(p + kFixed, int(n));
    // With records of 100 bytes and a count of 3 the file must have 4096 + 300 = 4396 bytes. The
    // caller's header is filled only after every check has passed.
    if (h.count < 0 || f.size() != kHeaderSize + h.count * m_recordSize)
        return false;
    *out = h;
    return true;
}

bool RecordCopyFile::beginUpdate()
{
    if (!m_file.isOpen() && !FileSystem::openForUpdating(m_file, m_path))
        return fail(SystemErrors::lastText());
    // Only the state changes, and the hash with it: the rest as read.
    QByteArray b(kHeaderSize, '\0');
    if (!readFully(m_file, 0, b.data(), kHeaderSize))
        return fail(QStringLiteral("Intestazione non letta."));
    qToLittleEndian<quint32>(kUpdating, b.data() + 12);
    const QByteArray hash = QCryptographicHash::hash(QByteArrayView(b.constData(), kHeaderSize - kHashSize), QCryptographicHash::Sha1);
    std::memcpy(b.data() + kHeaderSize - kHashSize, hash.constData(), kHashSize);
    // The mark has to reach the disk before the first record changes: otherwise a crash could
    // leave new records under a header that still says clean.
    if (!writeFully(m_file, 0, b.constData(), kHeaderSize) || !m_file.flush() || !FileSystem::syncFile(m_file))
        return fail(SystemErrors::lastText());
    return true;
}

bool RecordCopyFile::writeRecord(qint64 position, const char *data)
{
    // Positions start at 1: with records of 100 bytes, position 3 begins at 4096 + 200 = 4296.
    if (!writeFully(m_file, kHeaderSize + (position - 1) * m_recordSize, data, m_recordSize))
        return fail(m_file.errorString());
    return true;
}

bool RecordCopyFile::finishUpdate(const Header &header)
{
    const QByteArray b = encodeHeader(header, kClean);
    // Records and length reach the disk before the clean header is written. That header is flushed
    // but not synced: if a crash loses it, the disk still holds the updating mark and readClean
    // refuses the file.
    if (!m_file.flush() || !m_file.resize(kHeaderSize + header.count * m_recordSize) || !FileSystem::syncFile(m_file))
        return fail(SystemErrors::lastText());
    if (!writeFully(m_file, 0, b.constData(), kHeaderSize) || !m_file.flush())
        return fail(SystemErrors::lastText());
    m_file.close();
    return true;
}

bool RecordCopyFile::writeSyncPoint(const Header &header)
{
    if (!m_file.isOpen() && !FileSystem::openForUpdating(m_file, m_path))
        return fail(SystemErrors::lastText());
    // The count must be the present one, since the file's length stays as it is and readClean
    // compares the two.
    const QByteArray b = encodeHeader(header, kClean);
    const bool ok = writeFully(m_file, 0, b.constData(), kHeaderSize) && m_file.flush();
    m_file.close();
    return ok || fail(SystemErrors::lastText());
}

bool RecordCopyFile::build(const Header &header, const std::function<bool(const Append &append)> &fill)
{
    m_file.close();
    const FileSystem::FileProducer produce = [&](const QString &temporary, QString *error) {
        // Written in pieces of 2 MB, not a record at a time: fewer calls,
        // and the system keeps such pieces in large pages of its cache,
        // which the later reads copy out about twice as fast.
        QFile f(temporary);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            *error = f.errorString();
            return false;
        }
        constexpr qsizetype kPiece = 2 * 1024 * 1024;
        QByteArray piece;
        // Room for one record more than a piece: append adds first and flushes after, so the
        // buffer never has to grow.
        piece.reserve(kPiece + m_recordSize);
        // Marked being updated until the records are all in.
        piece += encodeHeader(header, kUpdating);
        qint64 written = 0, sinceWriteBack = 0;
        const auto flushPiece = [&] {
            if (piece.isEmpty())
                return true;
            if (f.write(piece) != piece.size())
                return false;
            // The disk takes the copy while the rest arrives, so that the
            // final sync has little left to do.
            if ((sinceWriteBack += piece.size()) >= 64 * 1024 * 1024) {
                sinceWriteBack = 0;
                FileSystem::startWriteBack(f);
            }
            piece.resize(0);
            return true;
        };
        const Append append = [&](const char *record) {
            piece.append(record, m_recordSize);
            ++written;
            return piece.size() < kPiece || flushPiece();
        };
        // A fill that claims success after giving more or fewer records than header.count fails
        // too.
        if (!fill(append) || !flushPiece() || written != header.count) {
            *error = f.error() != QFileDevice::NoError ? f.errorString() : QStringLiteral("Copia incompleta.");
            return false;
        }
        const QByteArray clean = encodeHeader(header, kClean);
        if (!f.seek(0) || f.write(clean) != kHeaderSize) {
            *error = f.errorString();
            return false;
        }
        f.close();
        return f.error() == QFileDevice::NoError;
    };
    return FileSystem::writeAtomicallyWith(m_path, produce, &m_error);
}

void RecordCopyFile::discard()
{
    m_file.close();
    QString ignored;
    FileSystem::removeFile(m_path, &ignored);
}

RecordCopyReader::RecordCopyReader(int recordSize)
    : m_recordSize(recordSize), m_cache(std::make_unique<BlockCache>(16 * 1024, 32))
{
}

RecordCopyReader::~RecordCopyReader() = default;

bool RecordCopyReader::open(const QString &path)
{
    close();
    if (!openLockFile(m_lockFile, path))
        return false;
    if (!FileSystem::openForReading(m_file, path, true) || !m_cache->open(path)) {
        close();
        return false;
    }
    // record() takes no lock itself, so the cache is handed the lock file for its reads.
    m_cache->setSharedLock(&m_lockFile);
    return true;
}

void RecordCopyReader::close()
{
    // The cache gives up its pointer to m_lockFile before that file is closed. open() also comes
    // here to undo a half-finished opening.
    m_cache->close();
    m_cache->setSharedLock(nullptr);
    m_file.close();
    m_lockFile.close();
}

bool RecordCopyReader::isOpen() const { return m_file.isOpen(); }

bool RecordCopyReader::read(qint64 position, qint64 count, char *out)
{
    if (!m_file.isOpen() || position < 1 || count < 0)
        return false;
    // Held for the whole block, so no update under the exclusive lock can change part of it
    // meanwhile; a large count keeps writers waiting that long.
    FileLock l(m_lockFile, FileLock::Shared);
    return l.isLocked() &&
           readFully(m_file, RecordCopyFile::kHeaderSize + (position - 1) * m_recordSize, out, count * m_recordSize);
}

bool RecordCopyReader::record(qint64 position, char *out)
{
    return position >= 1 && m_cache->read(RecordCopyFile::kHeaderSize + (position - 1) * m_recordSize, m_recordSize, out);
}
