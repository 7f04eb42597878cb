#include "platform/ProgramFonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace ProgramFonts {

QStringList load(const QString &folder)
{
    QStringList added;
    const QDir dir(folder);
    const QStringList files =
        dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
        if (id < 0)
            continue;
        for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
            if (!added.contains(family))
                added << family;
        }
    }
    // Only used when the host has no font of the asked family; the same
    // choices fontconfig makes on a Debian desktop, so pages do not move.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    return added;
}

}
