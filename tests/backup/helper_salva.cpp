// Saves voucher cards into the archive Mensa of a program folder as the
// workstation does (RegoleScheda::salva on the archive opened for that one
// save): in turns a new card appended and an existing card shown and then
// overwritten, checked against the record as it was shown. The second
// process of the test that saves while restores run.
//   helper_salva <program folder> <seed>
// Prints "pronto" once started, then "<k> <position>" after save k was
// reported done; card k carries "S<k>" as its Luogo. A card that could not be
// saved (the archive not accessible, the record changed meanwhile) is shown
// again and saved again, as the user does after the message. Stops when the
// file "basta" appears in the program folder, or after 5000 saves.
#include "archive/ArchivioFile.h"
#include "core/RegoleScheda.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {
// The save takes the archive (ArchivioSchede) where it can, else its file:
// the helper follows RegoleScheda::salva either way.
template <typename A>
auto salvaIn(A &a, const TScheda &s, int p, const TScheda *attesa, int) -> decltype(RegoleScheda::salva(a, s, p, attesa))
{
    return RegoleScheda::salva(a, s, p, attesa);
}
template <typename A>
auto salvaIn(A &a, const TScheda &s, int p, const TScheda *attesa, long)
    -> decltype(RegoleScheda::salva(a.file(), s, p, attesa))
{
    return RegoleScheda::salva(a.file(), s, p, attesa);
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("usage: helper_salva <program folder> <seed>\n", stderr);
        return 2;
    }
    ProgramFolder::setOverride(args.at(1));
    const QString path = TArchivio::pathFor(QStringLiteral("Mensa"));
    QRandomGenerator caso(args.at(2).toUInt());
    QVector<int> esistenti;
    try {
        ArchivioFile a(path);
        a.apri();
        for (int p = 1; p <= a.numeroSchede(); ++p)
            esistenti.append(p);
        a.chiudi();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::shuffle(esistenti.begin(), esistenti.end(), caso);
    std::puts("pronto");
    std::fflush(stdout);
    const QString basta = ProgramFolder::path() + QStringLiteral("basta");
    int prove = 0;
    for (int k = 0; k < 5000 && !FileSystem::exists(basta); ++k) {
        // Each existing record is overwritten once: a later save of the same
        // card never hides an earlier one.
        const bool nuova = k % 2 == 0 || k / 2 >= esistenti.size();
        const int posizione = nuova ? 0 : esistenti.at(k / 2);
        if (prove > 1000) {
            std::fprintf(stderr, "save %d: still not done after 1000 tries\n", k);
            return 1;
        }
        try {
            ArchivioFile a(path);
            TScheda mostrata;
            if (!nuova) {
                a.apri();
                mostrata = TScheda::decode(a.leggiBlocco(posizione, 1));
                a.chiudi();
            }
            TScheda scheda = nuova ? TScheda() : mostrata;
            if (nuova)
                scheda[TScheda::Numero] = QStringLiteral("N%1").arg(k);
            scheda[TScheda::Luogo] = QStringLiteral("S%1").arg(k);
            a.apri();
            const RegoleScheda::Salvataggio esito =
                salvaIn(a, scheda, posizione, nuova ? nullptr : &mostrata, 0);
            a.chiudi();
            std::printf("%d %d\n", k, esito.posizione);
            std::fflush(stdout);
            prove = 0;
        } catch (const VelmoraError &) {
            --k;
            ++prove;
        }
        QThread::usleep(caso.bounded(300, 3000));
    }
    return 0;
}
