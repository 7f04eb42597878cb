// Another workstation on the archive server, for the tests that run two at
// once or kill one midway. It says on stdout where it is, one line at a
// time, and waits for a line on stdin before its write:
//   riscrivi <connection> <archive> <position> <tag>: loads the record
//     ("caricata"), then cashes it against the record as loaded: "vinta"
//     or "modificata".
//   incassa <connection> <archive> <position> <tag>: loads the record
//     ("caricata"), then cashes the voucher with its log line: "vinta", or
//     "pagata" when the log shows it paid already.
//   numero <connection> <archive> <number> <tag>: "pronta", then appends a
//     record of that number unless one holds it: "vinta <position>" or
//     "doppione <position>".
//   lotto <connection> <archive> <count> <blocks>: a batch of count records
//     that says "scritte <n>" after each block and, after so many blocks,
//     waits for ever (to be killed) without a word to the server.
//   carico <connection> <archive> <seconds> <tag>: a workstation's day
//     squeezed into so many seconds: issues vouchers under the next number,
//     overwrites records others issued and cashes vouchers (the newest,
//     which the others try at the same moment, or any, maybe paid already),
//     with the seed VELMORA_SEED + tag. Says "emessa <position> <number>"
//     for each voucher issued, "salvata <position> <note before> <note
//     after>" for each overwrite that went in, "incassata <position>
//     <number>" for each cashing it was told went in and "pagata
//     <position>" for each the log showed paid already, then "finito".
//   incassi <connection> <archive> <count> <tag>: cashes the vouchers at
//     positions 1 to count, each again after a failure (the next try
//     connects again) until it goes in or shows paid: "incassata <p>",
//     "pagata <p>" or "errore <p> <message>" for each try, then "finito".
//   ripristina <connection> <archive> <zip> <program folder>: restores the
//     backup into the server and ends, as a kill would, right after its
//     transaction is committed, before the program folder gets its part.
#include "backup/Ripristino.h"
#include "postgres/DepositoArchiviPostgres.h"
#include "platform/FaultInjection.h"
#include "platform/ProgramFolder.h"
#include "support/SchedeProva.h"

#include <QCryptographicHash>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {
void dice(const QByteArray &riga)
{
    std::fputs((riga + '\n').constData(), stdout);
    std::fflush(stdout);
}

void aspetta()
{
    std::string riga;
    std::getline(std::cin, riga);
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        std::fputs("usage: helper_postgres riscrivi|incassa|numero|lotto <connection> <archive> <n> <tag|blocks>\n", stderr);
        return 2;
    }
    const QString modo = args.at(1);
    if (modo == QLatin1String("ripristina")) {
        ProgramFolder::setOverride(args.at(5));
        DepositoArchiviPostgres deposito(args.at(2).toUtf8());
        FaultInjection::armExit(QStringLiteral("server.restore.committed"));
        try {
            deposito.ripristinaBackup(args.at(4), args.at(3), 20, Ripristino::Scelte(), nullptr);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    DepositoArchiviPostgres deposito(args.at(2).toUtf8());
    const auto archivio = deposito.archivio(args.at(3));
    try {
        AperturaArchivio aperto(*archivio);
        if (modo == QLatin1String("riscrivi")) {
            const int posizione = args.at(4).toInt();
            const TScheda caricata = archivio->leggiScheda(posizione);
            TScheda incassata = caricata;
            incassata[TScheda::Incassato] = incassatoSi();
            incassata[TScheda::Note] = args.at(5);
            dice("caricata");
            aspetta();
            try {
                archivio->riscriviScheda(posizione, incassata, &caricata);
                dice("vinta");
            } catch (const SchedaModificata &) {
                dice("modificata");
            }
        } else if (modo == QLatin1String("incassa")) {
            const int posizione = args.at(4).toInt();
            const TScheda caricata = archivio->leggiScheda(posizione);
            const auto incassi = archivio->incassi();
            dice("caricata");
            aspetta();
            dice(incassi->incassa(posizione, caricata, QDateTime::currentDateTime()) ? "pagata" : "vinta");
        } else if (modo == QLatin1String("numero")) {
            dice("pronta");
            aspetta();
            int doppione = 0;
            const int posizione = archivio->accodaSchedaNumeroNuovo(
                SchedeProva::numerata(1, {{TScheda::Numero, args.at(4)}, {TScheda::Note, args.at(5)}}), &doppione);
            dice(posizione ? "vinta " + QByteArray::number(posizione) : "doppione " + QByteArray::number(doppione));
        } else if (modo == QLatin1String("lotto")) {
            const int blocchi = args.at(5).toInt();
            int fatti = 0;
            LottoSchede lotto;
            lotto.quante = args.at(4).toInt();
            lotto.scheda = [](int i) { return SchedeProva::numerata(1000 + i); };
            lotto.avanzamento = [&](int scritte) {
                dice("scritte " + QByteArray::number(scritte));
                if (++fatti == blocchi)
                    for (;;)
                        ::pause();
                return true;
            };
            archivio->accodaLotto(lotto);
            dice("finito");
        } else if (modo == QLatin1String("carico")) {
            const QString tag = args.at(5);
            const auto incassi = archivio->incassi();
            QRandomGenerator caso(quint32(qEnvironmentVariableIntValue("VELMORA_SEED")) + qHash(tag));
            QElapsedTimer tempo;
            tempo.start();
            int k = 0;
            while (tempo.elapsed() < args.at(4).toLongLong() * 1000) {
                const int n = archivio->numeroSchede();
                const QString nota = tag + QLatin1Char('-') + QString::number(++k);
                const int scelta = n == 0 ? 0 : int(caso.bounded(3));
                if (scelta == 2) {
                    const int posizione = caso.bounded(2) == 0 ? n - int(caso.bounded(quint32(qMin(n, 10))))
                                                               : 1 + int(caso.bounded(quint32(n)));
                    const TScheda caricata = archivio->leggiScheda(posizione);
                    try {
                        if (incassi->incassa(posizione, caricata, QDateTime::currentDateTime()))
                            dice("pagata " + QByteArray::number(posizione));
                        else
                            dice("incassata " + QByteArray::number(posizione) + ' '
                                 + caricata[TScheda::Numero].trimmed().toUtf8());
                    } catch (const SchedaModificata &) {
                    }
                } else if (scelta == 0) {
                    // The number after the last, as a workstation offers it;
                    // another may take it first: then the next try.
                    const QString numero = QString::number(n + 1);
                    int doppione = 0;
                    const int posizione = archivio->accodaSchedaNumeroNuovo(
                        SchedeProva::numerata(1, {{TScheda::Numero, numero}, {TScheda::Note, nota}}), &doppione);
                    if (posizione)
                        dice("emessa " + QByteArray::number(posizione) + ' ' + numero.toUtf8());
                } else {
                    const int posizione = 1 + int(caso.bounded(quint32(qMin(n, 20))));
                    const TScheda caricata = archivio->leggiScheda(posizione);
                    TScheda nuova = caricata;
                    nuova[TScheda::Note] = nota;
                    try {
                        archivio->riscriviScheda(posizione, nuova, &caricata);
                        dice("salvata " + QByteArray::number(posizione) + ' ' + caricata[TScheda::Note].trimmed().toUtf8()
                             + ' ' + nota.toUtf8());
                    } catch (const SchedaModificata &) {
                    }
                }
            }
            dice("finito");
        } else if (modo == QLatin1String("leggi")) {
            // Every record read in a pass, the copy kept in the program
            // folder given (args 4), as a workstation started there would.
            ProgramFolder::setOverride(args.at(4));
            const int n = archivio->numeroSchede();
            QCryptographicHash hash(QCryptographicHash::Sha1);
            QByteArray blocco;
            for (int primo = 1; primo <= n; primo += 1000) {
                archivio->leggiBlocco(primo, qMin(1000, n - primo + 1), blocco);
                hash.addData(blocco);
            }
            dice("letti " + QByteArray::number(n) + ' ' + hash.result().toHex());
        } else if (modo == QLatin1String("incassi")) {
            const int quante = args.at(4).toInt();
            for (int posizione = 1; posizione <= quante; ++posizione) {
                for (int tentativo = 0;; ++tentativo) {
                    try {
                        const TScheda caricata = archivio->leggiScheda(posizione);
                        const auto incassi = archivio->incassi();
                        dice((incassi->incassa(posizione, caricata, QDateTime::currentDateTime()) ? "pagata " : "incassata ")
                             + QByteArray::number(posizione));
                        break;
                    } catch (const IoError &e) {
                        dice("errore " + QByteArray::number(posizione) + ' ' + e.message().toUtf8());
                        if (tentativo == 600)
                            return 1;
                        QThread::msleep(100);
                    }
                }
            }
            dice("finito");
        } else {
            return 2;
        }
        aperto.chiudi();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
