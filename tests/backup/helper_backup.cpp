// Backs up, or restores, the archive Mensa of a program folder over and
// over until it is killed: the second process of the interruption test.
//   helper_backup <program folder> backup
//   helper_backup <program folder> restore <zip A> <zip B>
#include "backup/Ripristino.h"
#include "backup/ScritturaBackup.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || (args.at(2) == QLatin1String("restore") && args.size() < 5)) {
        std::fputs("usage: helper_backup <program folder> backup | restore <zip A> <zip B>\n", stderr);
        return 2;
    }
    ProgramFolder::setOverride(args.at(1));
    const QString nome = QStringLiteral("Mensa");
    // Tells the test that start-up is over and the work begins.
    std::puts("pronto");
    std::fflush(stdout);
    for (int round = 0;; ++round) {
        QString error;
        bool ok;
        if (args.at(2) == QLatin1String("backup"))
            ok = !ScritturaBackup::esegui(nome, 3, &error).isEmpty();
        else
            ok = Ripristino::ripristina(args.at(3 + round % 2), nome, 3, &error);
        if (!ok) {
            std::fprintf(stderr, "round %d: %s\n", round, qPrintable(error));
            return 1;
        }
        std::printf("%d\n", round);
        std::fflush(stdout);
    }
}
