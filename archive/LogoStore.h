#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// The logo pictures of an archive's records: one JPEG file per record in the
// folder Logo_Ditta, named <archive name>_Foto_<position>.jpg.
namespace LogoStore {
QString folder();
// Both parts are trimmed before they are joined.
QString fileFor(const QString &archiveName, const QString &position);
// Each load and save creates the folder first. Both report failure only
// through their result.
bool load(const QString &archiveName, const QString &position, QImage *out);
bool save(const QString &archiveName, const QString &position, const QImage &image);
// Decodes a picture file's bytes with the decoder for format, falling back
// on the one the content names. Data cut short gives a null image, though
// the decoders would fill in the missing part.
QImage decode(const QByteArray &bytes, const QByteArray &format);
bool complete(const QByteArray &bytes);
// JPEG has no transparency: transparent parts become white.
QImage flattenOnWhite(const QImage &image);
}
