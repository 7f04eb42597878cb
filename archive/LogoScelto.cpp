/*
 * Reads a picture chosen by the user through LogoStore, with the decoder picked by extension, and
 * translates LogoStore's problems into its own.
 */
#include "archive/LogoScelto.h"

#include "archive/LogoStore.h"

#include <QFileInfo>
#include <QImageReader>

namespace LogoScelto {

qint64 massimoFile() { return LogoStore::kMaxFileBytes; }

QImage leggi(const QString &path, bool *noto, Problema *problema)
{
    // Qt lists its formats in lower case, so "Foto.PNG" must be looked up as "png".
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    *noto = !suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix);
    // *problema is not set on this path, so a caller must look at *noto first.
    if (!*noto)
        return QImage();
    LogoStore::Problem problem = LogoStore::Problem::None;
    const QImage image = LogoStore::readPicture(path, suffix, &problem);
    if (problema) {
        switch (problem) {
        case LogoStore::Problem::None:
            *problema = Problema::Nessuno;
            break;
        case LogoStore::Problem::Unreadable:
            *problema = Problema::Illeggibile;
            break;
        case LogoStore::Problem::TooLarge:
            *problema = Problema::TroppoGrande;
            break;
        case LogoStore::Problem::NotAPicture:
            *problema = Problema::NonImmagine;
            break;
        }
    }
    if (image.isNull())
        return QImage();
    return LogoStore::flattenOnWhite(image);
}

}
