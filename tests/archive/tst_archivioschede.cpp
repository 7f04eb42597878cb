// What every archive of records promises, whatever holds it: the cases of
// ContrattoArchivi, once on every store (the files of a program folder, one
// in memory that shows the cases need no file, and a PostgreSQL server of
// the test's own); TestArchivioFile and TestArchivioPostgres hold what only
// files, or only the server, have.
#include "archive/ContrattoArchivi.h"
#include "archive/DepositoArchiviFile.h"
#include "postgres/ConnessionePostgres.h"
#include "postgres/DepositoArchiviPostgres.h"
#include "platform/Errors.h"
#include "support/PrivatePostgresServer.h"
#include "support/RecordPattern.h"
#include "support/SchedeProva.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QThread>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <signal.h>
#include <stdexcept>

namespace {
using namespace ContrattoArchivi;

// The server the PostgreSQL cases share, started once by main; each case
// gets a schema of its own on it, as a fresh database.
PrivatePostgresServer *g_server = nullptr;

QString schemaDi(const QByteArray &connessione)
{
    return QString::fromUtf8(connessione.mid(connessione.lastIndexOf('=') + 1)).remove(QLatin1Char('\''));
}
}

// What only the archive files promise.
class TestArchivioFile : public QObject
{
    Q_OBJECT
private slots:
    void extensionInCapitals()
    {
        TempProgramFolder folder;
        auto d = deposito();
        // A file whose extension is in capitals is listed, and its name leads to it.
        QVERIFY(SchedeProva::scriviArchivio(folder.file(QStringLiteral("CASSA.EUR")), numerate(1, 2)));
        QVERIFY(d->nomi().contains(QStringLiteral("CASSA")));
        QVERIFY(d->esiste(QStringLiteral("CASSA")));
        QCOMPARE(tutte(*d->archivio(QStringLiteral("CASSA"))), numerate(1, 2));
        d->elimina(QStringLiteral("CASSA"));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("CASSA.EUR"))));
        QVERIFY(!d->nomi().contains(QStringLiteral("CASSA")));
    }

    // Another workstation is another program: a card saved as new and then
    // saved again must notice what that program wrote over it in between,
    // and a batch planned before its append must not be written.
    void anotherWorkstationInBetween()
    {
        TempProgramFolder folder;
        auto d = deposito();
        auto a = conSchede(*d, QStringLiteral("Mensa"), 1);
        const TScheda salvata = SchedeProva::completa(2);
        a->apri();
        int doppione = 0;
        QCOMPARE(a->accodaSchedaNumeroNuovo(salvata, &doppione), 2);
        const int contate = a->numeroSchede();
        a->chiudi();

        // The other program overwrites record 2 (1 + 1 % 2) once.
        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/helper_appender");
        QProcess altra;
        altra.start(helper, {DepositoArchiviFile::percorso(QStringLiteral("Mensa")), QStringLiteral("1"),
                             QStringLiteral("B"), QStringLiteral("overwrite")});
        QVERIFY2(altra.waitForFinished(120000), qPrintable(altra.errorString()));
        QCOMPARE(altra.exitCode(), 0);
        const TScheda altrui = SchedeProva::numerata(1, {{TScheda::Dipendente, QStringLiteral("B")},
                                                         {TScheda::Note, notePattern(QStringLiteral("B"), 1)}});

        TScheda modificata = salvata;
        modificata[TScheda::Note] = QStringLiteral("corretta");
        a->apri();
        try {
            a->riscriviScheda(2, modificata, &salvata);
            QFAIL("the other workstation's change went unnoticed");
        } catch (const SchedaModificata &e) {
            QCOMPARE(e.suDisco(), altrui);
        }
        a->chiudi();
        QCOMPARE(tutte(*a), QList<TScheda>({SchedeProva::numerata(1), altrui}));

        // The other program appends; a batch counted before is refused whole.
        altra.start(helper, {DepositoArchiviFile::percorso(QStringLiteral("Mensa")), QStringLiteral("1"),
                             QStringLiteral("C")});
        QVERIFY2(altra.waitForFinished(120000), qPrintable(altra.errorString()));
        QCOMPARE(altra.exitCode(), 0);
        a->apri();
        QVERIFY_THROWS_EXCEPTION(ArchivioCambiato,
                                 a->accodaSchede(5, [](int i) { return SchedeProva::numerata(10 + i); }, contate));
        QCOMPARE(a->numeroSchede(), 3);
        a->chiudi();
    }
};

// What only the server store has: workstations that are other processes
// with connections of their own, and the server's own failures.
class TestArchivioPostgres : public QObject
{
    Q_OBJECT

    std::unique_ptr<QProcess> altra(const QStringList &argomenti)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationDirPath() + QStringLiteral("/helper_postgres"), argomenti);
        if (!p->waitForStarted(60000))
            qWarning("helper_postgres did not start: %s", qPrintable(p->errorString()));
        return p;
    }
    // The next line the other workstation says (empty if it says none in 120 s).
    static QByteArray riga(QProcess &p)
    {
        QDeadlineTimer limite(120000);
        while (!p.canReadLine() && !limite.hasExpired() && (p.state() == QProcess::Running || p.bytesAvailable()))
            p.waitForReadyRead(200);
        return p.readLine().trimmed();
    }
    static bool attendi(const std::function<bool()> &condizione)
    {
        QDeadlineTimer limite(120000);
        while (!condizione()) {
            if (limite.hasExpired())
                return false;
            QThread::msleep(50);
        }
        return true;
    }

private slots:
    // Two workstations write the same record, or a record of the same new
    // number, at the same moment: one wins, the other is told.
    void twoWorkstationsAtOnce_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QByteArray>("attesa"); // the winner's answer; the loser's is the other
        QTest::addColumn<QByteArray>("perdente");
        QTest::addRow("cashing the same voucher") << QStringLiteral("riscrivi") << QByteArray("vinta")
                                                  << QByteArray("modificata");
        QTest::addRow("cashing the same voucher with its log line") << QStringLiteral("incassa") << QByteArray("vinta")
                                                                    << QByteArray("pagata");
        QTest::addRow("appending the same number") << QStringLiteral("numero") << QByteArray("vinta 4")
                                                   << QByteArray("doppione 4");
    }
    void twoWorkstationsAtOnce()
    {
        QFETCH(QString, modo);
        QFETCH(QByteArray, attesa);
        QFETCH(QByteArray, perdente);
        TempProgramFolder folder;
        auto d = deposito();
        auto a = conSchede(*d, QStringLiteral("Mensa"), 3);
        const bool incassa = modo == QLatin1String("incassa");
        const bool riscrivi = modo == QLatin1String("riscrivi") || incassa;
        const QStringList comuni{modo, QString::fromUtf8(connessione()), QStringLiteral("Mensa"),
                                 riscrivi ? QStringLiteral("2") : QStringLiteral("77")};
        auto primaAltra = altra(comuni + QStringList{QStringLiteral("A")});
        auto secondaAltra = altra(comuni + QStringList{QStringLiteral("B")});
        const QByteArray pronta = riscrivi ? "caricata" : "pronta";
        QCOMPARE(riga(*primaAltra), pronta);
        QCOMPARE(riga(*secondaAltra), pronta);
        {
            // A third connection holds what both will lock, until both wait
            // for it: their writes then meet for certain.
            ConnessionePostgres blocco(connessione());
            blocco.assicura();
            TransazionePostgres t(blocco);
            blocco.esegui(riscrivi ? "SELECT 1 FROM velmora_schede s JOIN velmora_archivi a ON a.id = s.archivio "
                                     "WHERE a.nome = 'Mensa' AND s.posizione = 2 FOR UPDATE OF s"
                                   : "SELECT 1 FROM velmora_archivi WHERE nome = 'Mensa' FOR UPDATE");
            for (QProcess *p : {primaAltra.get(), secondaAltra.get()}) {
                p->write("via\n");
                QVERIFY(p->waitForBytesWritten(60000));
            }
            QVERIFY2(attendi([] {
                         return g_server->query(QStringLiteral(
                                    "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'")) == "2";
                     }),
                     "the two workstations never both waited for the record");
        }
        QList<QByteArray> esiti{riga(*primaAltra), riga(*secondaAltra)};
        for (QProcess *p : {primaAltra.get(), secondaAltra.get()}) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
        }
        const QString vincitore = esiti.at(0) == attesa ? QStringLiteral("A") : QStringLiteral("B");
        std::sort(esiti.begin(), esiti.end());
        QList<QByteArray> attesi{attesa, perdente};
        std::sort(attesi.begin(), attesi.end());
        QCOMPARE(esiti, attesi);
        QList<TScheda> schede = numerate(1, 3);
        if (incassa) {
            schede[1][TScheda::Incassato] = incassatoSi();
        } else if (riscrivi) {
            schede[1][TScheda::Incassato] = incassatoSi();
            schede[1][TScheda::Note] = vincitore;
        } else {
            schede.append(SchedeProva::numerata(1, {{TScheda::Numero, QStringLiteral("77")}, {TScheda::Note, vincitore}}));
        }
        QCOMPARE(tutte(*a), schede);
        // One line in the log: the winner's.
        QCOMPARE(a->registroIncassi().size(), incassa ? 1 : 0);
    }

    // A workstation killed in the middle of a batch leaves none of it, and
    // the archive is free for the next one at once.
    void batchOfAKilledWorkstation()
    {
        TempProgramFolder folder;
        auto d = deposito();
        auto a = conSchede(*d, QStringLiteral("Mensa"), 3);
        auto lotto = altra({QStringLiteral("lotto"), QString::fromUtf8(connessione()), QStringLiteral("Mensa"),
                            QStringLiteral("100000"), QStringLiteral("3")});
        QCOMPARE(riga(*lotto), QByteArray("scritte 1024"));
        QCOMPARE(riga(*lotto), QByteArray("scritte 2048"));
        QCOMPARE(riga(*lotto), QByteArray("scritte 3072"));
        // The server is in the middle of the batch's COPY.
        QCOMPARE(g_server->query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND query LIKE 'COPY%'")),
                 QStringLiteral("1"));
        ::kill(pid_t(lotto->processId()), SIGKILL);
        QVERIFY(lotto->waitForFinished(120000));
        // The next append waits for the dead batch's lock, then numbers on.
        a->apri();
        QCOMPARE(a->accodaScheda(SchedeProva::numerata(4)), 4);
        a->chiudi();
        QCOMPARE(tutte(*a), numerate(1, 4));
        QCOMPARE(g_server->query(QStringLiteral("SELECT count(*) FROM %1.velmora_schede").arg(schemaDi(connessione()))),
                 QStringLiteral("4"));
    }

    // What the user reads when the server cannot be used.
    void serverNotReached_data()
    {
        QTest::addColumn<QByteArray>("connessione");
        QTest::addColumn<QString>("messaggio");
        const QByteArray porta = QByteArray::number(g_server->port());
        QTest::addRow("nothing listening")
            << QByteArray("host=127.0.0.1 port=1 dbname=ditta user=velmora connect_timeout=10")
            << QStringLiteral("Il server degli archivi 127.0.0.1:1/ditta non risponde: controllare che sia acceso e "
                              "raggiungibile dalla rete.");
        QTest::addRow("no such database")
            << QByteArray("host=127.0.0.1 port=" + porta + " dbname=manca user=velmora")
            << QStringLiteral("Sul server degli archivi 127.0.0.1:%1/manca il database non esiste.").arg(g_server->port());
        QTest::addRow("no such user")
            << QByteArray("host=127.0.0.1 port=" + porta + " dbname=postgres user=nessuno")
            << QStringLiteral("Il server degli archivi 127.0.0.1:%1/postgres non ha accettato l'utente o la password.")
                   .arg(g_server->port());
    }
    void serverNotReached()
    {
        QFETCH(QByteArray, connessione);
        QFETCH(QString, messaggio);
        DepositoArchiviPostgres d(connessione);
        bool ok = true;
        QCOMPARE(d.nomi(&ok), QStringList());
        QVERIFY(!ok);
        auto a = d.archivio(QStringLiteral("Mensa"));
        try {
            a->apri();
            QFAIL("opened without a server");
        } catch (const IoError &e) {
            QCOMPARE(e.message(), messaggio);
        }
        QVERIFY(!a->aperto());
        QImage logo;
        QVERIFY(!a->caricaLogo(1, &logo));
    }

    // An archive file moved onto the server and back is the same file,
    // whatever its records' bytes (every byte value, lengths beyond their
    // slots, bytes after a field's text).
    void transferRoundTrip_data()
    {
        QTest::addColumn<int>("quante");
        QTest::addRow("empty") << 0;
        QTest::addRow("one record") << 1;
        QTest::addRow("three blocks") << 2500;
    }
    void transferRoundTrip()
    {
        QFETCH(int, quante);
        TempProgramFolder folder;
        const quint32 seme = quint32(qEnvironmentVariableIntValue("VELMORA_SEED")) + quint32(quante);
        const QByteArray bytes = SchedeProva::casuali(qint64(quante) * TScheda::kSize, seme);
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Cassa.eur")), bytes));
        deposito();
        DepositoArchiviPostgres d(connessione());
        QCOMPARE(d.trasferisciDaFile(folder.file(QStringLiteral("Cassa.eur")), QStringLiteral("Cassa")), quante);
        auto a = d.archivio(QStringLiteral("Cassa"));
        a->apri();
        QCOMPARE(a->numeroSchede(), quante);
        QVERIFY2(a->leggiBlocco(1, quante) == bytes, qPrintable(QStringLiteral("VELMORA_SEED gives %1").arg(seme)));
        a->chiudi();
        // Run again, it does not add the records a second time.
        QVERIFY_THROWS_EXCEPTION(IoError, d.trasferisciDaFile(folder.file(QStringLiteral("Cassa.eur")), QStringLiteral("Cassa")));
        QCOMPARE(tutte(*a).size(), quante);
        QCOMPARE(d.trasferisciInFile(QStringLiteral("Cassa"), folder.file(QStringLiteral("Ritorno.eur"))), quante);
        QVERIFY2(SchedeProva::contenuto(folder.file(QStringLiteral("Ritorno.eur")), "manca") == bytes,
                 qPrintable(QStringLiteral("VELMORA_SEED gives %1").arg(seme)));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("Ritorno.eur.trasferimento"))));
        // Never over an existing file.
        QVERIFY_THROWS_EXCEPTION(IoError, d.trasferisciInFile(QStringLiteral("Cassa"), folder.file(QStringLiteral("Cassa.eur"))));
        QCOMPARE(SchedeProva::contenuto(folder.file(QStringLiteral("Cassa.eur"))), bytes);
    }

    // A file that ends in a record cut short is not moved, nor half of it.
    void transferOfACutFile()
    {
        TempProgramFolder folder;
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Cassa.eur")),
                                        SchedeProva::casuali(3 * TScheda::kSize + 100, 7)));
        deposito();
        DepositoArchiviPostgres d(connessione());
        QVERIFY_THROWS_EXCEPTION(IoError, d.trasferisciDaFile(folder.file(QStringLiteral("Cassa.eur")), QStringLiteral("Cassa")));
        QVERIFY(!d.esiste(QStringLiteral("Cassa")));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int esito = 0;
    for (const Deposito d : {Deposito::File, Deposito::Memoria}) {
        usa(d);
        qInfo("store: %s", d == Deposito::File ? "files" : "memory");
        esito |= esegui(argc, argv);
    }
    usa(Deposito::File);
    TestArchivioFile file;
    esito |= QTest::qExec(&file, argc, argv);

    // One private server for every case of the server store.
    QElapsedTimer tempo;
    tempo.start();
    PrivatePostgresServer server;
    if (const QString perche = server.start(); !perche.isEmpty()) {
        qCritical("FAIL: the PostgreSQL store is not tested: %s", qPrintable(perche));
        return 1;
    }
    qInfo("store: PostgreSQL on port %d, started in %lld ms", server.port(), tempo.elapsed());
    g_server = &server;
    usa(Deposito::Postgres, server.connectionString());
    esito |= esegui(argc, argv);
    TestArchivioPostgres postgres;
    esito |= QTest::qExec(&postgres, argc, argv);
    qInfo("store: PostgreSQL, server start and every case in %lld ms", tempo.elapsed());
    g_server = nullptr;
    return esito;
}
#include "tst_archivioschede.moc"
