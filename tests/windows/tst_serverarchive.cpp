// The archive store on a PostgreSQL server as the Windows build uses it:
// libpq.dll over Winsock to a real server (run_wine.sh starts one on the
// host and names it in VELMORA_WINE_POSTGRES). Built on Linux too, where the
// test starts a private server of its own. Each case works in a schema of
// its own on it, as in a fresh database. On Windows the cases every store
// runs (archive/ContrattoArchivi, the same source as the Linux suite's) run
// on the files and on that server first; on Linux that suite runs them.
#include "archive/ArchivioSchede.h"
#ifdef Q_OS_WIN
#include "archive/ContrattoArchivi.h"
#endif
#include "postgres/ConnessionePostgres.h"
#include "postgres/DepositoArchiviPostgres.h"
#include "platform/Errors.h"
#include "support/SchedeProva.h"
#include "support/TempProgramFolder.h"
#ifndef Q_OS_WIN
#include "support/PrivatePostgresServer.h"
#endif

#include <QCoreApplication>
#include <QTest>

#include <memory>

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

    // An archive under a name with accents, made and written by one
    // connection, is listed and read back byte for byte by a second one
    // (another workstation), whose save over a record the first changed
    // since it loaded it is refused with the record as it is now.
    void secondConnection()
    {
        const QByteArray schema = nuovoSchema();
        DepositoArchiviPostgres primo(schema), secondo(schema);
        primo.crea(QStringLiteral("Mensa Citt\u00E0"));
        auto a = primo.archivio(QStringLiteral("Mensa Citt\u00E0"));
        a->apri();
        for (const TScheda &s : numerate(1, 3))
            a->accodaScheda(s);
        a->chiudi();
        QCOMPARE(secondo.nomi(), QStringList{QStringLiteral("Mensa Citt\u00E0")});
        auto b = secondo.archivio(QStringLiteral("Mensa Citt\u00E0"));
        QCOMPARE(tutti(*b), byteDi(numerate(1, 3)));

        // Both load record 2; the first saves.
        b->apri();
        const TScheda caricataB = b->leggiScheda(2);
        b->chiudi();
        a->apri();
        const TScheda caricataA = a->leggiScheda(2);
        const TScheda diA = SchedeProva::numerata(2, {{TScheda::Note, QStringLiteral("salvata da A \u00E0")}});
        a->riscriviScheda(2, diA, &caricataA);
        a->chiudi();
        TScheda diB = caricataB;
        diB[TScheda::Note] = QStringLiteral("salvata da B");
        {
            AperturaArchivio aperto(*b);
            try {
                b->riscriviScheda(2, diB, &caricataB);
                QFAIL("the other workstation's save went unnoticed");
            } catch (const SchedaModificata &e) {
                QCOMPARE(e.suDisco(), diA);
            }
        }
        QCOMPARE(tutti(*b), SchedeProva::numerata(1).encode() + diA.encode() + SchedeProva::numerata(3).encode());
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

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int esito = 0;
#ifdef Q_OS_WIN
    // The server is named by run_wine.sh; without it the server's cases
    // fail below, with the reason.
    ContrattoArchivi::usa(ContrattoArchivi::Deposito::File);
    qInfo("store: files");
    esito |= ContrattoArchivi::esegui(argc, argv);
    const QByteArray server = qgetenv("VELMORA_WINE_POSTGRES");
    if (server.isEmpty()) {
        qCritical("FAIL: VELMORA_WINE_POSTGRES names no PostgreSQL server (tests/windows/run_wine.sh starts one)");
        esito |= 1;
    } else {
        ContrattoArchivi::usa(ContrattoArchivi::Deposito::Postgres, server);
        qInfo("store: PostgreSQL");
        esito |= ContrattoArchivi::esegui(argc, argv);
    }
#endif
    TestServerArchive t;
    esito |= QTest::qExec(&t, argc, argv);
    return esito;
}
#include "tst_serverarchive.moc"
