// The server store's reads come from this process's copy of the records,
// brought up to date from the server at the start of each pass and list:
// every change another client committed before that start is in what the
// pass reads, whatever wrote it and in whatever order the commits came.
#include "backup/Ripristino.h"
#include "postgres/ArchivioPostgres.h"
#include "postgres/ConnessionePostgres.h"
#include "postgres/DepositoArchiviPostgres.h"
#include "search/ElencoSchede.h"
#include "support/PrivatePostgresServer.h"
#include "support/SchedeProva.h"
#include "support/TempProgramFolder.h"
#include "text/TextRules.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <memory>
#include <thread>

namespace {
PrivatePostgresServer *g_server = nullptr;

QString nuovoNome()
{
    static int casi = 0;
    return QStringLiteral("copia_%1").arg(++casi);
}

QByteArray nuovoDatabase(const QString &nome = nuovoNome())
{
    const QString errore = g_server->execute(QStringLiteral("CREATE DATABASE ") + nome);
    if (!errore.isEmpty())
        qFatal("CREATE DATABASE: %s", qPrintable(errore));
    return g_server->connectionString(nome);
}

QString database(const QByteArray &connessione)
{
    const int da = connessione.indexOf("dbname=") + 7;
    return QString::fromUtf8(connessione.mid(da, connessione.indexOf(' ', da) - da));
}

QString sulServer(const QByteArray &connessione, const QString &sql)
{
    QString errore;
    const QString valore = g_server->query(sql, database(connessione), &errore);
    if (!errore.isEmpty())
        qWarning("%s: %s", qPrintable(sql), qPrintable(errore));
    return valore;
}

quint32 seme() { return quint32(qEnvironmentVariableIntValue("VELMORA_SEED")); }
QByteArray perSeme() { return QStringLiteral("VELMORA_SEED gives %1").arg(seme()).toUtf8(); }

// A pass over every record in the blocks a summary reads.
QByteArray passo(ArchivioSchede &a)
{
    AperturaArchivio aperto(a);
    const int n = a.numeroSchede();
    QByteArray tutto, blocco;
    for (int primo = 1; primo <= n; primo += 1000) {
        a.leggiBlocco(primo, qMin(1000, n - primo + 1), blocco);
        tutto += blocco;
    }
    aperto.chiudi();
    return tutto;
}

// Every line a new list reader gives, one after the other, and that it
// gives none past the end.
QByteArray lista(ArchivioSchede &a, int quante)
{
    auto lettura = a.lettura();
    QByteArray tutto;
    char record[TScheda::kSize];
    for (int p = 1; p <= quante; ++p) {
        if (!lettura->leggi(p, record))
            return tutto;
        tutto.append(record, TScheda::kSize);
    }
    if (lettura->leggi(quante + 1, record))
        tutto += "past the end";
    return tutto;
}

QByteArray record(const TScheda &s) { return s.encode(); }

void metti(QByteArray &bytes, int posizione, const QByteArray &r)
{
    bytes.replace(qsizetype(posizione - 1) * TScheda::kSize, TScheda::kSize, r);
}

// A client of its own writing raw rows, as another program or an
// administrator might: the server numbers the change all the same.
void scriviRiga(ConnessionePostgres &c, const QString &archivio, int posizione, const QByteArray &r)
{
    c.esegui("UPDATE velmora_schede SET dati = $3 WHERE posizione = $2 AND archivio = "
             "(SELECT id FROM velmora_archivi WHERE nome = $1)",
             {ConnessionePostgres::testo(archivio), ConnessionePostgres::intero(posizione), ConnessionePostgres::dati(r)});
}

bool attendi(const std::function<bool()> &condizione)
{
    QDeadlineTimer limite(120000);
    while (!condizione()) {
        if (limite.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}
}

class TestCopiaServer : public QObject
{
    Q_OBJECT
private slots:
    void init() { ArchivioPostgres::dimenticaCopie(); }

    // A workstation that read the archive (its copy current) reads again
    // after another client's change: the pass, the summary's blocks and a
    // new list all hold the change, the count as the server has it.
    void anotherClientsChangeIsRead_data()
    {
        QTest::addColumn<QString>("cambio");
        QTest::newRow("append") << QStringLiteral("accoda");
        QTest::newRow("append under a new number") << QStringLiteral("numero");
        QTest::newRow("overwrite") << QStringLiteral("riscrivi");
        QTest::newRow("cashing") << QStringLiteral("incassa");
        QTest::newRow("batch") << QStringLiteral("lotto");
        QTest::newRow("restore of a backup") << QStringLiteral("ripristina");
        QTest::newRow("archive deleted, made again shorter") << QStringLiteral("ricrea");
        QTest::newRow("rows cut off by an administrator") << QStringLiteral("tronca");
        QTest::newRow("raw UPDATE of another program") << QStringLiteral("sql");
    }
    void anotherClientsChangeIsRead()
    {
        QFETCH(QString, cambio);
        TempProgramFolder folder;
        const int quante = 2600;
        QByteArray bytes = SchedeProva::casuali(quante * qint64(TScheda::kSize), seme());
        // The cashing reads the record as a voucher: a real one in its place.
        metti(bytes, 1700, record(SchedeProva::completa(1700)));
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Mensa.eur")), bytes));
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres qui(connessione), altro(connessione);
        QCOMPARE(qui.trasferisciDaFile(folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa")), quante);
        const QString zip = cambio == QLatin1String("ripristina") ? altro.salvaBackup(QStringLiteral("Mensa"), 5) : QString();
        auto a = qui.archivio(QStringLiteral("Mensa"));
        QVERIFY2(passo(*a) == bytes, perSeme());
        QVERIFY2(lista(*a, quante) == bytes, perSeme());
        const QByteArray prima = bytes;

        auto b = altro.archivio(QStringLiteral("Mensa"));
        if (cambio == QLatin1String("accoda")) {
            AperturaArchivio aperto(*b);
            QCOMPARE(b->accodaScheda(SchedeProva::numerata(9001)), quante + 1);
            aperto.chiudi();
            bytes += record(SchedeProva::numerata(9001));
        } else if (cambio == QLatin1String("numero")) {
            AperturaArchivio aperto(*b);
            int doppione = -1;
            QCOMPARE(b->accodaSchedaNumeroNuovo(SchedeProva::numerata(9002), &doppione), quante + 1);
            aperto.chiudi();
            bytes += record(SchedeProva::numerata(9002));
        } else if (cambio == QLatin1String("riscrivi")) {
            AperturaArchivio aperto(*b);
            b->riscriviScheda(3, SchedeProva::completa(3), nullptr);
            aperto.chiudi();
            metti(bytes, 3, record(SchedeProva::completa(3)));
        } else if (cambio == QLatin1String("incassa")) {
            AperturaArchivio aperto(*b);
            auto incassi = b->incassi();
            QVERIFY(!incassi->incassa(1700, SchedeProva::completa(1700), QDateTime::currentDateTime()));
            aperto.chiudi();
            metti(bytes, 1700, record(SchedeProva::completa(1700, incassatoSi())));
        } else if (cambio == QLatin1String("lotto")) {
            AperturaArchivio aperto(*b);
            QCOMPARE(b->accodaSchede(1500, [](int i) { return SchedeProva::numerata(10000 + i); }), quante + 1);
            aperto.chiudi();
            for (int i = 0; i < 1500; ++i)
                bytes += record(SchedeProva::numerata(10000 + i));
        } else if (cambio == QLatin1String("ripristina")) {
            // Changed, read here, then the backup put back: the same count,
            // the rows replaced by the restore's.
            {
                AperturaArchivio aperto(*b);
                b->riscriviScheda(5, SchedeProva::completa(5), nullptr);
                b->riscriviScheda(2500, SchedeProva::completa(2500), nullptr);
                aperto.chiudi();
            }
            metti(bytes, 5, record(SchedeProva::completa(5)));
            metti(bytes, 2500, record(SchedeProva::completa(2500)));
            QVERIFY2(passo(*a) == bytes, perSeme());
            altro.ripristinaBackup(zip, QStringLiteral("Mensa"), 5, Ripristino::Scelte(), nullptr);
            bytes = prima;
        } else if (cambio == QLatin1String("ricrea")) {
            altro.elimina(QStringLiteral("Mensa"));
            QVERIFY(SchedeProva::scriviArchivio(folder.file(QStringLiteral("Nuovo.eur")), SchedeProva::complete(40)));
            QCOMPARE(altro.trasferisciDaFile(folder.file(QStringLiteral("Nuovo.eur")), QStringLiteral("Mensa")), 40);
            bytes = SchedeProva::contenuto(folder.file(QStringLiteral("Nuovo.eur")));
        } else if (cambio == QLatin1String("tronca")) {
            QCOMPARE(sulServer(connessione, QStringLiteral("WITH t AS (DELETE FROM velmora_schede WHERE posizione > 1000 "
                                                           "RETURNING 1) UPDATE velmora_archivi SET schede = 1000 "
                                                           "RETURNING schede")),
                     QStringLiteral("1000"));
            bytes.truncate(1000 * TScheda::kSize);
        } else {
            ConnessionePostgres c(connessione);
            c.assicura();
            scriviRiga(c, QStringLiteral("Mensa"), 2222, record(SchedeProva::completa(2222)));
            metti(bytes, 2222, record(SchedeProva::completa(2222)));
        }
        QVERIFY(bytes != prima || cambio == QLatin1String("ripristina"));
        const int ora = int(bytes.size() / TScheda::kSize);
        // The archive object opened before the change, and new ones.
        QVERIFY2(passo(*a) == bytes, perSeme());
        QVERIFY2(passo(*qui.archivio(QStringLiteral("Mensa"))) == bytes, perSeme());
        QVERIFY2(lista(*qui.archivio(QStringLiteral("Mensa")), ora) == bytes, perSeme());
        // Every row the server wrote carries its change.
        QCOMPARE(sulServer(connessione, QStringLiteral("SELECT count(*) FROM velmora_schede WHERE cambio = 0")),
                 QStringLiteral("0"));
    }

    // A list kept open while another client writes: a line past its end
    // is asked for at once (an append), a line shown again after a while
    // (a scroll) holds an overwrite; lines read one after the other in
    // between are the copy's.
    void listKeptOpen()
    {
        TempProgramFolder folder;
        QVERIFY(SchedeProva::scriviArchivio(folder.file(QStringLiteral("Mensa.eur")), SchedeProva::complete(600)));
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres qui(connessione), altro(connessione);
        QCOMPARE(qui.trasferisciDaFile(folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa")), 600);
        auto lettura = qui.archivio(QStringLiteral("Mensa"))->lettura();
        char r[TScheda::kSize];
        QVERIFY(lettura->leggi(300, r));
        QVERIFY(!lettura->leggi(601, r));
        auto b = altro.archivio(QStringLiteral("Mensa"));
        {
            AperturaArchivio aperto(*b);
            b->accodaScheda(SchedeProva::numerata(601));
            b->riscriviScheda(10, SchedeProva::numerata(10), nullptr);
            aperto.chiudi();
        }
        QVERIFY(lettura->leggi(601, r));
        QCOMPARE(QByteArray(r, TScheda::kSize), record(SchedeProva::numerata(601)));
        // More than the second a list's copy is trusted for.
        QThread::msleep(1100);
        QVERIFY(lettura->leggi(10, r));
        QCOMPARE(QByteArray(r, TScheda::kSize), record(SchedeProva::numerata(10)));
        QVERIFY(lettura->leggi(11, r));
        QCOMPARE(QByteArray(r, TScheda::kSize), record(SchedeProva::completa(11)));
    }

    // The session ended by the server while a read brings the copy up to
    // date (held at the records' table by another session's lock, then
    // ended): the read fails in Italian, and the next one, on a new
    // session, holds the change made meanwhile rather than trusting a copy
    // half brought up to date.
    void sessionEndedWhileTheCopyIsBroughtUpToDate_data()
    {
        QTest::addColumn<bool>("fredda");
        QTest::newRow("whole read") << true;
        QTest::newRow("changes only") << false;
    }
    void sessionEndedWhileTheCopyIsBroughtUpToDate()
    {
        QFETCH(bool, fredda);
        TempProgramFolder folder;
        QByteArray bytes = SchedeProva::casuali(3000 * qint64(TScheda::kSize), seme());
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Mensa.eur")), bytes));
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres qui(connessione), altro(connessione);
        QCOMPARE(qui.trasferisciDaFile(folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa")), 3000);
        auto a = qui.archivio(QStringLiteral("Mensa"));
        if (!fredda)
            QVERIFY(passo(*a) == bytes);
        {
            auto b = altro.archivio(QStringLiteral("Mensa"));
            AperturaArchivio aperto(*b);
            b->riscriviScheda(2999, SchedeProva::completa(2999), nullptr);
            aperto.chiudi();
        }
        metti(bytes, 2999, record(SchedeProva::completa(2999)));

        ConnessionePostgres blocco(connessione);
        blocco.assicura();
        TransazionePostgres t(blocco);
        blocco.esegui("LOCK TABLE velmora_schede IN ACCESS EXCLUSIVE MODE");
        bool finita = false;
        std::thread termina([&] {
            finita = attendi([&] {
                return sulServer(connessione, QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                                             "WHERE datname = current_database() AND wait_event_type = 'Lock' "
                                                             "AND query LIKE 'COPY%'")) == QLatin1String("1");
            });
        });
        QString messaggio;
        try {
            passo(*a);
        } catch (const IoError &e) {
            messaggio = e.message();
        }
        termina.join();
        t.conferma();
        QVERIFY(finita);
        QVERIFY2(messaggio.contains(QStringLiteral("si \u00E8 interrotto")), qPrintable(messaggio));
        QVERIFY2(passo(*a) == bytes, perSeme());
        QVERIFY2(lista(*a, 3000) == bytes, perSeme());
    }

    // Changes numbered before the last read but committed after it: two
    // clients whose transactions overlap, the one that wrote first
    // committing last. The next read holds both.
    void commitsInAnotherOrder()
    {
        TempProgramFolder folder;
        const QByteArray bytes0 = SchedeProva::casuali(1200 * qint64(TScheda::kSize), seme());
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Mensa.eur")), bytes0));
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres qui(connessione);
        QCOMPARE(qui.trasferisciDaFile(folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa")), 1200);
        auto a = qui.archivio(QStringLiteral("Mensa"));
        QVERIFY(passo(*a) == bytes0);

        ConnessionePostgres primo(connessione), secondo(connessione);
        primo.assicura();
        secondo.assicura();
        QByteArray bytes = bytes0;
        TransazionePostgres lunga(primo);
        scriviRiga(primo, QStringLiteral("Mensa"), 10, record(SchedeProva::completa(10)));
        {
            TransazionePostgres breve(secondo);
            scriviRiga(secondo, QStringLiteral("Mensa"), 20, record(SchedeProva::completa(20)));
            breve.conferma();
        }
        metti(bytes, 20, record(SchedeProva::completa(20)));
        // The first still open: its change is not seen yet, the second's is.
        QVERIFY2(passo(*a) == bytes, perSeme());
        QVERIFY2(lista(*a, 1200) == bytes, perSeme());
        lunga.conferma();
        metti(bytes, 10, record(SchedeProva::completa(10)));
        QVERIFY2(passo(*a) == bytes, perSeme());
        QVERIFY2(lista(*a, 1200) == bytes, perSeme());
    }

    // The unpaid summary after another workstation (a process of its own)
    // cashed vouchers: none of them is shown unpaid, also by a workstation
    // that had read the archive before.
    void unpaidSummaryAfterAnotherWorkstationCashed()
    {
        TempProgramFolder folder;
        const int quante = 30;
        QVERIFY(SchedeProva::scriviArchivio(folder.file(QStringLiteral("Mensa.eur")), SchedeProva::complete(quante)));
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres qui(connessione);
        QCOMPARE(qui.trasferisciDaFile(folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa")), quante);
        auto a = qui.archivio(QStringLiteral("Mensa"));
        const auto nonPagati = [&] {
            VociElenco voci;
            LeggiVoci(*a, [](const TScheda &s) { return TextRules::trimmed(s[TScheda::Incassato]) == incassatoNo(); },
                      voci, campo(TScheda::Incassato));
            QList<int> posizioni;
            for (qsizetype i = 0; i < voci.size(); ++i)
                posizioni.append(voci.posizione(i));
            return posizioni;
        };
        QCOMPARE(nonPagati().size(), quante);

        const int incassate = 12;
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/helper_postgres"),
                {QStringLiteral("incassi"), QString::fromUtf8(connessione), QStringLiteral("Mensa"),
                 QString::number(incassate), QStringLiteral("A")});
        QVERIFY2(p.waitForStarted(60000), qPrintable(p.errorString()));
        QVERIFY(p.waitForFinished(120000));
        const QByteArray detto = p.readAllStandardOutput();
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(int(detto.count("incassata ")), incassate);
        QList<int> attesi;
        for (int i = incassate + 1; i <= quante; ++i)
            attesi.append(i);
        QCOMPARE(nonPagati(), attesi);
    }

    // Two databases of the same server, each with an archive of the same
    // name and count, read in turn by one process; then one of them
    // dropped and made again with other records: each read is its own
    // database's.
    void sameArchiveInAnotherDatabase()
    {
        TempProgramFolder folder;
        const QByteArray uno = SchedeProva::casuali(1500 * qint64(TScheda::kSize), seme());
        const QByteArray due = SchedeProva::casuali(1500 * qint64(TScheda::kSize), seme() + 1);
        QVERIFY(uno != due);
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Uno.eur")), uno));
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Due.eur")), due));
        const QString nome = nuovoNome();
        const QByteArray primo = nuovoDatabase(nome), secondo = nuovoDatabase();
        {
            DepositoArchiviPostgres d1(primo), d2(secondo);
            QCOMPARE(d1.trasferisciDaFile(folder.file(QStringLiteral("Uno.eur")), QStringLiteral("Mensa")), 1500);
            QCOMPARE(d2.trasferisciDaFile(folder.file(QStringLiteral("Due.eur")), QStringLiteral("Mensa")), 1500);
            for (int volta = 0; volta < 2; ++volta) {
                QVERIFY2(passo(*d1.archivio(QStringLiteral("Mensa"))) == uno, perSeme());
                QVERIFY2(lista(*d2.archivio(QStringLiteral("Mensa")), 1500) == due, perSeme());
                QVERIFY2(passo(*d2.archivio(QStringLiteral("Mensa"))) == due, perSeme());
                QVERIFY2(lista(*d1.archivio(QStringLiteral("Mensa")), 1500) == uno, perSeme());
            }
        }
        // The first database dropped and made again under its name: its
        // archive's id, its rows' transactions may all be what they were.
        QCOMPARE(g_server->execute(QStringLiteral("DROP DATABASE ") + nome), QString());
        QCOMPARE(nuovoDatabase(nome), primo);
        DepositoArchiviPostgres d1(primo);
        QCOMPARE(d1.trasferisciDaFile(folder.file(QStringLiteral("Due.eur")), QStringLiteral("Mensa")), 1500);
        QVERIFY2(passo(*d1.archivio(QStringLiteral("Mensa"))) == due, perSeme());
        QVERIFY2(lista(*d1.archivio(QStringLiteral("Mensa")), 1500) == due, perSeme());
    }

    // A database of the version before change numbers: its rows are read,
    // the first connection adds what is missing (two at once add it once),
    // and changes from then on are read as any.
    void databaseOfTheVersionBefore()
    {
        TempProgramFolder folder;
        const QByteArray connessione = nuovoDatabase();
        const QString vecchie = QStringLiteral(
            "CREATE TABLE velmora_versione (versione integer NOT NULL); INSERT INTO velmora_versione VALUES (1);"
            "CREATE TABLE velmora_archivi (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, nome text NOT NULL UNIQUE,"
            " schede integer NOT NULL DEFAULT 0 CHECK (schede >= 0));"
            "CREATE TABLE velmora_schede (archivio bigint NOT NULL REFERENCES velmora_archivi (id) ON DELETE CASCADE,"
            " posizione integer NOT NULL CHECK (posizione >= 1), dati bytea NOT NULL CHECK (length(dati) = %1),"
            " numero bytea NOT NULL, versione integer NOT NULL DEFAULT 1, PRIMARY KEY (archivio, posizione));"
            "CREATE INDEX velmora_schede_numero ON velmora_schede (archivio, numero);"
            "CREATE TABLE velmora_loghi (archivio text NOT NULL, posizione integer NOT NULL, jpeg bytea NOT NULL,"
            " PRIMARY KEY (archivio, posizione));"
            "INSERT INTO velmora_archivi (nome, schede) VALUES ('Mensa', 3);"
            "INSERT INTO velmora_schede (archivio, posizione, dati, numero) SELECT 1, g, "
            "decode(repeat(lpad(to_hex(g), 2, '0'), %1), 'hex'), '' FROM generate_series(1, 3) AS g;")
                                   .arg(TScheda::kSize);
        QCOMPARE(g_server->execute(vecchie, database(connessione)), QString());
        QByteArray bytes;
        for (char c : {'\x01', '\x02', '\x03'})
            bytes += QByteArray(TScheda::kSize, c);

        DepositoArchiviPostgres x(connessione), y(connessione);
        auto a = x.archivio(QStringLiteral("Mensa"));
        auto b = y.archivio(QStringLiteral("Mensa"));
        std::thread altro([&] { b->esiste(); });
        const QByteArray letti = passo(*a);
        altro.join();
        QCOMPARE(letti, bytes);
        QCOMPARE(sulServer(connessione, QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgname = 'velmora_schede_cambio'")),
                 QStringLiteral("1"));
        QCOMPARE(sulServer(connessione, QStringLiteral("SELECT count(*) FROM velmora_schede WHERE cambio = 0")),
                 QStringLiteral("3"));
        {
            AperturaArchivio aperto(*b);
            b->riscriviScheda(2, SchedeProva::completa(2), nullptr);
            aperto.chiudi();
        }
        metti(bytes, 2, record(SchedeProva::completa(2)));
        QCOMPARE(passo(*a), bytes);
        QCOMPARE(lista(*a, 3), bytes);
        // A later start finds everything in place and changes nothing.
        const QString trigger = sulServer(connessione, QStringLiteral("SELECT oid FROM pg_trigger WHERE tgname = 'velmora_schede_cambio'"));
        DepositoArchiviPostgres z(connessione);
        QVERIFY(z.esiste(QStringLiteral("Mensa")));
        QCOMPARE(sulServer(connessione, QStringLiteral("SELECT oid FROM pg_trigger WHERE tgname = 'velmora_schede_cambio'")),
                 trigger);
    }

    // A pass that stops midway and its archive object dropped (or closed):
    // the server sends nothing more of it, holds no lock of it, and the
    // next statement on the same connection answers at once.
    void passStoppedMidway_data()
    {
        QTest::addColumn<bool>("inTransazione");
        QTest::addColumn<bool>("chiusa");
        QTest::newRow("dropped") << false << false;
        QTest::newRow("closed") << false << true;
        QTest::newRow("dropped, in a transaction") << true << false;
    }
    void passStoppedMidway()
    {
        QFETCH(bool, inTransazione);
        QFETCH(bool, chiusa);
        TempProgramFolder folder;
        // Far more than the socket's buffers hold of what is read ahead.
        const int quante = 40000;
        const QByteArray bytes = SchedeProva::casuali(quante * qint64(TScheda::kSize), seme());
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Mensa.eur")), bytes));
        const QByteArray connessione = nuovoDatabase();
        QCOMPARE(DepositoArchiviPostgres(connessione).trasferisciDaFile(folder.file(QStringLiteral("Mensa.eur")),
                                                                         QStringLiteral("Mensa")),
                 quante);
        auto c = std::make_shared<ConnessionePostgres>(connessione);
        c->assicura();
        const qint64 pid = c->esegui("SELECT pg_backend_pid()").intero(0, 0);
        std::unique_ptr<TransazionePostgres> t;
        if (inTransazione) {
            t = std::make_unique<TransazionePostgres>(*c);
            c->esegui("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
        }
        {
            auto a = std::make_unique<ArchivioPostgres>(c, QStringLiteral("Mensa"));
            a->apri();
            QByteArray blocco;
            a->leggiBlocco(1, 1000, blocco);
            a->leggiBlocco(1001, 1000, blocco);
            QVERIFY(blocco == bytes.mid(1000 * TScheda::kSize, 1000 * TScheda::kSize));
            if (chiusa)
                a->chiudi();
        }
        const QString stato = QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = %1").arg(pid);
        QCOMPARE(sulServer(connessione, stato), inTransazione ? QStringLiteral("idle in transaction") : QStringLiteral("idle"));
        if (!inTransazione)
            QCOMPARE(sulServer(connessione, QStringLiteral("SET lock_timeout = 2000; BEGIN; LOCK TABLE velmora_schede IN ACCESS EXCLUSIVE MODE; "
                                                       "SELECT 'presa'")),
                     QStringLiteral("presa"));
        QCOMPARE(c->esegui("SELECT 41 + 1").intero(0, 0), 42);
        if (t)
            t->conferma();
        QVERIFY(attendi([&] { return sulServer(connessione, stato) == QLatin1String("idle"); }));
        ArchivioPostgres a(c, QStringLiteral("Mensa"));
        QVERIFY2(passo(a) == bytes, perSeme());
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PrivatePostgresServer server;
    if (const QString perche = server.start(); !perche.isEmpty()) {
        qCritical("FAIL: the server store is not tested: %s", qPrintable(perche));
        return 1;
    }
    g_server = &server;
    TestCopiaServer t;
    const int esito = QTest::qExec(&t, argc, argv);
    g_server = nullptr;
    return esito;
}
#include "tst_copiaserver.moc"
