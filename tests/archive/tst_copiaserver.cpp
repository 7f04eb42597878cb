// The server store's reads come from a copy of the records in a file of the
// program folder, brought up to date from the server at the start of each
// pass and list:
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
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <memory>
#include <thread>

#include <csignal>
#include <sys/types.h>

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

// The copy file of the folder's one archive read (empty when there is none).
QString fileCopia(const TempProgramFolder &folder)
{
    const QDir d(folder.file(QStringLiteral("CopieServer")));
    const QStringList copie = d.entryList({QStringLiteral("*.copia")}, QDir::Files);
    return copie.size() == 1 ? d.filePath(copie.first()) : QString();
}

// The state word of a copy's header: 1 clean, 2 being updated.
quint32 statoCopia(const QString &percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray h = f.read(16);
    return h.size() == 16 ? qFromLittleEndian<quint32>(h.constData() + 12) : 0;
}

// Rows the server sent by COPY of the records' table since the last reset,
// as the server itself counts them (pg_stat_statements).
qint64 righeInviate(const QByteArray &connessione)
{
    QString errore;
    const QString v = g_server->query(
        QStringLiteral("SELECT coalesce(sum(s.rows), 0) FROM pg_stat_statements s JOIN pg_database d ON d.oid = s.dbid "
                       "WHERE d.datname = '%1' AND s.query LIKE 'COPY (SELECT posizione, dati FROM velmora_schede%'")
            .arg(database(connessione)),
        QStringLiteral("postgres"), &errore);
    if (!errore.isEmpty())
        qWarning("pg_stat_statements: %s", qPrintable(errore));
    return errore.isEmpty() ? v.toLongLong() : -1;
}

void azzeraConteggi()
{
    QString errore;
    g_server->query(QStringLiteral("SELECT pg_stat_statements_reset()"), QStringLiteral("postgres"), &errore);
    if (!errore.isEmpty())
        qWarning("pg_stat_statements_reset: %s", qPrintable(errore));
}

QByteArray impronta(const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex(); }

// A workstation process started in folder reading every record once.
void avviaLettore(QProcess &p, const QByteArray &connessione, const QString &folder)
{
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/helper_postgres"),
            {QStringLiteral("leggi"), QString::fromUtf8(connessione), QStringLiteral("Mensa"), folder, QStringLiteral("-")});
}

QByteArray leggeAltroProcesso(const QByteArray &connessione, const QString &folder)
{
    QProcess p;
    avviaLettore(p, connessione, folder);
    if (!p.waitForStarted(60000) || !p.waitForFinished(300000) || p.exitCode() != 0)
        return "helper failed: " + p.errorString().toUtf8();
    return p.readAllStandardOutput().trimmed();
}

// A tmpfs of its own mounted on a folder, unmounted at the end.
struct TmpfsMontato
{
    QString cartella, errore;
    TmpfsMontato(const QString &c, const QString &opzioni) : cartella(c)
    {
        QDir().mkpath(c);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), opzioni,
                                          QStringLiteral("tmpfs"), c});
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            errore = QStringLiteral("mount -t tmpfs failed: ") + p.errorString() + QString::fromLocal8Bit(p.readAll());
    }
    ~TmpfsMontato()
    {
        if (errore.isEmpty())
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), cartella});
    }
};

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

    // The copy outlives the program: a second workstation process started
    // in the same folder after another client's changes takes from the
    // server only the rows changed, as the server counts the rows it sent,
    // and reads every record right.
    void copySurvivesARestart()
    {
        TempProgramFolder folder;
        const int quante = 20000;
        QByteArray bytes = SchedeProva::casuali(quante * qint64(TScheda::kSize), seme());
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Mensa.eur")), bytes));
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres altro(connessione);
        QCOMPARE(altro.trasferisciDaFile(folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa")), quante);

        azzeraConteggi();
        QCOMPARE(leggeAltroProcesso(connessione, folder.path()), "letti " + QByteArray::number(quante) + ' ' + impronta(bytes));
        // The first start took the archive whole.
        QVERIFY2(righeInviate(connessione) >= quante, qPrintable(QString::number(righeInviate(connessione))));

        ConnessionePostgres c(connessione);
        c.assicura();
        for (int posizione : {1, 9999, 20000}) {
            scriviRiga(c, QStringLiteral("Mensa"), posizione, record(SchedeProva::completa(posizione)));
            metti(bytes, posizione, record(SchedeProva::completa(posizione)));
        }
        {
            auto b = altro.archivio(QStringLiteral("Mensa"));
            AperturaArchivio aperto(*b);
            b->accodaScheda(SchedeProva::numerata(20001));
            aperto.chiudi();
        }
        bytes += record(SchedeProva::numerata(20001));
        azzeraConteggi();
        QCOMPARE(leggeAltroProcesso(connessione, folder.path()),
                 "letti " + QByteArray::number(quante + 1) + ' ' + impronta(bytes));
        const qint64 inviate = righeInviate(connessione);
        QVERIFY2(inviate >= 4 && inviate < 100, qPrintable(QStringLiteral("%1 rows sent").arg(inviate)));
        QCOMPARE(statoCopia(fileCopia(folder)), 1u);
        QCOMPARE(QFileInfo(fileCopia(folder)).size(), 4096 + (quante + 1) * qint64(TScheda::kSize));
    }

    // A workstation process killed (SIGKILL) while it brings the copy up to
    // date, its header still "being updated": the next reader does not
    // trust the file, takes the archive whole again and reads it right.
    void copyLeftBeingUpdatedByAKilledProcess()
    {
        TempProgramFolder folder;
        const int quante = 40000;
        QByteArray bytes = SchedeProva::casuali(quante * qint64(TScheda::kSize), seme());
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Mensa.eur")), bytes));
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres qui(connessione);
        QCOMPARE(qui.trasferisciDaFile(folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa")), quante);
        QVERIFY2(passo(*qui.archivio(QStringLiteral("Mensa"))) == bytes, perSeme());
        const QString copia = fileCopia(folder);
        QCOMPARE(statoCopia(copia), 1u);

        bool preso = false;
        for (int volta = 1; volta <= 10 && !preso; ++volta) {
            // Half the records changed by another program: an update of
            // 20 MB, the first byte of each row set to the attempt's number.
            QCOMPARE(sulServer(connessione, QStringLiteral("WITH u AS (UPDATE velmora_schede SET dati = set_byte(dati, 0, %1) "
                                                           "WHERE posizione > %2 RETURNING 1) SELECT count(*) FROM u")
                                                .arg(volta)
                                                .arg(quante / 2)),
                     QString::number(quante / 2));
            for (int p = quante / 2; p < quante; ++p)
                bytes[qsizetype(p) * TScheda::kSize] = char(volta);
            QProcess p;
            avviaLettore(p, connessione, folder.path());
            QVERIFY2(p.waitForStarted(60000), qPrintable(p.errorString()));
            while (p.state() == QProcess::Running) {
                if (statoCopia(copia) == 2) {
                    ::kill(pid_t(p.processId()), SIGKILL);
                    break;
                }
                QThread::usleep(200);
            }
            QVERIFY(p.waitForFinished(120000));
            preso = p.exitStatus() == QProcess::CrashExit && statoCopia(copia) == 2;
        }
        QVERIFY2(preso, "no kill landed while the copy was being updated");

        azzeraConteggi();
        QVERIFY2(passo(*qui.archivio(QStringLiteral("Mensa"))) == bytes, perSeme());
        // Built again whole, not patched from the point the header names.
        QVERIFY2(righeInviate(connessione) >= quante, qPrintable(QString::number(righeInviate(connessione))));
        QCOMPARE(statoCopia(copia), 1u);
        QVERIFY2(lista(*qui.archivio(QStringLiteral("Mensa")), quante) == bytes, perSeme());
    }

    // A workstation process killed while it builds a new copy leaves its
    // temporary file beside the copies: once nothing has written to it for
    // a while it is no build under way, and the next build removes it.
    void buildCutOffLeavesNoTemporaryFile()
    {
        TempProgramFolder folder;
        const int quante = 40000;
        const QByteArray bytes = SchedeProva::casuali(quante * qint64(TScheda::kSize), seme());
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Mensa.eur")), bytes));
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres qui(connessione);
        QCOMPARE(qui.trasferisciDaFile(folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa")), quante);
        const QDir copie(folder.file(QStringLiteral("CopieServer")));
        const auto temporanei = [&] { return copie.entryList({QStringLiteral("~velmora-*.tmp")}, QDir::Files); };
        QStringList lasciati;
        for (int volta = 0; volta < 10 && lasciati.isEmpty(); ++volta) {
            QProcess p;
            avviaLettore(p, connessione, folder.path());
            QVERIFY2(p.waitForStarted(60000), qPrintable(p.errorString()));
            while (p.state() == QProcess::Running) {
                if (!temporanei().isEmpty()) {
                    ::kill(pid_t(p.processId()), SIGKILL);
                    break;
                }
                QThread::usleep(200);
            }
            QVERIFY(p.waitForFinished(120000));
            if (p.exitStatus() == QProcess::CrashExit)
                lasciati = temporanei();
            QFile::remove(fileCopia(folder));
        }
        QVERIFY2(!lasciati.isEmpty(), "no kill landed while a copy was being built");
        // Nothing written to it for an hour.
        QFile t(copie.filePath(lasciati.first()));
        QVERIFY(t.open(QIODevice::ReadWrite));
        QVERIFY(t.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        t.close();
        QVERIFY2(passo(*qui.archivio(QStringLiteral("Mensa"))) == bytes, perSeme());
        QCOMPARE(temporanei(), QStringList());
        QCOMPARE(statoCopia(fileCopia(folder)), 1u);
    }

    // A copy file damaged under the program (records changed in it too, so
    // that trusting it would show): the reads are the server's, and the
    // copy is built again clean.
    void damagedCopyIsNotTrusted_data()
    {
        QTest::addColumn<QString>("danno");
        QTest::newRow("header zeroed (a torn write)") << QStringLiteral("zeri");
        QTest::newRow("one byte of the header changed") << QStringLiteral("byte");
        QTest::newRow("cut inside the header") << QStringLiteral("intestazione");
        QTest::newRow("one record short") << QStringLiteral("corto");
        QTest::newRow("one record too many") << QStringLiteral("lungo");
    }
    void damagedCopyIsNotTrusted()
    {
        QFETCH(QString, danno);
        TempProgramFolder folder;
        const int quante = 1500;
        const QByteArray bytes = SchedeProva::casuali(quante * qint64(TScheda::kSize), seme());
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Mensa.eur")), bytes));
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres qui(connessione);
        QCOMPARE(qui.trasferisciDaFile(folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa")), quante);
        QVERIFY(passo(*qui.archivio(QStringLiteral("Mensa"))) == bytes);
        const QString copia = fileCopia(folder);
        QFile f(copia);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(4096 + 4 * qint64(TScheda::kSize)) && f.write(QByteArray(TScheda::kSize, 'X')) == TScheda::kSize);
        if (danno == QLatin1String("zeri")) {
            QVERIFY(f.seek(0) && f.write(QByteArray(4096, '\0')) == 4096);
        } else if (danno == QLatin1String("byte")) {
            QVERIFY(f.seek(41));
            const char c = f.read(1).at(0);
            QVERIFY(f.seek(41) && f.write(QByteArray(1, char(c ^ 0x20))) == 1);
        } else if (danno == QLatin1String("intestazione")) {
            QVERIFY(f.resize(100));
        } else if (danno == QLatin1String("corto")) {
            QVERIFY(f.resize(f.size() - TScheda::kSize));
        } else {
            QVERIFY(f.seek(f.size()) && f.write(QByteArray(TScheda::kSize, 'Y')) == TScheda::kSize);
        }
        f.close();
        // A new process's first read, and this one's.
        QCOMPARE(leggeAltroProcesso(connessione, folder.path()), "letti " + QByteArray::number(quante) + ' ' + impronta(bytes));
        QVERIFY2(passo(*qui.archivio(QStringLiteral("Mensa"))) == bytes, perSeme());
        QVERIFY2(lista(*qui.archivio(QStringLiteral("Mensa")), quante) == bytes, perSeme());
        QCOMPARE(statoCopia(copia), 1u);
        QCOMPARE(QFileInfo(copia).size(), 4096 + quante * qint64(TScheda::kSize));
    }

    // A program folder that held another server's copy (copied, and its
    // connection pointed at a second server with a database and an archive
    // of the same names, whose transaction ids have gone past the first's):
    // the copy is not trusted, each server's records are read, and back.
    void copyOfAnotherServerIsNotTrusted()
    {
        PrivatePostgresServer secondo;
        if (const QString perche = secondo.start(); !perche.isEmpty())
            QFAIL(qPrintable(QStringLiteral("the second server did not start: ") + perche));
        TempProgramFolder folder;
        const int quante = 1200;
        const QByteArray uno = SchedeProva::casuali(quante * qint64(TScheda::kSize), seme());
        const QByteArray due = SchedeProva::casuali(quante * qint64(TScheda::kSize), seme() + 7);
        QVERIFY(uno != due);
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Uno.eur")), uno));
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Due.eur")), due));
        const QString nome = nuovoNome();
        const QByteArray primo = nuovoDatabase(nome);
        QCOMPARE(secondo.execute(QStringLiteral("CREATE DATABASE ") + nome), QString());
        const QByteArray altro = secondo.connectionString(nome);
        QCOMPARE(DepositoArchiviPostgres(altro).trasferisciDaFile(folder.file(QStringLiteral("Due.eur")), QStringLiteral("Mensa")),
                 quante);
        QCOMPARE(DepositoArchiviPostgres(primo).trasferisciDaFile(folder.file(QStringLiteral("Uno.eur")), QStringLiteral("Mensa")),
                 quante);
        QCOMPARE(leggeAltroProcesso(primo, folder.path()), "letti " + QByteArray::number(quante) + ' ' + impronta(uno));
        const QString copia = fileCopia(folder);
        QVERIFY(!copia.isEmpty());
        // The second server's transactions past the first's: its rows are
        // older than the sync point the copy names.
        const QString xid = sulServer(primo, QStringLiteral("SELECT pg_current_xact_id()"));
        QCOMPARE(secondo.execute(QStringLiteral("CREATE PROCEDURE brucia(n bigint) LANGUAGE plpgsql AS $$ BEGIN "
                                                "WHILE pg_current_xact_id()::text::bigint < n LOOP COMMIT; END LOOP; END $$"),
                                 nome),
                 QString());
        QCOMPARE(secondo.execute(QStringLiteral("CALL brucia(%1)").arg(xid.toLongLong() + 50), nome), QString());
        QCOMPARE(leggeAltroProcesso(altro, folder.path()), "letti " + QByteArray::number(quante) + ' ' + impronta(due));
        QCOMPARE(fileCopia(folder), copia);
        QCOMPARE(leggeAltroProcesso(primo, folder.path()), "letti " + QByteArray::number(quante) + ' ' + impronta(uno));
        QCOMPARE(fileCopia(folder), copia);
    }

    // No room for the copy: a tmpfs of its own as the cache folder, too
    // small for the archive, filled by the archive's growth midway through
    // an update, or mounted read-only. Nothing is said, every read is right,
    // before and after another client's changes, and no copy is left.
    void noRoomForTheCopy_data()
    {
        QTest::addColumn<QString>("opzioni");
        QTest::addColumn<int>("quante");
        QTest::addColumn<bool>("primaLaCopia");
        QTest::newRow("too small") << QStringLiteral("size=1m") << 3000 << false;
        QTest::newRow("filled by an update") << QStringLiteral("size=4m") << 2000 << true;
        QTest::newRow("read-only") << QStringLiteral("ro,size=4m") << 1000 << false;
    }
    void noRoomForTheCopy()
    {
        QFETCH(QString, opzioni);
        QFETCH(int, quante);
        QFETCH(bool, primaLaCopia);
        TempProgramFolder folder;
        TmpfsMontato tmpfs(folder.file(QStringLiteral("CopieServer")), opzioni);
        QVERIFY2(tmpfs.errore.isEmpty(), qPrintable(tmpfs.errore));
        QByteArray bytes = SchedeProva::casuali(quante * qint64(TScheda::kSize), seme());
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Mensa.eur")), bytes));
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres qui(connessione), altro(connessione);
        QCOMPARE(qui.trasferisciDaFile(folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa")), quante);
        auto a = qui.archivio(QStringLiteral("Mensa"));
        QVERIFY2(passo(*a) == bytes, perSeme());
        QVERIFY2(lista(*a, quante) == bytes, perSeme());
        QCOMPARE(fileCopia(folder).isEmpty(), !primaLaCopia);

        auto b = altro.archivio(QStringLiteral("Mensa"));
        {
            AperturaArchivio aperto(*b);
            b->riscriviScheda(7, SchedeProva::completa(7), nullptr);
            QCOMPARE(b->accodaSchede(3000, [](int i) { return SchedeProva::numerata(20000 + i); }), quante + 1);
            aperto.chiudi();
        }
        metti(bytes, 7, record(SchedeProva::completa(7)));
        for (int i = 0; i < 3000; ++i)
            bytes += record(SchedeProva::numerata(20000 + i));
        for (int volta = 0; volta < 2; ++volta) {
            QVERIFY2(passo(*a) == bytes, perSeme());
            QVERIFY2(passo(*qui.archivio(QStringLiteral("Mensa"))) == bytes, perSeme());
            QVERIFY2(lista(*qui.archivio(QStringLiteral("Mensa")), quante + 3000) == bytes, perSeme());
        }
        QCOMPARE(leggeAltroProcesso(connessione, folder.path()),
                 "letti " + QByteArray::number(quante + 3000) + ' ' + impronta(bytes));
        QCOMPARE(fileCopia(folder), QString());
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
    // The server counts the rows each statement sent.
    if (const QString perche = server.start({QStringLiteral("shared_preload_libraries=pg_stat_statements")});
        !perche.isEmpty()) {
        qCritical("FAIL: the server store is not tested: %s", qPrintable(perche));
        return 1;
    }
    if (const QString perche = server.execute(QStringLiteral("CREATE EXTENSION pg_stat_statements")); !perche.isEmpty()) {
        qCritical("FAIL: pg_stat_statements: %s", qPrintable(perche));
        return 1;
    }
    g_server = &server;
    TestCopiaServer t;
    const int esito = QTest::qExec(&t, argc, argv);
    g_server = nullptr;
    return esito;
}
#include "tst_copiaserver.moc"
