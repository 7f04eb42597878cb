/*
 * Reads, writes and tidies the logo files, one JPEG per archive name and position. Reading passes
 * a size-limited file through complete, the decoder and fitted; writing encodes the whole JPEG in
 * memory and then stores it atomically. Both save and saveEncodedRun hold a shared lock while they
 * write, and removeStaleTemporaries must get the same lock alone, so it cannot delete a temporary
 * file still in use.
 */
#include "archive/LogoStore.h"

#include "platform/FaultInjection.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "text/TextRules.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <memory>

namespace LogoStore {

QString folder() { return ProgramFolder::path() + QStringLiteral("Logo_Ditta"); }

// Trimming makes padded and plain values lead to the same file: "Mensa " and " 7" give
// Mensa_Foto_7.jpg.
QString fileFor(const QString &archiveName, const QString &position)
{
    return folder() + FileSystem::separator() + TextRules::trimmed(archiveName)
           + QStringLiteral("_Foto_") + TextRules::trimmed(position) + QStringLiteral(".jpg");
}

namespace {
// Every logo write shares this lock while its temporary files exist; the
// tidying of the folder takes it alone.
QString lockPath() { return folder() + FileSystem::separator() + QStringLiteral("~velmora-loghi.lock"); }

// Holds the shared lock for as long as the object lives. The logo folder must exist before one is
// made, because the lock file is opened inside it.
class WritingLogos
{
public:
    WritingLogos() : m_file(lockPath())
    {
        // Without the lock file (a read-only folder) nothing is tidied either.
        if (m_file.open(QIODevice::ReadWrite))
            m_lock = std::make_unique<FileLock>(m_file, FileLock::Shared);
    }

private:
    // Declared before m_lock so that it is destroyed after it: the lock goes while its file object
    // still exists.
    QFile m_file;
    std::unique_ptr<FileLock> m_lock;
};

// Most significant byte first, so 00 00 00 0D gives 13. The caller makes sure that four bytes are
// there.
quint32 bigEndian32(const QByteArray &bytes, qsizetype at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(bytes.at(at + i));
    return v;
}

// Reads from the last byte down, so 28 00 00 00 gives 40. The width may be at most 4, the size of
// the result.
quint32 littleEndian(const QByteArray &bytes, int at, int width)
{
    quint32 v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | quint8(bytes.at(at + i));
    return v;
}
}

// Recognises JPEG, PNG and BMP by their first bytes and looks for signs of cut data; anything else
// passes and is left to the decoder.
bool complete(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xD8")) {
        // The end-of-image marker must follow the last scan; inside a scan a
        // 0xFF byte is always followed by 0x00 or a restart marker.
        const qsizetype scan = bytes.lastIndexOf(QByteArray("\xFF\xDA", 2));
        // Searching from the last scan keeps an earlier end marker, such as an embedded
        // thumbnail's, from being taken for the picture's own. Data without a scan counts as cut.
        return scan >= 0 && bytes.indexOf(QByteArray("\xFF\xD9", 2), scan) > scan;
    }
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        // Every chunk must lie within the data, up to the end chunk; the
        // decoder would otherwise allocate whatever a length claims.
        qsizetype at = 8;
        // Besides its data a chunk has 12 bytes: length, type and checksum. A first chunk with 13
        // bytes of data moves at from 8 to 33.
        while (at + 12 <= bytes.size()) {
            const qint64 length = bigEndian32(bytes, at);
            if (at + 12 + length > bytes.size())
                return false;
            if (bytes.mid(at + 4, 4) == "IEND")
                return true;
            at += 12 + length;
        }
        return false;
    }
    // The last field read below ends at byte 34. Headers shorter than 40 bytes are laid out
    // differently and skip this check.
    if (bytes.startsWith("BM") && bytes.size() >= 34 && littleEndian(bytes, 14, 4) >= 40) {
        const quint32 compression = littleEndian(bytes, 30, 4);
        // Only uncompressed pixels, plain or with bit masks, have a size that follows from the
        // dimensions.
        if (compression != 0 && compression != 3)
            return true;
        const qint64 width = qint32(littleEndian(bytes, 18, 4));
        // A negative height marks a bitmap stored top row first, hence the signed reading and qAbs
        // below.
        const qint64 height = qint32(littleEndian(bytes, 22, 4));
        const qint64 bits = littleEndian(bytes, 28, 2);
        // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4
        // gives 12 bytes.
        const qint64 row = (qAbs(width) * bits + 31) / 32 * 4;
        // Bounding the row first also keeps the multiplication by the height within 64 bits.
        if (row > bytes.size())
            return false;
        return qint64(littleEndian(bytes, 10, 4)) + row * qAbs(height) <= bytes.size();
    }
    return true;
}

QImage decode(const QByteArray &bytes, const QByteArray &format)
{
    if (!complete(bytes))
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The decoder reads a JPEG straight at the smaller size; the others
    // are scaled after decoding, within the reader's memory limit.
    const QSize size = reader.size();
    // 4000 by 3000 is read as 1000 by 750. A reader that cannot tell the size gives -1 for both
    // sides, so no scaling is asked for here.
    if (size.width() > kMaxSide || size.height() > kMaxSide)
        reader.setScaledSize(size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio));
    return reader.read();
}

QImage readPicture(const QString &path, const QByteArray &format, Problem *problem)
{
    Problem dummy;
    Problem &why = problem ? *problem : dummy;
    QByteArray bytes;
    bool tooLarge = false;
    if (!FileSystem::readAll(path, &bytes, kMaxFileBytes, &tooLarge)) {
        why = tooLarge ? Problem::TooLarge : Problem::Unreadable;
        return QImage();
    }
    // fitted catches a picture whose size was not known before decoding.
    const QImage image = fitted(decode(bytes, format));
    why = image.isNull() ? Problem::NotAPicture : Problem::None;
    return image;
}

QImage fitted(const QImage &image)
{
    if (image.width() <= kMaxSide && image.height() <= kMaxSide)
        return image;
    return image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool load(const QString &archiveName, const QString &position, QImage *out)
{
    if (!FileSystem::makePath(folder()))
        return false;
    const QImage image = readPicture(fileFor(archiveName, position), "jpg");
    if (image.isNull())
        return false;
    *out = image;
    return true;
}

QImage flattenOnWhite(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    // Ended explicitly so that no painter is active on flat when it is returned.
    painter.end();
    return flat;
}

bool save(const QString &archiveName, const QString &position, const QImage &image)
{
    if (image.isNull() || !FileSystem::makePath(folder()) || FaultInjection::fails(FaultInjection::LogoWrite))
        return false;
    // Encoding comes before the lock, which then covers only the writing.
    const QByteArray jpeg = encoded(image);
    const WritingLogos writing;
    return !jpeg.isEmpty() && FileSystem::writeAtomically(fileFor(archiveName, position), jpeg, nullptr);
}

QByteArray encoded(const QImage &image)
{
    // Encoded whole in memory first, so that the file is written by the one
    // checked path and a full disk never leaves a cut logo in place.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    // Scaling comes first, so the white background is painted at the final size.
    if (image.isNull() || !writer.write(flattenOnWhite(fitted(image))))
        return QByteArray();
    return jpeg;
}

int saveEncodedRun(const QString &archiveName, int first, int count, const QByteArray &jpeg,
                   const std::function<void(int)> &progress)
{
    if (count <= 0)
        return 0;
    // Nothing can be written in these cases, so the whole run counts as failed.
    if (jpeg.isEmpty() || !FileSystem::makePath(folder()) || FaultInjection::fails(FaultInjection::LogoWrite))
        return count;
    const WritingLogos writing;
    const int perBlock = 4096;
    int failed = 0;
    int written = 0;
    QStringList paths;
    // With first 11 and count 5000, the first block covers positions 11 to 4106 and the second the
    // remaining 904, from 4107 to 5010.
    for (int start = 0; start < count; start += perBlock) {
        const int n = qMin(perBlock, count - start);
        paths.clear();
        for (int i = 0; i < n; ++i)
            paths << fileFor(archiveName, QString::number(first + start + i));
        // done counts within the block, so the files written in earlier blocks are added. Failed
        // files are left out of written, and the total reported may end below count.
        const int failedHere = FileSystem::writeManyAtomically(paths, jpeg, [&](int done) {
            if (progress)
                progress(written + done);
        });
        failed += failedHere;
        written += n - failedHere;
    }
    return failed;
}

int removeStaleTemporaries()
{
    QFile file(lockPath());
    if (!file.open(QIODevice::ReadWrite))
        return 0;
    // If the lock is not free the tidying is skipped. Once taken it lasts until the function
    // returns, so no write holding the shared lock can overlap the removals.
    const FileLock alone(file, FileLock::ExclusiveIfFree);
    if (!alone.isLocked())
        return 0;
    int removed = 0;
    // The suffix alone is not enough: a .tmp file whose name isTemporaryName rejects stays. Each
    // successful removal adds 1.
    for (const QString &name : FileSystem::filesWithSuffix(folder(), QStringLiteral(".tmp")))
        removed += FileSystem::isTemporaryName(name)
                   && FileSystem::removeFile(folder() + FileSystem::separator() + name, nullptr);
    if (removed > 0)
        FileSystem::syncFolder(folder());
    return removed;
}

}
