// Writes the voucher defaults of an archive of a program folder over and
// over, as the workstation does when it closes an archive: of the archive
// A<k>, k read each time from the file "corrente" of the folder. The second
// process of the test that makes that archive's verification identifier
// meanwhile.
//   helper_datibuono <program folder>
// Prints "pronto" once started, then "<writes>" when the file "basta"
// appears in the folder.
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "core/DatiBuono.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fputs("usage: helper_datibuono <program folder>\n", stderr);
        return 2;
    }
    ProgramFolder::setOverride(args.at(1));
    const QString corrente = ProgramFolder::path() + QStringLiteral("corrente");
    std::puts("pronto");
    std::fflush(stdout);
    const QString basta = ProgramFolder::path() + QStringLiteral("basta");
    int scritture = 0;
    while (!FileSystem::exists(basta)) {
        QByteArray k;
        if (!FileSystem::readAll(corrente, &k) || k.toInt() < 1)
            continue;
        DatiBuono d;
        d.valore = QStringLiteral("7,%1").arg(scritture % 100);
        d.luogo = QStringLiteral("Mensa %1").arg(k.toInt());
        try {
            ScriviDatiBuono(FileDatiBuono(QStringLiteral("A%1").arg(k.toInt())), d);
        } catch (const VelmoraError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
        ++scritture;
    }
    std::printf("%d\n", scritture);
    return 0;
}
