// The archive store on a PostgreSQL server as the Windows build uses it:
// libpq.dll over Winsock to a real server (run_wine.sh starts one on the
// host and names it in VELMORA_WINE_POSTGRES). Built on Linux too, where the
// test starts a private server of its own. Each case works in a schema of
// its own on it, as in a fresh database.
#include "archive/ArchivioSchede.h"
#include "postgres/ConnessionePostgres.h"
#include "postgres/DepositoArchiviPostgres.h"
#include "platform/Errors.h"
#include "support/SchedeProva.h"
#include "support/TempProgramFolder.h"
#ifndef Q_OS_WIN
#include "support/PrivatePostgresServer.h"
#endif

#include <QTest>

#include <memory>
#include <stdexcept>

namespace {
QByteArray g_server;
#ifndef Q_OS_WIN
std::unique_ptr<PrivatePostgresServer> g_private;
#endif

// A connection string to a new, empty schema of the server.
QByteArray nuovoSchema()
{
    static int casi = 0;
    const QByteArray schema = "winecaso_" + QByteArray::number(++casi);
    ConnessionePostgres c(g_server);
    c.esegui(QByteArray("DROP SCHEMA IF EXISTS " + schema + " CASCADE").constData());
    c.esegui(QByteArray("CREATE SCHEMA " + schema).constData());
    return g_server + " options='-c search_path=" + schema + "'";
}

QList<TScheda> numerate(int da, int a)
{
    QList<TScheda> schede;
    for (int i = da; i <= a; ++i)
        schede.append(SchedeProva::numerata(i));
    return schede;
}

QByteArray byteDi(const QList<TScheda> &schede)
{
    QByteArray b;
    for (const TScheda &s : schede)
        b += s.encode();
    return b;
}

QByteArray tutti(ArchivioSchede &a)
{
    AperturaArchivio aperto(a);
    const QByteArray b = a.leggiBlocco(1, a.numeroSchede());
    aperto.chiudi();
    return b;
}
}

class TestServerArchive : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        g_server = qgetenv("VELMORA_WINE_POSTGRES");
#ifndef Q_OS_WIN
        if (g_server.isEmpty()) {
            g_private = std::make_unique<PrivatePostgresServer>();
            const QString perche = g_private->start();
            if (!perche.isEmpty())
                QFAIL(qPrintable(QStringLiteral("the private PostgreSQL server did not start: ") + perche));
            g_server = g_private->connectionString();
        }
#endif
        if (g_server.isEmpty())
            QFAIL("VELMORA_WINE_POSTGRES names no PostgreSQL server (tests/windows/run_wine.sh starts one)");
        try {
            ConnessionePostgres c(g_server);
            QCOMPARE(c.esegui("SELECT 1").intero(0, 0), 1);
        } catch (const IoError &e) {
            QFAIL(qPrintable(QStringLiteral("the server %1 cannot be used: %2")
                                 .arg(QString::fromUtf8(g_server), e.message())));
        }
    }

    void cleanupTestCase()
    {
#ifndef Q_OS_WIN
        g_private.reset();
#endif
    }

    // Created, listed, appended to and read back byte for byte, by this
    // connection and by a second one (another workstation).
    void appendAndReadBack()
    {
        const QByteArray schema = nuovoSchema();
        DepositoArchiviPostgres d(schema);
        d.crea(QStringLiteral("Mensa Città"));
        QCOMPARE(d.nomi(), QStringList{QStringLiteral("Mensa Città")});
        QVERIFY_THROWS_EXCEPTION(IoError, d.crea(QStringLiteral("Mensa Città")));
        auto a = d.archivio(QStringLiteral("Mensa Città"));
        a->apri();
        QCOMPARE(a->accodaScheda(SchedeProva::completa(1)), 1);
        QCOMPARE(a->accodaScheda(SchedeProva::completa(2)), 2);
        // A Numero the archive holds is not appended again.
        int doppione = -1;
        QCOMPARE(a->accodaSchedaNumeroNuovo(SchedeProva::numerata(3, {{TScheda::Numero, QStringLiteral(" 102")}}),
                                            &doppione),
                 0);
        QCOMPARE(doppione, 2);
        QCOMPARE(a->leggiScheda(2), SchedeProva::completa(2));
        a->chiudi();
        const QByteArray attesi = SchedeProva::completa(1).encode() + SchedeProva::completa(2).encode();
        QCOMPARE(tutti(*a), attesi);
        DepositoArchiviPostgres altra(schema);
        QCOMPARE(tutti(*altra.archivio(QStringLiteral("Mensa Città"))), attesi);
    }

    // Two workstations load record 2; the first to save wins, the second
    // is told and shown the record as the first saved it.
    void overwriteAndItsConflict()
    {
        const QByteArray schema = nuovoSchema();
        DepositoArchiviPostgres primo(schema), secondo(schema);
        primo.crea(QStringLiteral("Mensa"));
        auto a = primo.archivio(QStringLiteral("Mensa"));
        a->apri();
        for (const TScheda &s : numerate(1, 3))
            a->accodaScheda(s);
        const TScheda caricataA = a->leggiScheda(2);
        a->chiudi();
        auto b = secondo.archivio(QStringLiteral("Mensa"));
        b->apri();
        const TScheda caricataB = b->leggiScheda(2);
        const TScheda diB = SchedeProva::numerata(2, {{TScheda::Note, QStringLiteral("salvata da B")}});
        b->riscriviScheda(2, diB, &caricataB);
        b->chiudi();

        TScheda diA = caricataA;
        diA[TScheda::Note] = QStringLiteral("salvata da A");
        {
            AperturaArchivio aperto(*a);
            try {
                a->riscriviScheda(2, diA, &caricataA);
                QFAIL("the other workstation's save went unnoticed");
            } catch (const SchedaModificata &e) {
                QCOMPARE(e.message(), QStringLiteral("La scheda \u00E8 stata modificata da un'altra postazione."));
                QCOMPARE(e.suDisco(), diB);
            }
            // Not past the end, even unchecked.
            try {
                a->riscriviScheda(4, diA, nullptr);
                QFAIL("a record past the end was written");
            } catch (const IoError &e) {
                QCOMPARE(e.message(), QStringLiteral("La scheda 4 non esiste in archivio."));
            }
        }
        QCOMPARE(tutti(*a), SchedeProva::numerata(1).encode() + diB.encode() + SchedeProva::numerata(3).encode());
    }

    // A batch of three blocks is written whole, or not at all.
    void batch_data()
    {
        QTest::addColumn<int>("guastaScheda"); // record i cannot be made; -1 none
        QTest::addColumn<int>("annullaDopo");  // cancelled when so many are written; 0 never
        QTest::addColumn<QString>("numeroDoppio"); // a Numero the archive holds, given to the last record
        QTest::addColumn<QString>("errore");
        QTest::addRow("whole") << -1 << 0 << QString() << QString();
        QTest::addRow("record of the second block fails") << 1500 << 0 << QString() << QStringLiteral("guasto");
        QTest::addRow("cancelled after a block") << -1 << 1024 << QString() << QString();
        QTest::addRow("number held")
            << -1 << 0 << QStringLiteral("3")
            << QStringLiteral("Alcuni numeri dei buoni sono gi\u00E0 assegnati a schede dell'archivio.");
    }
    void batch()
    {
        QFETCH(int, guastaScheda);
        QFETCH(int, annullaDopo);
        QFETCH(QString, numeroDoppio);
        QFETCH(QString, errore);
        DepositoArchiviPostgres d(nuovoSchema());
        d.crea(QStringLiteral("Mensa"));
        auto a = d.archivio(QStringLiteral("Mensa"));
        a->apri();
        for (const TScheda &s : numerate(1, 3))
            a->accodaScheda(s);
        a->chiudi();
        const int quante = 2500;
        LottoSchede lotto;
        lotto.quante = quante;
        lotto.schedeAttese = 3;
        lotto.controllaNumeri = !numeroDoppio.isEmpty();
        lotto.scheda = [&](int i) {
            if (i == guastaScheda)
                throw std::runtime_error("guasto");
            if (i == quante - 1 && !numeroDoppio.isEmpty())
                return SchedeProva::numerata(100 + i, {{TScheda::Numero, numeroDoppio}});
            return SchedeProva::numerata(100 + i);
        };
        if (annullaDopo)
            lotto.avanzamento = [&](int scritte) { return scritte < annullaDopo; };
        const bool tutto = guastaScheda < 0 && !annullaDopo && numeroDoppio.isEmpty();
        QString messaggio;
        EsitoLottoSchede esito;
        {
            AperturaArchivio aperto(*a);
            try {
                esito = a->accodaLotto(lotto);
            } catch (const IoError &e) {
                messaggio = e.message();
            } catch (const std::runtime_error &e) {
                messaggio = QString::fromUtf8(e.what());
            }
        }
        QCOMPARE(messaggio, errore);
        QCOMPARE(esito.primaPosizione, tutto ? 4 : 0);
        QByteArray attesi = byteDi(numerate(1, 3));
        if (tutto)
            for (int i = 0; i < quante; ++i)
                attesi += SchedeProva::numerata(100 + i).encode();
        QVERIFY2(tutti(*a) == attesi, "the archive on the server is not what the batch left");
    }

    // An archive file (under a folder and name with accents) moved onto the
    // server and back is the same file, whatever its records' bytes.
    void transferRoundTrip()
    {
        TempProgramFolder folder;
        const quint32 seme = quint32(qEnvironmentVariableIntValue("VELMORA_SEED")) + 2500;
        const QByteArray bytes = SchedeProva::casuali(qint64(2500) * TScheda::kSize, seme);
        const QString andata = folder.file(QStringLiteral("Cassa Città.eur"));
        const QString ritorno = folder.file(QStringLiteral("Ritorno Città.eur"));
        QVERIFY(SchedeProva::scriviFile(andata, bytes));
        DepositoArchiviPostgres d(nuovoSchema());
        QCOMPARE(d.trasferisciDaFile(andata, QStringLiteral("Cassa")), 2500);
        auto a = d.archivio(QStringLiteral("Cassa"));
        QVERIFY2(tutti(*a) == bytes, qPrintable(QStringLiteral("VELMORA_SEED gives %1").arg(seme)));
        QCOMPARE(d.trasferisciInFile(QStringLiteral("Cassa"), ritorno), 2500);
        QVERIFY2(SchedeProva::contenuto(ritorno, "manca") == bytes,
                 qPrintable(QStringLiteral("VELMORA_SEED gives %1").arg(seme)));
    }

    // Winsock's refusal reads as on Linux.
    void serverNotReached()
    {
        DepositoArchiviPostgres d("host=127.0.0.1 port=1 dbname=ditta user=velmora connect_timeout=10");
        bool ok = true;
        QCOMPARE(d.nomi(&ok), QStringList());
        QVERIFY(!ok);
        auto a = d.archivio(QStringLiteral("Mensa"));
        try {
            a->apri();
            QFAIL("opened without a server");
        } catch (const IoError &e) {
            QCOMPARE(e.message(), QStringLiteral("Il server degli archivi 127.0.0.1:1/ditta non risponde: controllare "
                                                 "che sia acceso e raggiungibile dalla rete."));
        }
        QVERIFY(!a->aperto());
    }
};

QTEST_GUILESS_MAIN(TestServerArchive)
#include "tst_serverarchive.moc"
