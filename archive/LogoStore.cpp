#include "archive/LogoStore.h"

#include "platform/FaultInjection.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/TextRules.h"

#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace LogoStore {

QString folder() { return ProgramFolder::path() + QStringLiteral("Logo_Ditta"); }

QString fileFor(const QString &archiveName, const QString &position)
{
    return folder() + FileSystem::separator() + TextRules::trimmed(archiveName)
           + QStringLiteral("_Foto_") + TextRules::trimmed(position) + QStringLiteral(".jpg");
}

bool load(const QString &archiveName, const QString &position, QImage *out)
{
    if (!FileSystem::makePath(folder()))
        return false;
    // Opened here: a reader given a missing name would try it again with
    // every picture suffix it knows, a dozen lookups per record shown.
    QFile file(fileFor(archiveName, position));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&file, "jpg");
    QImage image = reader.read();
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
    painter.end();
    return flat;
}

bool save(const QString &archiveName, const QString &position, const QImage &image)
{
    if (image.isNull() || !FileSystem::makePath(folder()) || FaultInjection::fails(FaultInjection::LogoWrite))
        return false;
    QSaveFile file(fileFor(archiveName, position));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "jpg");
    if (!writer.write(flattenOnWhite(image))) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}
