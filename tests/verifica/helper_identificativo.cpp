// Gets ready to print a coded voucher of an archive, as a workstation does
// when it prints: the second and third processes of the test of two
// workstations printing the first coded voucher at once.
//   helper_identificativo <program folder> <archive>
// Prints "pronto", waits for a line on its input giving a moment (ms since
// the epoch) and, once the clock reaches it, takes the key and
// the archive's identifier the voucher would be printed with and prints
// "<key fingerprint> <identifier>" (or "errore <message>").
#include "platform/ProgramFolder.h"
#include "verifica/ChiaveVerifica.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("usage: helper_identificativo <program folder> <archive>\n", stderr);
        return 2;
    }
    ProgramFolder::setOverride(args.at(1));
    std::puts("pronto");
    std::fflush(stdout);
    char riga[32];
    if (!std::fgets(riga, sizeof riga, stdin))
        return 2;
    // Both processes start within a fraction of a millisecond of each other.
    const qint64 quando = QByteArray(riga).trimmed().toLongLong();
    while (QDateTime::currentMSecsSinceEpoch() < quando) {
    }
    try {
        const QByteArray chiave = ChiaveVerifica::perStampa(args.at(2));
        const QString id = ChiaveVerifica::creaIdentificativo(args.at(2));
        std::printf("%s %s\n", QCryptographicHash::hash(chiave, QCryptographicHash::Sha256).toHex().left(16).constData(),
                    qPrintable(id));
    } catch (const VelmoraError &e) {
        std::printf("errore %s\n", qPrintable(e.message()));
    }
    return 0;
}
