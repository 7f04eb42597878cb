// Cashes every voucher of the archive Mensa of a program folder, in an order
// drawn from a seed, as a cashing workstation would; the second process of
// the cashing interruption test, killed at random moments.
//   helper_incassa <program folder> <seed> [ripeti | ferma-alla-scrittura]
// With ferma-alla-scrittura the process ends, as a kill would, at its first
// write to the archive: after the log line and the overwrite journal, before
// the record.
// Prints "pronto" once started, then "<position> <outcome>" after each
// cashing returns: I cashed, G already cashed, M changed meanwhile, E error.
// With "ripeti" a voucher that could not be cashed (the archive not
// accessible, its record changed meanwhile) is read and tried again, as a
// cashier scans it again after the message, until it is cashed or refused;
// every try is printed.
#include "archive/Archivio.h"
#include "archive/ArchivioFile.h"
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
    const bool ripeti = args.size() == 4 && args.at(3) == QLatin1String("ripeti");
    const bool ferma = args.size() == 4 && args.at(3) == QLatin1String("ferma-alla-scrittura");
    if (args.size() != 3 && !ripeti && !ferma) {
        std::fputs("usage: helper_incassa <program folder> <seed> [ripeti | ferma-alla-scrittura]\n", stderr);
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
    ArchivioFile archivio(path, QStringLiteral("Mensa"));
    CassaBuoni cassa(archivio);
    if (ferma)
        FaultInjection::armExit(QString::fromLatin1(FaultInjection::ArchiveWrite));
    std::puts("pronto");
    std::fflush(stdout);
    int prove = 0; // tries of the voucher at hand, beyond the first
    for (int k = 0; k < ordine.size(); ++k) {
        const int p = ordine.at(k);
        if (prove > 1000) {
            std::fprintf(stderr, "voucher %d: still not cashed after 1000 tries\n", p);
            return 1;
        }
        CassaBuoni::Riscontro r;
        try {
            TArchivio a;
            a.Apri(path);
            r.scheda = a.LeggiScheda(p);
            a.Chiudi();
        } catch (const std::exception &e) {
            if (ripeti) {
                std::printf("%d E\n", p);
                std::fflush(stdout);
                --k;
                ++prove;
                continue;
            }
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
        if (ripeti && (esito == 'M' || r.esito == CassaBuoni::Esito::ErroreArchivio)) {
            --k;
            ++prove;
            continue;
        }
        prove = 0;
        if (esito == 'E') {
            std::fprintf(stderr, "%s\n", qPrintable(r.messaggio));
            return 1;
        }
    }
    return 0;
}
