// Writes the password file the installation supplies, holding the initial
// password in the form the program keeps it, scrambled with the program's
// own keys.  Usage: make_password_file <output file> [password]
// (another password than the initial one: tests of an installed folder).
#include "password/PasswordStore.h"
#include "program/BuildSettings.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2 && args.size() != 3) {
        std::fputs("usage: make_password_file <output file> [password]\n", stderr);
        return 2;
    }
    const QString password = PasswordStore::normalised(
        args.size() == 3 ? args.at(2) : QStringLiteral(VELMORA_INITIAL_PASSWORD));
    if (password.isEmpty() || PasswordStore::checkLimits(password) != PasswordStore::Limit::Ok) {
        std::fputs("make_password_file: the initial password must be one word of 1 to 255 Latin-1 "
                   "characters\n", stderr);
        return 1;
    }
    const QString path = args.at(1);
    // Start from nothing so that a stale file cannot leave other lines behind.
    QString error;
    if (FileSystem::exists(path) && !FileSystem::removeFile(path, &error)) {
        std::fprintf(stderr, "make_password_file: cannot replace %s: %s\n", qPrintable(path),
                     qPrintable(error));
        return 1;
    }
    try {
        PasswordStore::ScriviPasswordTo(path, password);
    } catch (const VelmoraError &e) {
        std::fprintf(stderr, "make_password_file: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
