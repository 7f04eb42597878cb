#include "program/PrimoAvvio.h"

#include "password/PasswordStore.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"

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
    if (!FileSystem::copyAtomically(supplied, target, &reason)) {
        *error = reason;
        return false;
    }
    return true;
}

}
