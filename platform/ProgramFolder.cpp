#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString &overrideFolder()
{
    static QString folder;
    return folder;
}

QString withSeparator(const QString &folder)
{
    QString native = QDir::toNativeSeparators(folder);
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    return native;
}
}

namespace ProgramFolder {

QString path()
{
    if (!overrideFolder().isEmpty())
        return withSeparator(overrideFolder());
    return withSeparator(QCoreApplication::applicationDirPath());
}

void setOverride(const QString &folder) { overrideFolder() = folder; }

}
