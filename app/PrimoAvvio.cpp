/*
 * Puts the supplied password file in place when there is none, and tells the user when the program
 * folder cannot be written. Both functions return false on failure, but preparaPassword hands its
 * reason back in *error, which must not be null, while controllaCartella shows the message itself.
 */
#include "app/PrimoAvvio.h"

#include "access/PasswordStore.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/Ui.h"

#include <QDir>

namespace PrimoAvvio {

bool preparaPassword(QString *error)
{
    const QString target = PasswordStore::filePath();
    // A dangling link is not a password file, but it is the user's: left alone.
    if (FileSystem::exists(target) || FileSystem::isSymLink(target))
        return true;
    const QString supplied = ProgramFolder::path() + kPasswordFornita;
    if (!FileSystem::isFile(supplied)) {
        *error = QStringLiteral("Il file %1 fornito con il programma manca.").arg(kPasswordFornita);
        return false;
    }
    QString reason;
    // A half-written target would pass the exists test at the next call and never be replaced,
    // hence the atomic copy.
    if (!FileSystem::copyAtomically(supplied, target, &reason)) {
        *error = reason;
        return false;
    }
    return true;
}

bool controllaCartella()
{
    const QString folder = ProgramFolder::path();
    QString reason;
    if (ProgramFolder::canWrite(folder, &reason))
        return true;
    QString shown = folder;
    // For the message only: with "/" as separator, "/srv/prog/" is shown as "/srv/prog", while a
    // bare "/" is kept.
    if (shown.size() > 1 && shown.endsWith(QDir::separator()))
        shown.chop(1);
    Ui::error(nullptr, QStringLiteral("Impossibile scrivere nella cartella del programma %1: %2\n"
                                      "Velmora tiene i suoi archivi nella propria cartella e va installato "
                                      "in una cartella in cui l'utente pu\u00F2 scrivere (non sotto "
                                      "\"Programmi\").")
                           .arg(shown, reason));
    return false;
}

}
