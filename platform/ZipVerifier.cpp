/*
 * Checks a zip archive through libzip at two depths. The directory check sets the recorded names
 * and sizes against an expected list without reading any contents; the full check decompresses the
 * entries and can pass their bytes to a callback as they come. Both open the archive read-only
 * with libzip's consistency check and stop at the first mismatch.
 */
#include "platform/ZipVerifier.h"

#include "platform/FileSystem.h"

#include <QFile>

#include <memory>

#include <zip.h>

namespace {

bool fail(QString *error, const QString &what)
{
    if (error)
        *error = what;
    return false;
}

QString zipText(zip_error_t *e) { return QString::fromLocal8Bit(zip_error_strerror(e)); }

struct ArchiveCloser
{
    // zip_discard closes the archive without trying to write anything back, and has no result that
    // a deleter would have to ignore.
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct EntryCloser
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

}

ZipVerifier::ZipVerifier(ChunkCheck check)
    : m_check(std::move(check))
{
}

namespace {

using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// Opened with the central directory checked against the local headers.
Archive openChecked(const QString &path, QString *error)
{
    int code = 0;
    Archive archive(zip_open(FileSystem::zipFileName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        zip_error_t e;
        // A failed zip_open leaves only a code and no archive to ask, so an error object is built
        // from it; its text is copied into a QString before zip_error_fini releases it.
        zip_error_init_with_code(&e, code);
        fail(error, zipText(&e));
        zip_error_fini(&e);
    }
    return archive;
}

// The name and size of entry i.
bool statEntry(const Archive &archive, zip_int64_t i, zip_stat_t *stat, QString *error)
{
    zip_stat_init(stat);
    // zip_stat_index can succeed with fields missing, so the valid bits for size and name are
    // tested before callers use them.
    if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, stat) != 0 || !(stat->valid & ZIP_STAT_SIZE)
        || !(stat->valid & ZIP_STAT_NAME))
        return fail(error, zipText(zip_get_error(archive.get())));
    return true;
}

}

bool ZipVerifier::verifyDirectory(const QString &path, const QList<Entry> &entries, QString *error)
{
    const Archive archive = openChecked(path, error);
    if (!archive)
        return false;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count != entries.size())
        return fail(error, QStringLiteral("%1 parti invece di %2").arg(count).arg(entries.size()));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (!statEntry(archive, i, &stat, error))
            return false;
        const Entry &expected = entries.at(qsizetype(i));
        const QString name = QString::fromUtf8(stat.name);
        // Entries are compared by position, so the same parts in another order fail.
        if (name != expected.name)
            return fail(error, name + QStringLiteral(" invece di ") + expected.name);
        if (stat.size != zip_uint64_t(expected.size))
            return fail(error,
                        name + QStringLiteral(": dimensione %1 invece di %2").arg(stat.size).arg(expected.size));
    }
    return true;
}

bool ZipVerifier::verify(const QString &path, QString *error) const
{
    const Archive archive = openChecked(path, error);
    if (!archive)
        return false;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count <= 0)
        return fail(error, QStringLiteral("Archivio vuoto"));
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (!statEntry(archive, i, &stat, error))
            return false;
        const QString name = QString::fromUtf8(stat.name);
        std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive.get(), zip_uint64_t(i), 0));
        if (!entry)
            return fail(error, name + QStringLiteral(": ") + zipText(zip_get_error(archive.get())));
        zip_uint64_t total = 0;
        for (;;) {
            const zip_int64_t got = zip_fread(entry.get(), buffer.data(), zip_uint64_t(buffer.size()));
            // libzip compares the CRC when the end of the data is reached, so a damaged entry can
            // deliver its chunks first and fail only on the last call.
            if (got < 0)
                return fail(error, name + QStringLiteral(": ") + zipText(zip_file_get_error(entry.get())));
            total += zip_uint64_t(got);
            const bool last = got == 0;
            // The array borrows buffer, which the next read overwrites, so a check that keeps
            // bytes must copy them. An entry of 100000 bytes may arrive as 65536, 34464 and then
            // an empty chunk with last true.
            if (m_check && !m_check(name, QByteArray::fromRawData(buffer.constData(), int(got)), last, error))
                return false;
            if (last)
                break;
        }
        if (total != stat.size)
            return fail(error, name + QStringLiteral(": dimensione %1 invece di %2").arg(total).arg(stat.size));
        // Released from its guard so that the result of the close can be tested; EntryCloser
        // ignores it.
        if (zip_fclose(entry.release()) != 0)
            return fail(error, name + QStringLiteral(": lettura non completata"));
    }
    return true;
}
