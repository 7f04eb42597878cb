// Cashes every voucher of the archive Mensa of a program folder, in an order
// drawn from a seed, as a cashing workstation would; the second process of
// the cashing interruption test, killed at random moments.
//   helper_incassa <program folder> <seed> [ferma-alla-scrittura]
// With ferma-alla-scrittura the process ends, as a kill would, at its first
// write to the archive: after the log line and the overwrite journal, before
// the record.
// Prints "pronto" once started, then "<position> <outcome>" after each
// cashing returns: I cashed, G already cashed, M changed meanwhile, E error.
#include "archive/Archivio.h"
#include "platform/FaultInjection.h"
#include "platform/ProgramFolder.h"
#include "verifica/CassaBuoni.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && !(args.size() == 4 && args.at(3) == QLatin1String("ferma-alla-scrittura"))) {
        std::fputs("usage: helper_incassa <program folder> <seed> [ferma-alla-scrittura]\n", stderr);
        return 2;
    }
    ProgramFolder::setOverride(args.at(1));
    const QString path = TArchivio::pathFor(QStringLiteral("Mensa"));
    QVector<int> ordine;
    try {
        TArchivio a;
        a.Apri(path);
        for (int p = 1; p <= a.NumeroSchede(); ++p)
            ordine.append(p);
        a.Chiudi();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    QRandomGenerator rng(args.at(2).toUInt());
    std::shuffle(ordine.begin(), ordine.end(), rng);
    CassaBuoni cassa(path, QStringLiteral("Mensa"));
    if (args.size() == 4)
        FaultInjection::armExit(QString::fromLatin1(FaultInjection::ArchiveWrite));
    std::puts("pronto");
    std::fflush(stdout);
    for (int p : ordine) {
        CassaBuoni::Riscontro r;
        try {
            TArchivio a;
            a.Apri(path);
            r.scheda = a.LeggiScheda(p);
            a.Chiudi();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        // Every voucher is tried, those already cashed too: the log must refuse them.
        r.esito = CassaBuoni::Esito::Valido;
        r.posizione = p;
        r = cassa.incassa(r, QDateTime::currentDateTime());
        char esito = 'E';
        if (r.esito == CassaBuoni::Esito::Incassato)
            esito = 'I';
        else if (r.esito == CassaBuoni::Esito::GiaIncassato)
            esito = 'G';
        else if (r.esito == CassaBuoni::Esito::Modificata)
            esito = 'M';
        std::printf("%d %c\n", p, esito);
        std::fflush(stdout);
        if (esito == 'E') {
            std::fprintf(stderr, "%s\n", qPrintable(r.messaggio));
            return 1;
        }
    }
    return 0;
}
