#include "bench/MisureServer.h"

#include "archive/ArchivioFile.h"
#include "postgres/ArchivioPostgres.h"
#include "postgres/ConnessionePostgres.h"
#include "postgres/DepositoArchiviPostgres.h"
#include "bench/Generatore.h"
#include "riepilogo/RiepilogoValori.h"
#include "support/PrivatePostgresServer.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>

#include <memory>
#include <stdexcept>

namespace {

std::unique_ptr<ArchivioSchede> suFile(const Contesto &c) { return std::make_unique<ArchivioFile>(c.archivio, c.nome); }

QByteArray connessione()
{
    const QByteArray s = qgetenv("VELMORA_BENCH_SERVER");
    if (s.isEmpty())
        throw std::runtime_error("VELMORA_BENCH_SERVER is not set");
    return s;
}

DepositoArchiviPostgres &deposito()
{
    static DepositoArchiviPostgres d(connessione());
    return d;
}

std::unique_ptr<ArchivioSchede> sulServer(const Contesto &c) { return deposito().archivio(c.nome); }

// Every record, in the blocks the summary reads (1,000), each one's bytes
// touched: what a list window, the export or a summary takes from the store.
Risultato leggiTutte(ArchivioSchede &a)
{
    AperturaArchivio aperto(a);
    const int n = a.numeroSchede();
    QByteArray blocco;
    quint32 somma = 0;
    for (int primo = 1; primo <= n; primo += 1000) {
        const int quante = qMin(1000, n - primo + 1);
        a.leggiBlocco(primo, quante, blocco);
        for (qsizetype i = 0; i < blocco.size(); i += TScheda::kSize)
            somma += uchar(blocco.at(i));
    }
    aperto.chiudi();
    return {n + int(somma & 0), nullptr};
}

Risultato valori(ArchivioSchede &a)
{
    auto r = std::make_shared<Riepilogo>(RiepilogoArchivio(a, QDate::currentDate(), 30));
    return {int(r->righe.size()), r};
}

// The reads of the server store come from the copy of the records in a
// file of the program folder (ArchivioPostgres): cold, the copy file
// removed first (the first list of a program started on a new folder); at
// program start, the copy file current but the process's knowledge of it
// forgotten and a new session; current, as the passes leave it; after one
// record overwritten by another client (a connection of its own, the
// record written back as it was, so that every pass finds the same).
// Only the read is timed.
template <typename F> Risultato cronometrato(F &&leggi)
{
    QElapsedTimer t;
    t.start();
    Risultato r = leggi();
    r.ms = t.nsecsElapsed() / 1e6;
    return r;
}

void cambiaAltrove(const Contesto &c)
{
    static DepositoArchiviPostgres altro(connessione());
    static int volta = 0;
    auto a = altro.archivio(c.nome);
    AperturaArchivio aperto(*a);
    const int posizione = 1 + (volta++ * 7919) % qMax(1, c.schede);
    a->riscriviScheda(posizione, a->leggiScheda(posizione), nullptr);
    aperto.chiudi();
}

Risultato serverLetturaFredda(const Contesto &c)
{
    ArchivioPostgres::dimenticaCopie();
    auto a = deposito().archivio(c.nome);
    return cronometrato([&] { return leggiTutte(*a); });
}

Risultato serverLetturaAvvio(const Contesto &c)
{
    ArchivioPostgres::dimenticaCopie(false);
    DepositoArchiviPostgres nuovo(connessione());
    auto a = nuovo.archivio(c.nome);
    a->esiste();
    return cronometrato([&] { return leggiTutte(*a); });
}

Risultato serverValoriAvvio(const Contesto &c)
{
    ArchivioPostgres::dimenticaCopie(false);
    DepositoArchiviPostgres nuovo(connessione());
    auto a = nuovo.archivio(c.nome);
    a->esiste();
    return cronometrato([&] { return valori(*a); });
}

Risultato serverLetturaCambio(const Contesto &c)
{
    cambiaAltrove(c);
    auto a = deposito().archivio(c.nome);
    return cronometrato([&] { return leggiTutte(*a); });
}

Risultato serverValoriFreddi(const Contesto &c)
{
    ArchivioPostgres::dimenticaCopie();
    auto a = deposito().archivio(c.nome);
    return cronometrato([&] { return valori(*a); });
}

Risultato serverValoriCambio(const Contesto &c)
{
    cambiaAltrove(c);
    auto a = deposito().archivio(c.nome);
    return cronometrato([&] { return valori(*a); });
}

// The copy brought up to date once before the passes.
void copiaCorrente(const Contesto &c) { leggiTutte(*sulServer(c)); }

TScheda schedaNuova()
{
    static const TScheda s = Generatore(7).scheda(0);
    return s;
}

Risultato accodaUna(ArchivioSchede &a)
{
    AperturaArchivio aperto(a);
    a.accodaScheda(schedaNuova());
    aperto.chiudi();
    return {1, nullptr};
}

Risultato lotto(ArchivioSchede &a)
{
    AperturaArchivio aperto(a);
    Generatore g(11);
    const int prima = a.accodaSchede(10000, [&g](int i) { return g.scheda(i); });
    aperto.chiudi();
    return {prima > 0 ? 10000 : 0, nullptr};
}

Risultato fileLettura(const Contesto &c) { return leggiTutte(*suFile(c)); }
Risultato serverLettura(const Contesto &c) { return leggiTutte(*sulServer(c)); }
Risultato fileValori(const Contesto &c) { return valori(*suFile(c)); }
Risultato serverValori(const Contesto &c) { return valori(*sulServer(c)); }
Risultato fileAccoda(const Contesto &c) { return accodaUna(*suFile(c)); }
Risultato serverAccoda(const Contesto &c) { return accodaUna(*sulServer(c)); }
Risultato fileLotto(const Contesto &c) { return lotto(*suFile(c)); }
Risultato serverLotto(const Contesto &c) { return lotto(*sulServer(c)); }

void fileRipristina(const Contesto &c)
{
    QFile f(c.archivio);
    if (!f.resize(qint64(c.schede) * TScheda::kSize))
        throw std::runtime_error("cannot truncate the archive");
}

void serverRipristina(const Contesto &c)
{
    ConnessionePostgres s(connessione());
    s.assicura();
    TransazionePostgres t(s);
    const ConnessionePostgres::Risultato r =
        s.esegui("SELECT id FROM velmora_archivi WHERE nome = $1 FOR UPDATE", {ConnessionePostgres::testo(c.nome)});
    const qint64 id = r.intero(0, 0);
    s.esegui("DELETE FROM velmora_schede WHERE archivio = $1 AND posizione > $2",
             {ConnessionePostgres::intero(id), ConnessionePostgres::intero(c.schede)});
    s.esegui("UPDATE velmora_archivi SET schede = $2 WHERE id = $1",
             {ConnessionePostgres::intero(id), ConnessionePostgres::intero(c.schede)});
    t.conferma();
    s.esegui("VACUUM velmora_schede");
}

const Misura kMisure[] = {
    {"srv_file_lettura", false, fileLettura, nullptr},
    {"srv_lettura_fredda", false, serverLetturaFredda, nullptr},
    {"srv_lettura_avvio", false, serverLetturaAvvio, nullptr, copiaCorrente},
    {"srv_lettura", false, serverLettura, nullptr, copiaCorrente},
    {"srv_lettura_cambio", false, serverLetturaCambio, nullptr, copiaCorrente},
    {"srv_file_valori", false, fileValori, nullptr},
    {"srv_valori_freddi", false, serverValoriFreddi, nullptr},
    {"srv_valori_avvio", false, serverValoriAvvio, nullptr, copiaCorrente},
    {"srv_valori", false, serverValori, nullptr, copiaCorrente},
    {"srv_valori_cambio", false, serverValoriCambio, nullptr, copiaCorrente},
    {"srv_file_accoda", true, fileAccoda, fileRipristina},
    {"srv_accoda", true, serverAccoda, serverRipristina},
    {"srv_file_lotto", false, fileLotto, fileRipristina},
    {"srv_lotto", false, serverLotto, serverRipristina},
};

}

const Misura *trovaMisuraServer(const QString &nome)
{
    for (const Misura &m : kMisure)
        if (nome == QLatin1String(m.nome))
            return &m;
    return nullptr;
}

QString preparaServer(const Contesto &c)
{
    static std::unique_ptr<PrivatePostgresServer> server;
    // VELMORA_BENCH_SERVER given: that server instead of a private one (to
    // look at the server's side between runs, EXPLAIN ANALYZE and the like).
    static const QByteArray externo = qgetenv("VELMORA_BENCH_SERVER");
    if (!externo.isEmpty()) {
        try {
            DepositoArchiviPostgres d(externo);
            if (d.esiste(c.nome))
                d.elimina(c.nome);
            d.trasferisciDaFile(c.archivio, c.nome);
            ConnessionePostgres s(externo);
            s.assicura();
            s.esegui("VACUUM ANALYZE velmora_schede");
        } catch (const std::exception &e) {
            return QString::fromLocal8Bit(e.what());
        }
        return QString();
    }
    if (!server) {
        server = std::make_unique<PrivatePostgresServer>();
        const QString perche = server->start();
        if (!perche.isEmpty())
            return perche;
        // VELMORA_BENCH_PG_OPTIONS: server settings for the measured sessions
        // (e.g. "-c synchronous_commit=off"), to tell the commit's flush apart.
        QByteArray s = server->connectionString();
        if (!qEnvironmentVariableIsEmpty("VELMORA_BENCH_PG_OPTIONS"))
            s += " options='" + qgetenv("VELMORA_BENCH_PG_OPTIONS") + "'";
        qputenv("VELMORA_BENCH_SERVER", s);
    }
    try {
        DepositoArchiviPostgres d(server->connectionString());
        if (d.esiste(c.nome))
            d.elimina(c.nome);
        d.trasferisciDaFile(c.archivio, c.nome);
        ConnessionePostgres s(server->connectionString());
        s.assicura();
        s.esegui("VACUUM ANALYZE velmora_schede");
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    }
    return QString();
}
