#pragma once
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
// JPEG has no transparency: transparent parts become white.
QImage flattenOnWhite(const QImage &image);
}
