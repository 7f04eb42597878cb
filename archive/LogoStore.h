#pragma once
#include <functional>
#include <QByteArray>
#include <QImage>
#include <QString>

// The logo pictures of an archive's records: one JPEG file per record in the
// folder Logo_Ditta, named <archive name>_Foto_<position>.jpg.
namespace LogoStore {
// A logo is kept at no more than this many pixels a side: enough for the
// printed voucher, small enough to load at once.
inline constexpr int kMaxSide = 1000;
// A picture file longer than this is not read.
inline constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;

QString folder();
// Both parts are trimmed before they are joined.
QString fileFor(const QString &archiveName, const QString &position);
// Each load and save creates the folder first. Both report failure only
// through their result.
bool load(const QString &archiveName, const QString &position, QImage *out);
bool save(const QString &archiveName, const QString &position, const QImage &image);
// The file bytes save writes for image (empty when it cannot be encoded):
// a batch encodes its one logo once.
QByteArray encoded(const QImage &image);
// The same encoded logo for count records from position first on, flushed
// to the disk once per block of files (a batch of any size holds only a
// block's names); returns how many could not be saved. progress hears how
// many are written so far.
int saveEncodedRun(const QString &archiveName, int first, int count, const QByteArray &jpeg,
                   const std::function<void(int written)> &progress = {});
// Removes the temporary files that logo writes cut off (a program killed, a
// power cut) left in the folder, unless a logo is being written there right
// now by any workstation: every write holds a shared lock on a file of the
// folder while its temporary files exist, and the system drops the lock of
// a program that dies. Returns how many were removed.
int removeStaleTemporaries();
// Decodes a picture file's bytes with the decoder for format, falling back
// on the one the content names. Data cut short gives a null image, though
// the decoders would fill in the missing part.
QImage decode(const QByteArray &bytes, const QByteArray &format);

// Why a picture file could not be read.
enum class Problem { None, Unreadable, TooLarge, NotAPicture };
// Reads a picture file of at most kMaxFileBytes, decoded straight at a size
// that fits kMaxSide (a huge picture is never held whole in memory).
QImage readPicture(const QString &path, const QByteArray &format, Problem *problem = nullptr);
// image scaled down to fit kMaxSide, or as it is when it fits.
QImage fitted(const QImage &image);
bool complete(const QByteArray &bytes);
// JPEG has no transparency: transparent parts become white.
QImage flattenOnWhite(const QImage &image);
}
