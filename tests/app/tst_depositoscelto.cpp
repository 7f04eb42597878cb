// The program's choice of where its archives are: Velmora.cfg's [Archivio]
// Connessione, against a database server of the test's own.
#include "app/Application.h"
#include "app/Avvio.h"
#include "app/DepositoScelto.h"
#include "program/ProgramSettings.h"
#include "archive/DepositoArchiviFile.h"
#include "postgres/DepositoArchiviPostgres.h"
#include "archives_ui/ApriArchivio.h"
#include "text/IniProfile.h"
#include "support/PrivatePostgresServer.h"
#include "support/SchedeProva.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "backup/LetturaBackup.h"
#include "backup/ContenutoBackup.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include <QLabel>
#include <QApplication>
#include <QTest>

namespace {
PrivatePostgresServer *g_server = nullptr;

const char kAvvio[] = "--avvio-in";

// The child: the program's whole start in the folder given, every box
// answered and printed on one line.
int avvioFiglio(char **argv)
{
    ProgramFolder::setOverride(QString::fromLocal8Bit(argv[2]));
    ScriptedUi ui;
    ui.onBox([](const ScriptedUi::Box &box) {
        std::printf("BOX: %s\n", QString(box.text).replace(QLatin1Char('\n'), QLatin1Char('|')).toUtf8().constData());
        std::fflush(stdout);
    });
    int argc = 1;
    return runVelmora(argc, argv);
}

void scriviConnessione(const QString &valore)
{
    IniProfile::writeString(ProgramSettings::fileName(), QStringLiteral("Archivio"), QStringLiteral("Connessione"), valore);
}
}

class TestDepositoScelto : public QObject
{
    Q_OBJECT
private slots:
    void init() { DepositoScelto::dimentica(); }
    void cleanup() { DepositoScelto::dimentica(); }

    void withoutConnectionTheFiles()
    {
        TempProgramFolder folder;
        IniProfile::writeString(ProgramSettings::fileName(), QStringLiteral("Impostazioni"), QStringLiteral("SitoWeb"),
                                QStringLiteral("https://ditta.example.it"));
        const DepositoScelto::Scelta scelta = DepositoScelto::leggi();
        QCOMPARE(scelta.connessione, QByteArray());
        QCOMPARE(scelta.avviso, QString());
        QVERIFY(dynamic_cast<DepositoArchiviFile *>(&DepositoScelto::deposito()));
        QCOMPARE(DepositoScelto::indicazione(), QString());
        TfrmAvvio avvio;
        QVERIFY(avvio.lblDeposito->isHidden());
    }

    // The server's archives, named in the start window and the archive list.
    void connectionTheServer()
    {
        TempProgramFolder folder;
        scriviConnessione(QStringLiteral("  host=127.0.0.1 port=%1 dbname=ditta user=velmora  ").arg(g_server->port()));
        QCOMPARE(g_server->execute(QStringLiteral("CREATE DATABASE ditta")), QString());
        auto *server = dynamic_cast<DepositoArchiviPostgres *>(&DepositoScelto::deposito());
        QVERIFY(server);
        QCOMPARE(DepositoScelto::indicazione(), QStringLiteral("Archivi sul server 127.0.0.1/ditta"));
        server->crea(QStringLiteral("Mensa"));
        QCOMPARE(DepositoScelto::deposito().nomi(), QStringList{QStringLiteral("Mensa")});
        QCOMPARE(g_server->query(QStringLiteral("SELECT nome FROM velmora_archivi"), QStringLiteral("ditta")),
                 QStringLiteral("Mensa"));
        // Connected, the names are the connection's own.
        QCOMPARE(server->hostDatabase(), QStringLiteral("127.0.0.1/ditta"));
        TfrmAvvio avvio;
        QCOMPARE(avvio.lblDeposito->text(), QStringLiteral("Archivi sul server 127.0.0.1/ditta"));
        QVERIFY(!avvio.lblDeposito->isHidden());
        TfrmApriArchivio elenco;
        QCOMPARE(elenco.lblDeposito->text(), QStringLiteral("Archivi sul server 127.0.0.1/ditta"));
        // VELMORA_SHOTS=folder keeps a picture of both windows as shown.
        if (const QString shots = qEnvironmentVariable("VELMORA_SHOTS"); !shots.isEmpty()) {
            for (QWidget *w : std::initializer_list<QWidget *>{&avvio, &elenco}) {
                w->showMaximized();
                QVERIFY(QTest::qWaitForWindowExposed(w));
                QTest::qWait(300);
                QVERIFY(w->grab().save(shots + QLatin1Char('/') + QLatin1String(w->metaObject()->className())
                                       + QStringLiteral(".png")));
            }
        }
    }

    // A restore into the server cut off right after its commit (its process
    // ended there, before the program folder got the backup's defaults
    // file): the next start of the program, on the server store, finishes
    // it before any window and says so.
    void cutOffRestoreSettledAtTheStart()
    {
        TempProgramFolder folder;
        QTemporaryDir fuori;
        scriviConnessione(QStringLiteral("host=127.0.0.1 port=%1 dbname=avvio user=velmora").arg(g_server->port()));
        QCOMPARE(g_server->execute(QStringLiteral("CREATE DATABASE avvio")), QString());
        const QByteArray connessione = g_server->connectionString(QStringLiteral("avvio"));
        const QString ini = folder.file(QStringLiteral("Mensa.ini"));
        QVERIFY(SchedeProva::scriviArchivio(folder.file(QStringLiteral("Mensa.eur")), SchedeProva::complete(3)));
        QVERIFY(SchedeProva::scriviFile(ini, "[Dati Buono]\r\nValore=8,00\r\n"));
        QString zip;
        {
            DepositoArchiviPostgres server(connessione);
            QCOMPARE(server.trasferisciDaFile(folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa")), 3);
            zip = fuori.filePath(QStringLiteral("a.zip"));
            QString errore;
            QVERIFY2(FileSystem::copyAtomically(server.salvaBackup(QStringLiteral("Mensa"), 20), zip, &errore),
                     qPrintable(errore));
        }
        QVERIFY(SchedeProva::scriviFile(ini, "[Dati Buono]\r\nValore=1,00\r\n"));
        QProcess ripristino;
        ripristino.start(QCoreApplication::applicationDirPath() + QStringLiteral("/helper_postgres"),
                         {QStringLiteral("ripristina"), QString::fromUtf8(connessione), QStringLiteral("Mensa"), zip,
                          folder.path()});
        QVERIFY2(ripristino.waitForFinished(120000), "the restoring process did not end");
        QVERIFY2(ripristino.exitCode() == 137, qPrintable(QString::fromLocal8Bit(ripristino.readAllStandardError())));
        QCOMPARE(SchedeProva::contenuto(ini), QByteArray("[Dati Buono]\r\nValore=1,00\r\n"));

        QProcess avvio;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        avvio.setProcessEnvironment(env);
        avvio.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kAvvio), folder.path()});
        QVERIFY2(avvio.waitForStarted(60000), qPrintable(avvio.errorString()));
        QByteArray detto;
        const QByteArray atteso = "BOX: Il ripristino dell'archivio Mensa, interrotto alla chiusura precedente del programma, "
                                  "\xC3\xA8 stato completato.";
        QDeadlineTimer limite(120000);
        while (!detto.contains(atteso) && avvio.state() == QProcess::Running && !limite.hasExpired()) {
            avvio.waitForReadyRead(100);
            detto += avvio.readAllStandardOutput();
        }
        avvio.kill();
        avvio.waitForFinished(30000);
        detto += avvio.readAllStandardOutput();
        QVERIFY2(detto.contains(atteso), detto.constData());
        QCOMPARE(IniProfile::readString(ini, QStringLiteral("Dati Buono"), QStringLiteral("Valore")), QStringLiteral("8,00"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter(QStringLiteral("ripristino")),
                 QStringList());
    }

    // A password in the cfg is never used nor handed on; a string libpq
    // cannot read leaves no store to guess.
    void passwordsAndBadStrings_data()
    {
        QTest::addColumn<QString>("valore");
        QTest::addColumn<bool>("usabile");
        QTest::addColumn<QString>("avviso");
        const QString password = QStringLiteral(
            "Velmora.cfg contiene una password per il server degli archivi: non viene usata. La password va scritta "
            "nel file delle password di PostgreSQL dell'utente (.pgpass, o il file indicato da PGPASSFILE), mai nel "
            "file di configurazione.");
        QTest::addRow("password=") << QStringLiteral("host=127.0.0.1 port=%1 dbname=postgres user=velmora password=segreta")
                                   << true << password;
        QTest::addRow("quoted password") << QStringLiteral("host=127.0.0.1 password='se greta' port=%1 dbname=postgres user=velmora")
                                         << true << password;
        QTest::addRow("password in an address") << QStringLiteral("postgresql://velmora:segreta@127.0.0.1:%1/postgres")
                                                << true << password;
        QTest::addRow("not a connection string") << QStringLiteral("host=127.0.0.1 porta=%1") << false
                                                 << QStringLiteral("La stringa di connessione al server degli archivi "
                                                                   "(Velmora.cfg, sezione [Archivio], voce Connessione) "
                                                                   "non \u00E8 valida: invalid connection option \"porta\"");
    }
    void passwordsAndBadStrings()
    {
        QFETCH(QString, valore);
        QFETCH(bool, usabile);
        QFETCH(QString, avviso);
        TempProgramFolder folder;
        scriviConnessione(valore.arg(g_server->port()));
        const DepositoScelto::Scelta scelta = DepositoScelto::leggi();
        QCOMPARE(scelta.avviso, avviso);
        QVERIFY(!scelta.connessione.contains("segreta"));
        QVERIFY(!scelta.connessione.contains("greta"));
        QCOMPARE(!scelta.connessione.isEmpty(), usabile);
        if (!usabile)
            return;
        // The rest of the string is used as it was: the server is reached.
        DepositoArchiviPostgres d(scelta.connessione);
        bool ok = false;
        d.nomi(&ok);
        QVERIFY(ok);
        QCOMPARE(d.hostDatabase(), QStringLiteral("127.0.0.1/postgres"));
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], kAvvio) == 0)
        return avvioFiglio(argv);
    QApplication app(argc, argv);
    PrivatePostgresServer server;
    if (const QString perche = server.start(); !perche.isEmpty()) {
        qCritical("FAIL: the server store is not tested: %s", qPrintable(perche));
        return 1;
    }
    g_server = &server;
    TestDepositoScelto t;
    const int esito = QTest::qExec(&t, argc, argv);
    g_server = nullptr;
    return esito;
}
#include "tst_depositoscelto.moc"
