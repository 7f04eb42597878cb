// The archives on a database server of the test's own: backups written from
// the server's rows in the file store's zip and restored into the server,
// the server's failures at any point of a write, and ten workstations at
// once.
#include "archive/ArchivioFile.h"
#include "postgres/ConnessionePostgres.h"
#include "archive/DepositoArchiviFile.h"
#include "postgres/DepositoArchiviPostgres.h"
#include "archive/LogoStore.h"
#include "backup/Conservazione.h"
#include "backup/ContenutoBackup.h"
#include "backup/LetturaBackup.h"
#include "backup/NomiBackup.h"
#include "backup/Ripristino.h"
#include "platform/FileSystem.h"
#include "support/FileSizeLimit.h"
#include "support/PrivatePostgresServer.h"
#include "support/SchedeProva.h"
#include "support/TempProgramFolder.h"
#include "verifica/ChiaveVerifica.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QRandomGenerator>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <numeric>
#include <vector>
#include <signal.h>
#include <thread>

namespace {
PrivatePostgresServer *g_server = nullptr;

// A database of the case's own on the shared server.
QByteArray nuovoDatabase()
{
    static int casi = 0;
    const QString nome = QStringLiteral("caso_%1").arg(++casi);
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

// The entries of a backup zip, extracted under the archive name "Z".
QHash<QString, QByteArray> vociDi(const QString &zip)
{
    QHash<QString, QByteArray> voci;
    ContenutoBackup contenuto;
    QString errore;
    QTemporaryDir dir;
    if (!LetturaBackup::esamina(zip, &contenuto, &errore) || !LetturaBackup::estrai(zip, contenuto, dir.path(), QStringLiteral("Z"), &errore)) {
        qWarning("%s: %s", qPrintable(zip), qPrintable(errore));
        return voci;
    }
    for (const ContenutoBackup::Voce &v : contenuto.voci) {
        const QString relativo = LetturaBackup::destinazione(contenuto, v.nome, QStringLiteral("Z"));
        voci.insert(relativo, SchedeProva::contenuto(dir.path() + QLatin1Char('/') + relativo, "manca"));
    }
    voci.insert(QStringLiteral("schede"), QByteArray::number(contenuto.schede));
    return voci;
}

QByteArray tuttiIBytes(ArchivioSchede &a)
{
    AperturaArchivio aperto(a);
    const QByteArray bytes = a.leggiBlocco(1, a.numeroSchede());
    aperto.chiudi();
    return bytes;
}

// A picture of its seed's pixels.
QImage immagine(int larghezza, int altezza, quint32 seme)
{
    QImage image(larghezza, altezza, QImage::Format_RGB32);
    QRandomGenerator caso(seme);
    for (int y = 0; y < altezza; ++y)
        for (int x = 0; x < larghezza; ++x)
            image.setPixel(x, y, caso.generate() | 0xFF000000u);
    return image;
}

// Waits until the condition holds, at most two minutes.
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

const QString kInterrotto = QStringLiteral("Il collegamento con il server degli archivi 127.0.0.1:%1/%2 si \u00E8 "
                                           "interrotto: l'operazione non \u00E8 stata completata. Riprovare.");

// What the cases cut off midway start from: a database of their own, the
// archive Mensa on it, open, with records numbered 1 to schede.
struct Interrompibile
{
    explicit Interrompibile(int schede)
    {
        deposito.crea(QStringLiteral("Mensa"));
        archivio = deposito.archivio(QStringLiteral("Mensa"));
        archivio->apri();
        for (int n = 1; n <= schede; ++n)
            archivio->accodaScheda(SchedeProva::numerata(n));
    }

    QString sql(const QString &query) const { return sulServer(connessione, query); }
    // What the workstation is told when its connection is lost midway.
    QString messaggio() const { return kInterrotto.arg(g_server->port()).arg(database(connessione)); }

    // Restarts the server, or ends the one session of the database that
    // matches the condition on pg_stat_activity. Empty when done, else why not.
    QString interrompi(bool riavvio, const QString &dove) const
    {
        if (riavvio)
            return g_server->restart();
        const QString finite = sql(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE "
                                                  "datname = current_database() AND ") + dove);
        return finite == QLatin1String("1") ? QString() : QStringLiteral("%1 sessions ended where %2").arg(finite, dove);
    }

    // Runs the action on a thread while another workstation holds what
    // blocca takes in an open transaction, and once the action's session
    // waits as attesa says, cuts it off (interrompi). Empty when it waited
    // and was cut off, else why not.
    QString interrompiInAttesa(const char *blocca, const QString &attesa, bool riavvio, const std::function<void()> &azione)
    {
        ConnessionePostgres blocco(connessione);
        blocco.assicura();
        TransazionePostgres t(blocco);
        blocco.esegui(blocca);
        std::thread th(azione);
        const bool inAttesa = attendi([&] {
            return sql(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND ")
                       + attesa) == QLatin1String("1");
        });
        QString esito = QStringLiteral("never waited where %1").arg(attesa);
        if (inAttesa)
            esito = interrompi(riavvio, attesa);
        else
            blocco.esegui("ROLLBACK");
        th.join();
        return esito;
    }

    TempProgramFolder folder;
    const QByteArray connessione = nuovoDatabase();
    DepositoArchiviPostgres deposito{connessione};
    std::unique_ptr<ArchivioSchede> archivio;
};
}

class TestServerArchivi : public QObject
{
    Q_OBJECT
private slots:
    // The same records and logos in both stores give the same archive bytes
    // and logos in their backups; a restore into the server puts them back,
    // in one transaction, also from the file store's backup.
    void backupLikeTheFiles()
    {
        TempProgramFolder folder;
        const quint32 seme = quint32(qEnvironmentVariableIntValue("VELMORA_SEED"));
        const QString perSeme = QStringLiteral("VELMORA_SEED gives %1").arg(seme);
        // Every byte value in every slot, three COPY blocks of them.
        const QByteArray bytes = SchedeProva::casuali(2500 * qint64(TScheda::kSize), seme);
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Mensa.eur")), bytes));
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres server(connessione);
        QCOMPARE(server.trasferisciDaFile(folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa")), 2500);
        DepositoArchiviFile file;
        auto suFile = file.archivio(QStringLiteral("Mensa"));
        auto suServer = server.archivio(QStringLiteral("Mensa"));
        const QImage logo = immagine(120, 80, seme);
        for (ArchivioSchede *a : {suFile.get(), suServer.get()}) {
            QVERIFY(a->salvaLogo(2, logo));
            QVERIFY(a->salvaLogo(2500, logo));
        }
        // A logo of a record the archive does not hold goes with neither.
        QVERIFY(suServer->salvaLogo(2501, logo));

        const QString zipFile = file.salvaBackup(QStringLiteral("Mensa"), 5);
        const QHash<QString, QByteArray> daFile = vociDi(zipFile);
        const QString zipServer = server.salvaBackup(QStringLiteral("Mensa"), 5);
        QVERIFY(zipServer != zipFile);
        QVERIFY(zipServer.startsWith(NomiBackup::cartellaArchivio(QStringLiteral("Mensa"))));
        const QHash<QString, QByteArray> daServer = vociDi(zipServer);
        QVERIFY2(daServer.value(QStringLiteral("Z.eur")) == bytes, qPrintable(perSeme));
        QCOMPARE(daServer.value(QStringLiteral("schede")), QByteArray("2500"));
        QCOMPARE(daServer.keys().size(), 4);
        QVERIFY(daServer.value(QStringLiteral("Logo_Ditta/Z_Foto_2.jpg")) == LogoStore::encoded(logo));
        QVERIFY2(daServer == daFile, qPrintable(perSeme));

        // Changed on the server, then put back from either backup.
        for (const QString &zip : {zipServer, zipFile}) {
            {
                AperturaArchivio aperto(*suServer);
                suServer->accodaScheda(SchedeProva::numerata(9000));
                suServer->riscriviScheda(1, SchedeProva::completa(7), nullptr);
                aperto.chiudi();
            }
            QVERIFY(suServer->salvaLogo(2, immagine(60, 60, seme + 1)));
            Ripristino::Resoconto resoconto;
            server.ripristinaBackup(zip, QStringLiteral("Mensa"), 50, Ripristino::Scelte(), &resoconto);
            QVERIFY2(tuttiIBytes(*suServer) == bytes, qPrintable(perSeme));
            QCOMPARE(sulServer(connessione, QStringLiteral("SELECT count(*) FROM velmora_loghi")), QStringLiteral("2"));
            QImage letto;
            QVERIFY(suServer->caricaLogo(2, &letto));
            QCOMPARE(sulServer(connessione, QStringLiteral("SELECT md5(jpeg) FROM velmora_loghi WHERE posizione = 2")),
                     QString::fromLatin1(QCryptographicHash::hash(LogoStore::encoded(logo), QCryptographicHash::Md5).toHex()));
        }
        // The state before each restore was backed up first.
        QCOMPARE(vociDi(server.salvaBackup(QStringLiteral("Mensa"), 50)).value(QStringLiteral("Z.eur")), bytes);
        // Restored as an archive the server did not have.
        server.ripristinaBackup(zipServer, QStringLiteral("Cassa"), 50, Ripristino::Scelte(), nullptr);
        QVERIFY(tuttiIBytes(*server.archivio(QStringLiteral("Cassa"))) == bytes);
        QVERIFY_THROWS_EXCEPTION(IoError, server.salvaBackup(QStringLiteral("Nessuno"), 5));
    }

    // The defaults in a server backup are the server's (its table of
    // defaults and settings), not what a defaults file of the program
    // folder holds (another archive's of that name, an old one): the entry
    // is the one the file store's backup holds for the archive with those
    // defaults in this folder, and a restore puts them back on the server.
    void defaultsInTheBackupAreTheServers_data()
    {
        QTest::addColumn<QByteArray>("nellaCartella");
        QTest::newRow("old file in the folder")
            << QByteArray("[Dati Buono]\r\nInizio=01/01/2020\r\nScadenza=31/12/2020\r\nValore=1,00\r\nLuogo=Vecchio\r\n"
                          "Condizioni=Scadute\r\n[Colonne File]\r\nLuogo=0\r\nNote=1\r\n"
                          "[Codice Verifica]\r\nArchivio=ABCDEFGH\r\nNome=Mensa\r\n");
        QTest::newRow("no file in the folder") << QByteArray();
    }
    void defaultsInTheBackupAreTheServers()
    {
        QFETCH(QByteArray, nellaCartella);
        TempProgramFolder folder;
        const QString ini = folder.file(QStringLiteral("Mensa.ini"));
        QVERIFY(SchedeProva::scriviArchivio(folder.file(QStringLiteral("Mensa.eur")), SchedeProva::complete(3)));
        if (!nellaCartella.isEmpty())
            QVERIFY(SchedeProva::scriviFile(ini, nellaCartella));
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres server(connessione);
        QCOMPARE(server.trasferisciDaFile(folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa")), 3);
        const DatiBuono sulServer{QStringLiteral("01/03/2026"), QStringLiteral("31/03/2027"), QStringLiteral("8,00"),
                                  QStringLiteral("Mensa centrale"), QStringLiteral("Non cumulabile")};
        const QList<QPair<QString, QString>> colonne{{QStringLiteral("Luogo"), QStringLiteral("1")},
                                                     {QStringLiteral("Valore"), QStringLiteral("0")}};
        auto suServer = server.archivio(QStringLiteral("Mensa"));
        // Changed during a session: the closing backs the archive up.
        QString messaggio;
        QVERIFY2(server.backupApertura(*suServer, &messaggio), qPrintable(messaggio));
        const int primaDellaSessione = int(Conservazione::elenco(QStringLiteral("Mensa")).size());
        suServer->scriviDatiBuono(sulServer);
        QVERIFY2(server.backupChiusura(*suServer, &messaggio), qPrintable(messaggio));
        QCOMPARE(int(Conservazione::elenco(QStringLiteral("Mensa")).size()), primaDellaSessione + 1);
        QVERIFY2(server.backupApertura(*suServer, &messaggio), qPrintable(messaggio));
        suServer->scriviImpostazioni(QStringLiteral("Colonne File"), colonne);
        QVERIFY2(server.backupChiusura(*suServer, &messaggio), qPrintable(messaggio));
        QCOMPARE(int(Conservazione::elenco(QStringLiteral("Mensa")).size()), primaDellaSessione + 2);
        const QString zip = server.salvaBackup(QStringLiteral("Mensa"), 20);
        const QHash<QString, QByteArray> daServer = vociDi(zip);
        const QByteArray nelBackup = daServer.value(QStringLiteral("Z.ini"));
        // What the folder's file still holds is not the server's.
        QCOMPARE(SchedeProva::contenuto(ini, ""), nellaCartella);

        // The same archive kept by the file store in this folder.
        DepositoArchiviFile file;
        auto suFile = file.archivio(QStringLiteral("Mensa"));
        suFile->scriviDatiBuono(sulServer);
        suFile->scriviImpostazioni(QStringLiteral("Colonne File"), colonne);
        const QHash<QString, QByteArray> daFile = vociDi(file.salvaBackup(QStringLiteral("Mensa"), 20));
        QVERIFY(daFile.contains(QStringLiteral("Z.ini")));
        QCOMPARE(QString::fromLatin1(nelBackup), QString::fromLatin1(daFile.value(QStringLiteral("Z.ini"))));
        QCOMPARE(daServer.keys().size(), daFile.keys().size());
        QVERIFY(SchedeProva::scriviFile(ini, nellaCartella.isEmpty() ? QByteArray("[Dati Buono]\r\nValore=2,00\r\n") : nellaCartella));

        // Changed on the server since, then put back; and restored as an
        // archive the server did not have.
        suServer->scriviDatiBuono(DatiBuono{QString(), QString(), QStringLiteral("3,00"), QStringLiteral("Bar"), QString()});
        suServer->scriviImpostazioni(QStringLiteral("Colonne File"), {{QStringLiteral("Luogo"), QStringLiteral("0")}});
        for (const QString &nome : {QStringLiteral("Mensa"), QStringLiteral("Cassa")}) {
            server.ripristinaBackup(zip, nome, 20, Ripristino::Scelte(), nullptr);
            auto a = server.archivio(nome);
            QVERIFY(a->datiBuono() == sulServer);
            QCOMPARE(a->impostazione(QStringLiteral("Colonne File"), QStringLiteral("Luogo")), QStringLiteral("1"));
            QCOMPARE(a->impostazione(QStringLiteral("Colonne File"), QStringLiteral("Valore")), QStringLiteral("0"));
        }
    }

    // "Trasferisci sul server" while another workstation's process saves
    // cards in the same file (helper_salva: new cards appended, existing
    // ones overwritten) or cashes its vouchers (helper_incassa): the move is
    // one state of the file and its log, so every save or cashing reported
    // done before the move ended is on the server; the other workstation
    // waits for the copy and then goes on in the file.
    void moveToTheServerWhileAnotherWorkstationWrites_data()
    {
        QTest::addColumn<QString>("helper");
        QTest::newRow("saving cards") << QStringLiteral("helper_salva");
        QTest::newRow("cashing vouchers") << QStringLiteral("helper_incassa");
    }
    void moveToTheServerWhileAnotherWorkstationWrites()
    {
        QFETCH(QString, helper);
        const bool incassa = helper == QLatin1String("helper_incassa");
        TempProgramFolder folder;
        const int quante = 20000;
        const QString file = folder.file(QStringLiteral("Mensa.eur"));
        QList<TScheda> schede;
        for (int n = 1; n <= quante; ++n)
            schede << SchedeProva::numerata(n, {{TScheda::Valore, QStringLiteral("7,50")}});
        QVERIFY(SchedeProva::scriviArchivio(file, schede));
        QProcess altra;
        altra.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + helper,
                    QStringList{folder.path(), QString::number(qEnvironmentVariableIntValue("VELMORA_SEED"))}
                        + (incassa ? QStringList{QStringLiteral("ripeti")} : QStringList()));
        QVERIFY2(altra.waitForStarted(60000), qPrintable(altra.errorString()));
        QVERIFY2(altra.waitForReadyRead(60000) && altra.readLine() == "pronto\n",
                 qPrintable(QString::fromLocal8Bit(altra.readAllStandardError())));
        QByteArray prima;
        QVERIFY(attendi([&] {
            altra.waitForReadyRead(50);
            prima += altra.readAllStandardOutput();
            return prima.count('\n') >= 4 || altra.state() != QProcess::Running;
        }));
        QVERIFY2(altra.state() == QProcess::Running, qPrintable(QString::fromLocal8Bit(altra.readAllStandardError())));
        // A third of the way, the move gives the other workstation three
        // seconds: time for many writes where nothing holds them back.
        QByteArray durante;
        bool atteso = false;
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres server(connessione);
        const int trasferite = server.trasferisciDaFile(file, QStringLiteral("Mensa"), [&](int fatte, int totale) {
            if (!atteso && fatte >= totale / 3) {
                atteso = true;
                QDeadlineTimer limite(3000);
                while (!limite.hasExpired())
                    altra.waitForReadyRead(50);
            }
            durante += altra.readAllStandardOutput();
            return true;
        });
        durante += altra.readAllStandardOutput();
        QVERIFY(atteso);
        QByteArray dopo;
        if (incassa) {
            // It cashes all 20,000: once it went on after the move, it is ended.
            QVERIFY(attendi([&] {
                altra.waitForReadyRead(50);
                dopo += altra.readAllStandardOutput();
                return dopo.count('\n') >= 1 || altra.state() != QProcess::Running;
            }));
            altra.kill();
            altra.waitForFinished(30000);
        } else {
            QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("basta")), "1"));
            QVERIFY2(altra.waitForFinished(300000), "the saving did not end");
            QVERIFY2(altra.exitStatus() == QProcess::NormalExit && altra.exitCode() == 0,
                     qPrintable(QString::fromLocal8Bit(altra.readAllStandardError())));
            dopo = altra.readAllStandardOutput();
        }

        auto a = server.archivio(QStringLiteral("Mensa"));
        const QByteArray bytes = tuttiIBytes(*a);
        QCOMPARE(bytes.size(), qsizetype(trasferite) * TScheda::kSize);
        QSet<QString> luoghi;
        QSet<int> cassate;
        for (qsizetype da = 0; da < bytes.size(); da += TScheda::kSize) {
            const TScheda scheda = TScheda::decode(bytes.mid(da, TScheda::kSize));
            luoghi.insert(scheda[TScheda::Luogo].trimmed());
            if (scheda[TScheda::Incassato].trimmed() == incassatoSi())
                cassate.insert(int(da / TScheda::kSize) + 1);
        }
        QSet<int> nelRegistro;
        for (const VoceIncasso &v : a->registroIncassi())
            nelRegistro.insert(v.posizione);
        QStringList persi;
        int fatti = 0;
        for (const QByteArray &riga : (prima + durante).split('\n')) {
            const QList<QByteArray> c = riga.split(' ');
            if (c.size() != 2 || (incassa && c.at(1) != "I"))
                continue;
            ++fatti;
            const bool presente = incassa ? cassate.contains(c.at(0).toInt()) && nelRegistro.contains(c.at(0).toInt())
                                          : luoghi.contains(QStringLiteral("S") + QString::fromLatin1(c.at(0)));
            if (!presente)
                persi << QString::fromLatin1(riga);
        }
        const QString riassunto = QStringLiteral("%1 writes reported before the move ended (%2 lines during it), %3 "
                                                 "after; %4 records moved; not on the server: %5")
                                      .arg(fatti)
                                      .arg(durante.count('\n'))
                                      .arg(dopo.count('\n'))
                                      .arg(trasferite)
                                      .arg(persi.join(QStringLiteral(", ")));
        qInfo("%s", qPrintable(riassunto));
        QVERIFY2(persi.isEmpty(), qPrintable(riassunto));
        QVERIFY2(fatti >= 4 && trasferite >= quante, qPrintable(riassunto));
        if (incassa)
            QVERIFY2(cassate == nelRegistro, qPrintable(riassunto));
        // The other workstation went on once the move was over.
        QVERIFY2(dopo.count('\n') >= 1, qPrintable(riassunto));
    }

    // A restore into the server cut off right after its commit (its process
    // ended there): the server holds the backup, the program folder not yet
    // its defaults file (with the verification identifier). The next start
    // finishes it through the store and says so, once.
    void restoreCutOffAfterItsCommit()
    {
        TempProgramFolder folder;
        QTemporaryDir fuori;
        const QString ini = folder.file(QStringLiteral("Mensa.ini"));
        QVERIFY(SchedeProva::scriviArchivio(folder.file(QStringLiteral("Mensa.eur")), SchedeProva::complete(3)));
        QVERIFY(SchedeProva::scriviFile(ini, "[Dati Buono]\r\nValore=8,00\r\n[Codice Verifica]\r\nArchivio=ABCDEFGH\r\n"));
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres server(connessione);
        QCOMPARE(server.trasferisciDaFile(folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa")), 3);
        auto a = server.archivio(QStringLiteral("Mensa"));
        const QByteArray bytes = tuttiIBytes(*a);
        const QString zip = fuori.filePath(QStringLiteral("a.zip"));
        QString errore;
        QVERIFY2(FileSystem::copyAtomically(server.salvaBackup(QStringLiteral("Mensa"), 20), zip, &errore), qPrintable(errore));
        const QByteArray nelBackup = vociDi(zip).value(QStringLiteral("Z.ini"));
        QVERIFY(!nelBackup.isEmpty());
        {
            AperturaArchivio aperto(*a);
            a->accodaScheda(SchedeProva::numerata(4));
            aperto.chiudi();
        }
        QVERIFY(SchedeProva::scriviFile(ini, "[Codice Verifica]\r\nArchivio=ZZZZZZZZ\r\n"));

        QProcess p;
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/helper_postgres"),
                {QStringLiteral("ripristina"), QString::fromUtf8(connessione), QStringLiteral("Mensa"), zip, folder.path()});
        QVERIFY2(p.waitForFinished(120000), "the restoring process did not end");
        QVERIFY2(p.exitCode() == 137, qPrintable(QStringLiteral("ended with %1: ").arg(p.exitCode())
                                                 + QString::fromLocal8Bit(p.readAllStandardError())));
        QVERIFY(tuttiIBytes(*a) == bytes);
        QCOMPARE(SchedeProva::contenuto(ini), QByteArray("[Codice Verifica]\r\nArchivio=ZZZZZZZZ\r\n"));

        DepositoArchiviPostgres allaPartenza(connessione);
        const Ripristino::Interrotti esito = allaPartenza.completaRipristiniInterrotti();
        QCOMPARE(esito.completati, QStringList{QStringLiteral("Mensa")});
        QCOMPARE(esito.danneggiati, QStringList());
        QCOMPARE(QString::fromLatin1(SchedeProva::contenuto(ini)), QString::fromLatin1(nelBackup));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter(QStringLiteral("ripristino")),
                 QStringList());
        QCOMPARE(allaPartenza.completaRipristiniInterrotti().completati, QStringList());
        QVERIFY(tuttiIBytes(*a) == bytes);
    }

    // "Trasferisci nella cartella" over an archive of the folder whose
    // cashing log cannot be replaced (immutable, chattr +i: not even root
    // renames over it): the move fails after the logos and the defaults
    // were ready, and the folder is left as it was, not half the server's.
    void moveIntoTheFolderRefusedMidway()
    {
        TempProgramFolder folder;
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres server(connessione);
        server.crea(QStringLiteral("Grande"));
        {
            auto a = server.archivio(QStringLiteral("Grande"));
            AperturaArchivio aperto(*a);
            for (int n = 1; n <= 5; ++n)
                a->accodaScheda(SchedeProva::numerata(n));
            QVERIFY(a->salvaLogo(2, immagine(30, 30, 1)));
            a->scriviDatiBuono(DatiBuono{QString(), QString(), QStringLiteral("8,00"), QStringLiteral("Mensa"), QString()});
            QVERIFY(!a->incassi()->incassa(1, a->leggiScheda(1), QDateTime(QDate(2026, 3, 5), QTime(12, 0, 0))));
            aperto.chiudi();
        }
        // The folder's own archive of that name, with its companions.
        QVERIFY(SchedeProva::scriviArchivio(folder.file(QStringLiteral("Grande.eur")), SchedeProva::complete(2)));
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Grande.ini")), "[Dati Buono]\r\nValore=1,00\r\n"));
        QVERIFY(QDir().mkpath(LogoStore::folder()));
        QVERIFY(SchedeProva::scriviFile(LogoStore::fileFor(QStringLiteral("Grande"), QStringLiteral("1")), "vecchio"));
        const QString registro = folder.file(QStringLiteral("Grande_Incassi.csv"));
        QVERIFY(SchedeProva::scriviFile(registro, "vecchio registro\r\n"));
        auto contenuto = [&] {
            QStringList out;
            for (const QString &cartella : {folder.path(), LogoStore::folder() + QLatin1Char('/')})
                for (const QString &f : QDir(cartella).entryList(QDir::Files | QDir::Hidden))
                    if (f.startsWith(QStringLiteral("Grande")) && !f.endsWith(QStringLiteral(".lck")))
                        out << f + QLatin1Char(' ')
                                   + QString::fromLatin1(QCryptographicHash::hash(SchedeProva::contenuto(cartella + f),
                                                                                  QCryptographicHash::Md5).toHex());
            return out;
        };
        const QStringList prima = contenuto();
        QProcess chattr;
        chattr.start(QStringLiteral("chattr"), {QStringLiteral("+i"), registro});
        QVERIFY2(chattr.waitForFinished(30000) && chattr.exitStatus() == QProcess::NormalExit && chattr.exitCode() == 0,
                 qPrintable(QStringLiteral("chattr +i (needs root and a file system that keeps the attribute): ")
                            + chattr.errorString() + QString::fromLocal8Bit(chattr.readAll())));
        struct Libera
        {
            QString file;
            ~Libera() { QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), file}); }
        } libera{registro};
        QVERIFY_THROWS_EXCEPTION(IoError, server.trasferisciInFile(QStringLiteral("Grande"), folder.file(QStringLiteral("Grande.eur")), {}, true));
        QCOMPARE(contenuto(), prima);
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.trasferimento"), QStringLiteral("*.prima")}), QStringList());
        QCOMPARE(QDir(LogoStore::folder()).entryList({QStringLiteral("*.trasferimento"), QStringLiteral("*.prima")}), QStringList());
    }

    // A restore that fails inside its transaction (the server refuses the
    // logos after the records went in) leaves the server's archive as it was.
    void restoreRefused()
    {
        TempProgramFolder folder;
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres server(connessione);
        QVERIFY(SchedeProva::scriviArchivio(folder.file(QStringLiteral("Mensa.eur")), SchedeProva::complete(3)));
        QCOMPARE(server.trasferisciDaFile(folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa")), 3);
        auto a = server.archivio(QStringLiteral("Mensa"));
        QVERIFY(a->salvaLogo(1, immagine(40, 40, 3)));
        const QString zip = server.salvaBackup(QStringLiteral("Mensa"), 5);
        {
            // A voucher cashed since: the restore would mark it again.
            AperturaArchivio aperto(*a);
            a->accodaScheda(SchedeProva::numerata(4));
            QVERIFY(!a->incassi()->incassa(2, a->leggiScheda(2), QDateTime(QDate(2026, 3, 5), QTime(12, 0, 0))));
            aperto.chiudi();
        }
        const QByteArray prima = tuttiIBytes(*a);
        const QString registro = sulServer(connessione, QStringLiteral("SELECT string_agg(posizione || ' ' || numero, ',') FROM velmora_incassi"));
        QCOMPARE(registro, QStringLiteral("2 102"));
        QCOMPARE(sulServer(connessione, QStringLiteral("ALTER TABLE velmora_loghi ADD CONSTRAINT nessuno "
                                                       "CHECK (posizione < 0) NOT VALID")),
                 QString());
        QVERIFY_THROWS_EXCEPTION(IoError, server.ripristinaBackup(zip, QStringLiteral("Mensa"), 5, Ripristino::Scelte(), nullptr));
        QCOMPARE(tuttiIBytes(*a), prima);
        QCOMPARE(sulServer(connessione, QStringLiteral("SELECT count(*) FROM velmora_loghi")), QStringLiteral("1"));
        QCOMPARE(sulServer(connessione, QStringLiteral("SELECT schede FROM velmora_archivi")), QStringLiteral("4"));
        QCOMPARE(sulServer(connessione, QStringLiteral("SELECT string_agg(posizione || ' ' || numero, ',') FROM velmora_incassi")), registro);
    }

    // Vouchers cashed on the server after a backup was made: a restore marks
    // them cashed again (unless the user declines) and the cashing log keeps
    // every line either way, as on the files; one cashed while the user reads
    // the question is marked with the others, and one whose record the backup
    // does not hold is reported, never marked.
    void cashingsSinceTheBackupComeBack_data()
    {
        QTest::addColumn<int>("risposta"); // -1: no question set, 0: no, 1: yes
        QTest::addColumn<QList<int>>("incassati");
        QTest::addRow("left to itself") << -1 << QList<int>{1, 3};
        QTest::addRow("the user says yes") << 1 << QList<int>{1, 3, 4};
        QTest::addRow("the user says no") << 0 << QList<int>{1};
    }
    void cashingsSinceTheBackupComeBack()
    {
        QFETCH(int, risposta);
        QFETCH(QList<int>, incassati);
        TempProgramFolder folder;
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres server(connessione);
        server.crea(QStringLiteral("Mensa"));
        auto a = server.archivio(QStringLiteral("Mensa"));
        a->apri();
        for (int n = 1; n <= 4; ++n)
            a->accodaScheda(SchedeProva::numerata(n, {{TScheda::Valore, QStringLiteral("7,50")}}));
        auto incassi = a->incassi();
        auto incassa = [&](ArchivioSchede &in, IncassiArchivio &cassa, int posizione) {
            QVERIFY(!cassa.incassa(posizione, in.leggiScheda(posizione), QDateTime(QDate(2026, 3, 5), QTime(12, 0, posizione))));
        };
        incassa(*a, *incassi, 1);
        a->chiudi();
        const QString zip = server.salvaBackup(QStringLiteral("Mensa"), 20);
        a->apri();
        a->accodaScheda(SchedeProva::numerata(5, {{TScheda::Valore, QStringLiteral("7,50")}}));
        incassa(*a, *incassi, 3);
        incassa(*a, *incassi, 5);
        a->chiudi();
        const QString registro = QStringLiteral("SELECT string_agg(posizione::text || ' ' || numero || ' ' || data || ' ' || ora, ',' ORDER BY riga) "
                                                "FROM velmora_incassi");
        const QString righe = sulServer(connessione, registro);
        QCOMPARE(righe.count(QLatin1Char(',')), 2);

        Ripristino::Scelte scelte;
        QList<int> chiesti;
        if (risposta >= 0)
            scelte.riapplica = [&](const QList<Ripristino::Incasso> &lista) {
                for (const Ripristino::Incasso &i : lista)
                    chiesti << i.posizione;
                // Another workstation cashes meanwhile: nothing of the
                // restore holds the archive while the user reads.
                DepositoArchiviPostgres altra(connessione);
                auto b = altra.archivio(QStringLiteral("Mensa"));
                AperturaArchivio aperto(*b);
                auto cassa = b->incassi();
                incassa(*b, *cassa, 4);
                aperto.chiudi();
                return risposta == 1;
            };
        Ripristino::Resoconto resoconto;
        server.ripristinaBackup(zip, QStringLiteral("Mensa"), 20, scelte, &resoconto);
        QCOMPARE(chiesti, risposta >= 0 ? QList<int>({3}) : QList<int>());

        QList<int> segnati;
        {
            AperturaArchivio aperto(*a);
            for (int p = 1; p <= a->numeroSchede(); ++p)
                if (a->leggiScheda(p)[TScheda::Incassato] == incassatoSi())
                    segnati << p;
            QCOMPARE(a->numeroSchede(), 4);
            aperto.chiudi();
        }
        QCOMPARE(segnati, incassati);
        // The log lost no line, and kept each as it was.
        QVERIFY2(sulServer(connessione, registro).startsWith(righe), qPrintable(sulServer(connessione, registro)));
        QCOMPARE(sulServer(connessione, QStringLiteral("SELECT count(*) FROM velmora_incassi")), risposta >= 0 ? QStringLiteral("4") : QStringLiteral("3"));
        QList<int> riapplicati;
        for (const Ripristino::Incasso &i : resoconto.riapplicati)
            riapplicati << i.posizione;
        QCOMPARE(riapplicati, risposta == 0 ? QList<int>() : risposta == 1 ? QList<int>({3, 4}) : QList<int>({3}));
        QCOMPARE(resoconto.nonRiapplicabili.size(), 1);
        QCOMPARE(resoconto.nonRiapplicabili.first().numero, QStringLiteral("5"));
        const QString detto = Ripristino::messaggio(resoconto);
        QVERIFY2(detto.contains(QStringLiteral("n. 5, \u20AC 7,50, incassato il 05/03/2026 12:00:05")), qPrintable(detto));
        if (risposta != 0)
            QVERIFY2(detto.contains(QStringLiteral("n. 3, \u20AC 7,50, incassato il 05/03/2026 12:00:03")), qPrintable(detto));
    }

    // An automatic backup the disk refuses midway (a file-size limit below
    // the archive's size) is told in the file store's words and leaves no
    // backup behind; the change it missed is backed up at the next opening.
    void automaticBackupRefused()
    {
        TempProgramFolder folder;
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres server(connessione);
        QVERIFY(SchedeProva::scriviArchivio(folder.file(QStringLiteral("Mensa.eur")), SchedeProva::complete(200)));
        QCOMPARE(server.trasferisciDaFile(folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa")), 200);
        QVERIFY(QFile::remove(folder.file(QStringLiteral("Mensa.eur"))));
        auto a = server.archivio(QStringLiteral("Mensa"));
        const QString detto = QStringLiteral("Impossibile eseguire il backup automatico dell'archivio Mensa.\r\n\r\n");
        QString messaggio;
        a->apri();
        {
            FileSizeLimit limite(64 * 1024);
            QVERIFY(limite.isActive());
            QVERIFY(!server.backupApertura(*a, &messaggio));
        }
        QVERIFY2(messaggio.startsWith(detto) && messaggio.size() > detto.size(), qPrintable(messaggio));
        QCOMPARE(Conservazione::elenco(QStringLiteral("Mensa")).size(), 0);
        QCOMPARE(QDir(NomiBackup::cartellaArchivio(QStringLiteral("Mensa"))).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList());
        a->riscriviScheda(1, SchedeProva::completa(999), nullptr);
        messaggio.clear();
        {
            FileSizeLimit limite(64 * 1024);
            QVERIFY(!server.backupChiusura(*a, &messaggio));
        }
        a->chiudi();
        QVERIFY2(messaggio.startsWith(detto), qPrintable(messaggio));
        QCOMPARE(Conservazione::elenco(QStringLiteral("Mensa")).size(), 0);

        a->apri();
        QVERIFY2(server.backupApertura(*a, &messaggio), qPrintable(messaggio));
        QVERIFY2(server.backupChiusura(*a, &messaggio), qPrintable(messaggio));
        a->chiudi();
        const QList<Conservazione::Backup> backups = Conservazione::elenco(QStringLiteral("Mensa"));
        QCOMPARE(backups.size(), 1);
        QCOMPARE(vociDi(backups.last().percorso).value(QStringLiteral("Z.eur")), tuttiIBytes(*a));
    }

    // The cashing log goes with a server backup as with a file one, byte for
    // byte for the same cashings; restored into the server, the lines only
    // the backup has join the server's log, once however often it is restored.
    void cashingLogInTheBackup()
    {
        TempProgramFolder folder;
        QVERIFY(SchedeProva::scriviArchivio(folder.file(QStringLiteral("Mensa.eur")), SchedeProva::complete(3)));
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres server(connessione);
        QCOMPARE(server.trasferisciDaFile(folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa")), 3);
        DepositoArchiviFile file;
        auto incassa = [](ArchivioSchede &a) {
            AperturaArchivio aperto(a);
            auto incassi = a.incassi();
            for (int p : {2, 3})
                QVERIFY(!incassi->incassa(p, a.leggiScheda(p), QDateTime(QDate(2026, 3, 5), QTime(12, 0, p))));
            aperto.chiudi();
        };
        incassa(*file.archivio(QStringLiteral("Mensa")));
        const QString zip = file.salvaBackup(QStringLiteral("Mensa"), 5);
        const QHash<QString, QByteArray> daFile = vociDi(zip);
        QVERIFY(daFile.contains(QStringLiteral("Z_Incassi.csv")));
        // The server's log, not a file of the program folder.
        TempProgramFolder altra;
        incassa(*server.archivio(QStringLiteral("Mensa")));
        QCOMPARE(vociDi(server.salvaBackup(QStringLiteral("Mensa"), 5)), daFile);

        const QString registro = QStringLiteral("SELECT string_agg(posizione || ' ' || numero || ' ' || data || ' ' || ora, ',' ORDER BY riga) "
                                                "FROM velmora_incassi WHERE archivio = 'Cassa'");
        for (int volta = 0; volta < 2; ++volta) {
            Ripristino::Resoconto resoconto;
            server.ripristinaBackup(zip, QStringLiteral("Cassa"), 5, Ripristino::Scelte(), &resoconto);
            QCOMPARE(sulServer(connessione, registro), QStringLiteral("2 102 05/03/2026 12:00:02,3 103 05/03/2026 12:00:03"));
            QVERIFY(resoconto.riapplicati.isEmpty());
            QVERIFY(resoconto.nonRiapplicabili.isEmpty());
        }
        auto cassa = server.archivio(QStringLiteral("Cassa"));
        AperturaArchivio aperto(*cassa);
        auto incassi = cassa->incassi();
        QVERIFY(incassi->pagato(3, QStringLiteral("103")));
        aperto.chiudi();
    }

    // The verification key a server backup carries comes with its restore as
    // with the files': installed where there is none, put in place of a
    // different one only when the user says so.
    void keyTravelsWithTheBackup_data()
    {
        QTest::addColumn<bool>("chiaveQui");
        QTest::addColumn<bool>("sostituisci");
        QTest::addRow("no key here") << false << false;
        QTest::addRow("another key, kept") << true << false;
        QTest::addRow("another key, replaced") << true << true;
    }
    void keyTravelsWithTheBackup()
    {
        QFETCH(bool, chiaveQui);
        QFETCH(bool, sostituisci);
        const QByteArray connessione = nuovoDatabase();
        QTemporaryDir usb;
        const QString zip = usb.filePath(QStringLiteral("Mensa.zip"));
        QByteArray chiaveA;
        QString errore;
        {
            TempProgramFolder a;
            DepositoArchiviPostgres server(connessione);
            server.crea(QStringLiteral("Mensa"));
            ChiaveVerifica::perStampa();
            chiaveA = SchedeProva::contenuto(ChiaveVerifica::fileChiave());
            QVERIFY(!chiaveA.isEmpty());
            QVERIFY(FileSystem::copyAtomically(server.salvaBackup(QStringLiteral("Mensa"), 20), zip, &errore));
        }
        TempProgramFolder b;
        DepositoArchiviPostgres server(connessione);
        QByteArray chiaveB;
        if (chiaveQui) {
            ChiaveVerifica::perStampa();
            chiaveB = SchedeProva::contenuto(ChiaveVerifica::fileChiave());
            QVERIFY(chiaveB != chiaveA);
        }
        QStringList domande;
        Ripristino::Scelte scelte;
        scelte.sostituisciChiave = [&](const QString &d) { return domande << d, sostituisci; };
        Ripristino::Resoconto resoconto;
        server.ripristinaBackup(zip, QStringLiteral("Mensa"), 20, scelte, &resoconto);
        QCOMPARE(domande.size(), chiaveQui ? 1 : 0);
        if (chiaveQui)
            QVERIFY2(domande.first().contains(QStringLiteral("diversa")), qPrintable(domande.first()));
        QCOMPARE(SchedeProva::contenuto(ChiaveVerifica::fileChiave()), chiaveQui && !sostituisci ? chiaveB : chiaveA);
        QCOMPARE(QFileInfo(ChiaveVerifica::fileChiave()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFileDevice::Permissions());
        QCOMPARE(resoconto.chiave, chiaveQui && !sostituisci ? ChiaveVerifica::avvisoNonSostituita() : QString());
    }

    // The workstation's own backups of a server archive, as of a file: at
    // opening unless the newest backup holds the state the archive is in, at
    // closing when the session changed it (a record, a logo, the defaults
    // file), under Backup/<name>/ with the file store's names, the newest
    // BackupConservati kept. A change made between sessions by another
    // workstation is backed up at the next opening.
    void automaticBackups()
    {
        TempProgramFolder folder;
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Velmora.cfg")),
                                        "[Impostazioni]\r\nBackupConservati=4\r\n"));
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres server(connessione);
        server.crea(QStringLiteral("Mensa"));
        auto a = server.archivio(QStringLiteral("Mensa"));
        const QString nome = QStringLiteral("Mensa");
        struct Passo
        {
            const char *cosa;
            std::function<void()> prima;  // between sessions, at another workstation
            std::function<void()> durante; // in the session
            int backup;                    // backups after the session
        };
        DepositoArchiviPostgres altra(connessione);
        auto b = altra.archivio(nome);
        const std::vector<Passo> passi = {
            {"first opening", {}, {}, 1},
            {"nothing changed", {}, {}, 1},
            {"a record appended", {}, [&] { a->accodaScheda(SchedeProva::numerata(1)); }, 2},
            {"nothing changed again", {}, {}, 2},
            {"a record overwritten", {}, [&] { a->riscriviScheda(1, SchedeProva::completa(1), nullptr); }, 3},
            {"a logo saved", {}, [&] { QVERIFY(a->salvaLogo(1, immagine(30, 20, 5))); }, 4},
            {"the defaults file written",
             {},
             [&] { QVERIFY(SchedeProva::scriviFile(folder.file(nome + QStringLiteral(".ini")), "[Buono]\r\nValore=7,50\r\n")); },
             4},
            {"appended at another workstation",
             [&] {
                 AperturaArchivio aperto(*b);
                 b->accodaScheda(SchedeProva::numerata(2));
                 aperto.chiudi();
             },
             {},
             4},
        };
        QStringList visti;
        for (const Passo &p : passi) {
            if (p.prima)
                p.prima();
            const QStringList prima = [&] {
                QStringList l;
                for (const Conservazione::Backup &k : Conservazione::elenco(nome))
                    l << k.percorso;
                return l;
            }();
            QString messaggio;
            a->apri();
            QVERIFY2(server.backupApertura(*a, &messaggio), qPrintable(messaggio));
            if (p.durante)
                p.durante();
            QVERIFY2(server.backupChiusura(*a, &messaggio), qPrintable(messaggio));
            a->chiudi();
            const QList<Conservazione::Backup> dopo = Conservazione::elenco(nome);
            QVERIFY2(dopo.size() == p.backup, p.cosa);
            for (const Conservazione::Backup &k : dopo) {
                QVERIFY(k.percorso.startsWith(NomiBackup::cartellaArchivio(nome) + QLatin1Char('/')));
                if (!visti.contains(k.percorso))
                    visti << k.percorso;
            }
            // The newest holds the archive as the session left it.
            const QHash<QString, QByteArray> voci = vociDi(dopo.last().percorso);
            QVERIFY2(voci.value(QStringLiteral("Z.eur")) == tuttiIBytes(*a), p.cosa);
            const bool nuovo = dopo.last().percorso != (prima.isEmpty() ? QString() : prima.last());
            QVERIFY2(nuovo == (QByteArrayLiteral("nothing changed") != p.cosa && QByteArrayLiteral("nothing changed again") != p.cosa), p.cosa);
        }
        // Eight sessions, six of them with something to keep: the oldest went.
        QCOMPARE(visti.size(), 6);
        QVERIFY(!QFileInfo::exists(visti.first()));
        QVERIFY(vociDi(Conservazione::elenco(nome).last().percorso).contains(QStringLiteral("Z.ini")));
        // An archive of another store is not this store's to back up.
        TempProgramFolder altraCartella;
        QVERIFY(SchedeProva::scriviArchivio(altraCartella.file(nome + QStringLiteral(".eur")), SchedeProva::complete(2)));
        DepositoArchiviFile file;
        auto suFile = file.archivio(nome);
        QString messaggio;
        QVERIFY(server.backupApertura(*suFile, &messaggio));
        QVERIFY(Conservazione::elenco(nome).isEmpty());
    }

    // The password is libpq's, from the user's password file: a wrong one,
    // or none for this server, each said in Italian; the right one connects.
    void passwordFromThePasswordFile_data()
    {
        QTest::addColumn<QByteArray>("riga");
        QTest::addColumn<QString>("messaggio");
        QTest::addRow("right") << QByteArray("127.0.0.1:%1:*:cassiere:giusta") << QString();
        QTest::addRow("wrong") << QByteArray("127.0.0.1:%1:*:cassiere:sbagliata")
                               << QStringLiteral("Il server degli archivi 127.0.0.1:%1/cassa non ha accettato "
                                                 "l'utente o la password.");
        QTest::addRow("none for this server")
            << QByteArray("127.0.0.2:%1:*:cassiere:giusta")
            << QStringLiteral("Il server degli archivi 127.0.0.1:%1/cassa chiede una password, che non si trova "
                              "nel file delle password (.pgpass) di questo utente.");
    }
    void passwordFromThePasswordFile()
    {
        QFETCH(QByteArray, riga);
        QFETCH(QString, messaggio);
        // The user cassiere must give its password; the test's own user stays trusted.
        static bool fatto = false;
        if (!fatto) {
            QCOMPARE(g_server->execute(QStringLiteral("CREATE ROLE cassiere LOGIN PASSWORD 'giusta'")), QString());
            QCOMPARE(g_server->execute(QStringLiteral("CREATE DATABASE cassa OWNER cassiere")), QString());
            QByteArray hba = SchedeProva::contenuto(g_server->hbaFile(), "manca");
            QVERIFY(hba != "manca");
            hba.prepend("host all cassiere 127.0.0.1/32 scram-sha-256\n");
            QVERIFY(SchedeProva::scriviFile(g_server->hbaFile(), hba));
            QCOMPARE(g_server->query(QStringLiteral("SELECT pg_reload_conf()")), QStringLiteral("t"));
            QVERIFY(attendi([] {
                return g_server->query(QStringLiteral("SELECT count(*) FROM pg_hba_file_rules WHERE 'cassiere' = ANY (user_name)"))
                       == QStringLiteral("1");
            }));
            fatto = true;
        }
        QTemporaryDir dir;
        const QString pgpass = dir.filePath(QStringLiteral("pgpass"));
        QVERIFY(SchedeProva::scriviFile(pgpass, riga.replace("%1", QByteArray::number(g_server->port())) + '\n'));
        QVERIFY(QFile::setPermissions(pgpass, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        qputenv("PGPASSFILE", QFile::encodeName(pgpass));
        DepositoArchiviPostgres d("host=127.0.0.1 port=" + QByteArray::number(g_server->port())
                                  + " dbname=cassa user=cassiere connect_timeout=20");
        QString detto;
        try {
            d.nomi(nullptr);
            d.esiste(QStringLiteral("Mensa"));
        } catch (const IoError &e) {
            detto = e.message();
        }
        qunsetenv("PGPASSFILE");
        QCOMPARE(detto, messaggio.isEmpty() ? QString() : messaggio.arg(g_server->port()));
    }

    // The server restarted while the program waited for the user: the next
    // action connects again without a word.
    void serverRestartedBetweenActions()
    {
        TempProgramFolder folder;
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres d(connessione);
        d.crea(QStringLiteral("Mensa"));
        auto a = d.archivio(QStringLiteral("Mensa"));
        a->apri();
        QCOMPARE(a->accodaScheda(SchedeProva::numerata(1)), 1);
        a->chiudi();
        QCOMPARE(g_server->restart(), QString());
        a->apri();
        QCOMPARE(a->accodaScheda(SchedeProva::numerata(2)), 2);
        a->chiudi();
        // And once more, the session ended by the server's administrator.
        QCOMPARE(sulServer(connessione, QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                                       "WHERE datname = current_database() AND pid <> pg_backend_pid()")),
                 QStringLiteral("1"));
        QVERIFY(attendi([&] {
            return sulServer(connessione, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                                         "current_database() AND pid <> pg_backend_pid()")) == "0";
        }));
        QCOMPARE(d.nomi(), QStringList{QStringLiteral("Mensa")});
        QCOMPARE(tuttiIBytes(*a), SchedeProva::numerata(1).encode() + SchedeProva::numerata(2).encode());
    }

    // A pass in blocks (what the lists, the export and the summaries do)
    // with something else between its blocks: this workstation's own
    // overwrite of a record ahead, another archive read on the same
    // connection, another workstation's append past the end, the session
    // ended by the server. Every block holds the archive's bytes as they
    // are when it is read, and the pass goes on without a word.
    void passInBlocksWithOtherActions_data()
    {
        QTest::addColumn<QString>("inMezzo");
        // After the block at dopo (the blocks are read ahead from the second on).
        QTest::addColumn<int>("dopo");
        QTest::addColumn<int>("perBlocco");
        QTest::newRow("own overwrite ahead") << QStringLiteral("riscrivi") << 201 << 100;
        QTest::newRow("another archive read") << QStringLiteral("altro") << 201 << 100;
        QTest::newRow("appended by another workstation") << QStringLiteral("accoda") << 5801 << 100;
        QTest::newRow("session ended") << QStringLiteral("termina") << 201 << 100;
        // The server ended while it still sends what was asked ahead.
        QTest::newRow("session ended, reading ahead") << QStringLiteral("termina") << 2001 << 1000;
    }
    void passInBlocksWithOtherActions()
    {
        QFETCH(QString, inMezzo);
        QFETCH(int, dopo);
        QFETCH(int, perBlocco);
        TempProgramFolder folder;
        const quint32 seme = quint32(qEnvironmentVariableIntValue("VELMORA_SEED"));
        const QString perSeme = QStringLiteral("VELMORA_SEED gives %1").arg(seme);
        // Enough records that what the server sends ahead of a block does
        // not fit in the socket's buffers.
        const int quante = perBlocco == 100 ? 6000 : 20000;
        QByteArray bytes = SchedeProva::casuali(quante * qint64(TScheda::kSize), seme);
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Mensa.eur")), bytes));
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Bar.eur")), bytes.left(300 * TScheda::kSize)));
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres d(connessione);
        QCOMPARE(d.trasferisciDaFile(folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa")), quante);
        QCOMPARE(d.trasferisciDaFile(folder.file(QStringLiteral("Bar.eur")), QStringLiteral("Bar")), 300);
        auto a = d.archivio(QStringLiteral("Mensa"));
        AperturaArchivio aperto(*a);
        QCOMPARE(a->numeroSchede(), quante);
        QByteArray blocco, letti;
        for (int primo = 1; primo <= quante + 1; primo += perBlocco) {
            const int n = qMin(perBlocco, quante + (inMezzo == QLatin1String("accoda") ? 1 : 0) - primo + 1);
            if (n <= 0)
                break;
            a->leggiBlocco(primo, n, blocco);
            letti += blocco;
            if (primo != dopo)
                continue;
            if (inMezzo == QLatin1String("riscrivi")) {
                const TScheda nuova = SchedeProva::numerata(77);
                a->riscriviScheda(primo + 3 * perBlocco, nuova, nullptr);
                bytes.replace(qsizetype(primo + 3 * perBlocco - 1) * TScheda::kSize, TScheda::kSize, nuova.encode());
            } else if (inMezzo == QLatin1String("altro")) {
                auto b = d.archivio(QStringLiteral("Bar"));
                QCOMPARE(tuttiIBytes(*b), bytes.left(300 * TScheda::kSize));
                // And a pass of its own, left in its middle.
                AperturaArchivio apertoB(*b);
                b->leggiBlocco(1, 10, blocco);
                b->leggiBlocco(11, 10, blocco);
                QVERIFY(blocco == bytes.mid(10 * TScheda::kSize, 10 * TScheda::kSize));
                apertoB.chiudi();
            } else if (inMezzo == QLatin1String("accoda")) {
                DepositoArchiviPostgres altra(connessione);
                auto b = altra.archivio(QStringLiteral("Mensa"));
                AperturaArchivio apertoB(*b);
                QCOMPARE(b->accodaScheda(SchedeProva::numerata(6001)), quante + 1);
                apertoB.chiudi();
                bytes += SchedeProva::numerata(6001).encode();
            } else {
                QCOMPARE(sulServer(connessione, QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                                               "WHERE datname = current_database() AND pid <> pg_backend_pid()")),
                         QStringLiteral("1"));
                QVERIFY(attendi([&] {
                    return sulServer(connessione, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                                                 "current_database() AND pid <> pg_backend_pid()")) == "0";
                }));
            }
        }
        aperto.chiudi();
        QCOMPARE(letti.size(), bytes.size());
        QVERIFY2(letti == bytes, qPrintable(perSeme));
        // Afterwards the connection answers as before.
        QCOMPARE(tuttiIBytes(*a), bytes);
    }

    // The connection lost in the middle of a batch, from the server's side
    // (the session ended) or the server itself gone: an Italian message,
    // nothing of the batch on the server, and the next action reconnects.
    void droppedInTheMiddleOfABatch_data()
    {
        QTest::addColumn<bool>("riavvio");
        QTest::addRow("session ended") << false;
        QTest::addRow("server restarted") << true;
    }
    void droppedInTheMiddleOfABatch()
    {
        QFETCH(bool, riavvio);
        Interrompibile f(1);
        ArchivioSchede *a = f.archivio.get();
        LottoSchede lotto;
        lotto.quante = 10000;
        lotto.scheda = [](int i) { return SchedeProva::numerata(100 + i); };
        QString interrotto = QStringLiteral("never cut off");
        lotto.avanzamento = [&](int scritte) {
            if (scritte == 2048)
                interrotto = f.interrompi(riavvio, QStringLiteral("query LIKE 'COPY%'"));
            return true;
        };
        try {
            a->accodaLotto(lotto);
            QFAIL("the batch went through");
        } catch (const IoError &e) {
            QCOMPARE(e.message(), f.messaggio());
        }
        QCOMPARE(interrotto, QString());
        QCOMPARE(f.sql(QStringLiteral("SELECT count(*) FROM velmora_schede")), QStringLiteral("1"));
        QCOMPARE(a->numeroSchede(), 1);
        QCOMPARE(a->accodaScheda(SchedeProva::numerata(2)), 2);
        QCOMPARE(a->accodaSchede(3, [](int i) { return SchedeProva::numerata(3 + i); }, 2), 3);
        a->chiudi();
        QCOMPARE(f.sql(QStringLiteral("SELECT string_agg(posizione::text, ',' ORDER BY posizione) FROM velmora_schede")),
                 QStringLiteral("1,2,3,4,5"));
    }

    // The connection lost while a save waits for another workstation's
    // lock: the save is not half done, and the next one goes in.
    void droppedInTheMiddleOfASave_data() { droppedInTheMiddleOfABatch_data(); }
    void droppedInTheMiddleOfASave()
    {
        QFETCH(bool, riavvio);
        Interrompibile f(2);
        ArchivioSchede *a = f.archivio.get();
        const TScheda caricata = a->leggiScheda(2);
        const TScheda nuova = SchedeProva::completa(2);
        QString detto;
        QCOMPARE(f.interrompiInAttesa("SELECT 1 FROM velmora_archivi FOR UPDATE", QStringLiteral("wait_event_type = 'Lock'"),
                                      riavvio,
                                      [&] {
                                          try {
                                              a->riscriviScheda(2, nuova, &caricata);
                                          } catch (const IoError &e) {
                                              detto = e.message();
                                          }
                                      }),
                 QString());
        QCOMPARE(detto, f.messaggio());
        QVERIFY(a->leggiScheda(2) == caricata);
        a->riscriviScheda(2, nuova, &caricata);
        QVERIFY(a->leggiScheda(2) == nuova);
        a->chiudi();
    }

    // The connection lost while a cashing is in flight: waiting for the
    // record another workstation holds, or with the record written and its
    // log line waiting. An Italian message, not a success; the voucher
    // neither cashed nor in the log; the next cashing connects again and
    // goes in with its one line.
    void droppedInTheMiddleOfACashing_data()
    {
        QTest::addColumn<bool>("riavvio");
        QTest::addColumn<bool>("scritta");
        QTest::addRow("session ended, waiting for the record") << false << false;
        QTest::addRow("server restarted, waiting for the record") << true << false;
        QTest::addRow("session ended, record written") << false << true;
        QTest::addRow("server restarted, record written") << true << true;
    }
    void droppedInTheMiddleOfACashing()
    {
        QFETCH(bool, riavvio);
        QFETCH(bool, scritta);
        Interrompibile f(2);
        ArchivioSchede *a = f.archivio.get();
        const QDateTime quando(QDate(2026, 3, 2), QTime(12, 30, 5));
        auto incassi = a->incassi();
        QVERIFY(!incassi->incassa(1, a->leggiScheda(1), quando));
        const TScheda caricata = a->leggiScheda(2);
        QString detto = QStringLiteral("cashed without a word");
        // Another workstation holds the record, or the log (the cashing then
        // waits at its log line, the record already written).
        QCOMPARE(f.interrompiInAttesa(scritta ? "LOCK TABLE velmora_incassi IN SHARE MODE"
                                              : "SELECT 1 FROM velmora_schede WHERE posizione = 2 FOR UPDATE",
                                      QStringLiteral("wait_event_type = 'Lock' AND query LIKE '%1%'")
                                          .arg(scritta ? QStringLiteral("INSERT INTO velmora_incassi")
                                                       : QStringLiteral("SELECT dati")),
                                      riavvio,
                                      [&] {
                                          try {
                                              incassi->incassa(2, caricata, quando);
                                          } catch (const IoError &e) {
                                              detto = e.message();
                                          }
                                      }),
                 QString());
        QCOMPARE(detto, f.messaggio());
        QCOMPARE(f.sql(QStringLiteral("SELECT string_agg(posizione::text, ',' ORDER BY riga) FROM velmora_incassi")),
                 QStringLiteral("1"));
        QVERIFY(a->leggiScheda(2) == caricata);
        QVERIFY(!incassi->pagato(2, QStringLiteral("2")));
        QVERIFY(!incassi->incassa(2, caricata, quando));
        QCOMPARE(a->leggiScheda(2)[TScheda::Incassato], incassatoSi());
        QCOMPARE(f.sql(QStringLiteral("SELECT string_agg(posizione::text, ',' ORDER BY riga) FROM velmora_incassi")),
                 QStringLiteral("1,2"));
        a->chiudi();
    }

    // A workstation, its own process, cashes voucher after voucher while
    // the server is restarted under it (and once its session ended): each
    // try says a clear Italian message or what went in, none is a success
    // the log lacks, a voucher is found paid only after a try whose answer
    // was lost, and at the end every voucher is cashed with its one line.
    void cashingWhileTheServerRestarts()
    {
        TempProgramFolder folder;
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres d(connessione);
        d.crea(QStringLiteral("Mensa"));
        auto a = d.archivio(QStringLiteral("Mensa"));
        const int quante = 1200;
        {
            AperturaArchivio aperto(*a);
            QCOMPARE(a->accodaSchede(quante, [](int i) { return SchedeProva::numerata(1 + i); }), 1);
            aperto.chiudi();
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/helper_postgres"),
                {QStringLiteral("incassi"), QString::fromUtf8(connessione), QStringLiteral("Mensa"), QString::number(quante),
                 QStringLiteral("A")});
        QVERIFY2(p.waitForStarted(60000), qPrintable(p.errorString()));
        QByteArray detto;
        const auto fatte = [&] {
            detto += p.readAllStandardOutput();
            return int(detto.count("\nincassata ") + detto.count("\npagata ") + (detto.startsWith("incassata ") ? 1 : 0));
        };
        for (int volta = 1; volta <= 4; ++volta) {
            QVERIFY(attendi([&] { p.waitForReadyRead(50); return fatte() >= volta * quante / 6 || p.state() != QProcess::Running; }));
            QVERIFY2(p.state() == QProcess::Running, "the workstation ended before the server went");
            // The workstation's session and this test's own, if it still has one.
            if (volta == 3)
                QVERIFY(sulServer(connessione, QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                                              "WHERE datname = current_database() AND pid <> pg_backend_pid()"))
                            .toInt() >= 1);
            else
                QCOMPARE(g_server->restart(), QString());
        }
        QVERIFY2(p.waitForFinished(300000), "the workstation did not finish in time");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        detto += p.readAllStandardOutput();

        const QString interrotto = kInterrotto.arg(g_server->port()).arg(database(connessione));
        const QString nonRisponde = QStringLiteral("Il server degli archivi 127.0.0.1:%1/%2 non risponde")
                                        .arg(g_server->port()).arg(database(connessione));
        QHash<int, QByteArray> esito; // position: "incassata" or "pagata"
        QSet<int> fallite;
        int errori = 0, pagate = 0;
        bool finito = false;
        for (const QByteArray &riga : detto.split('\n')) {
            const QList<QByteArray> parti = riga.split(' ');
            if (parti.at(0) == "errore") {
                const QString messaggio = QString::fromUtf8(riga.mid(riga.indexOf(' ', 7) + 1));
                QVERIFY2(messaggio == interrotto || messaggio.startsWith(nonRisponde), riga.constData());
                fallite.insert(parti.at(1).toInt());
                ++errori;
            } else if (parti.at(0) == "incassata" || parti.at(0) == "pagata") {
                const int posizione = parti.at(1).toInt();
                QVERIFY2(!esito.contains(posizione), riga.constData());
                // Paid already only when the try before went in unanswered.
                QVERIFY2(parti.at(0) == "incassata" || fallite.contains(posizione), riga.constData());
                pagate += parti.at(0) == "pagata";
                esito.insert(posizione, parti.at(0));
            } else if (parti.at(0) == "finito") {
                finito = true;
            }
        }
        qInfo("%d failed tries, %d of them gone in unanswered, over 3 restarts and a session ended", errori, pagate);
        QVERIFY(finito);
        QCOMPARE(esito.size(), quante);
        QCOMPARE(sulServer(connessione, QStringLiteral("SELECT count(*) || ' ' || count(DISTINCT posizione) || ' ' || min(posizione) "
                                                       "|| ' ' || max(posizione) FROM velmora_incassi")),
                 QStringLiteral("%1 %1 1 %1").arg(quante));
        AperturaArchivio aperto(*a);
        for (int posizione = 1; posizione <= quante; ++posizione)
            QVERIFY2(a->leggiScheda(posizione)[TScheda::Incassato] == incassatoSi(), qPrintable(QString::number(posizione)));
        aperto.chiudi();
    }

    // Ten workstations, each its own process and connection, issue vouchers
    // under the next number, overwrite each other's records as loaded and
    // cash vouchers others cash at the same moment, for a bounded time: no
    // number twice, no issue or save lost, positions 1 to n without a gap,
    // every record the last save that went in; every cashed voucher has
    // its one line in the log, no voucher two, and the log holds exactly
    // the cashings the workstations were told went in.
    void tenWorkstationsAtOnce()
    {
        TempProgramFolder folder;
        const QByteArray connessione = nuovoDatabase();
        DepositoArchiviPostgres d(connessione);
        d.crea(QStringLiteral("Mensa"));
        const int secondi = qEnvironmentVariableIsSet("VELMORA_CARICO_SECONDI")
                                ? qEnvironmentVariableIntValue("VELMORA_CARICO_SECONDI") : 20;
        // A new seed each run unless one is given, to repeat a failure.
        const quint32 seme = qEnvironmentVariableIsSet("VELMORA_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("VELMORA_SEED"))
                                 : QRandomGenerator::global()->generate() >> 1;
        const QByteArray perSeme = "VELMORA_SEED=" + QByteArray::number(seme) + " repeats this run";
        qInfo("%s", perSeme.constData());
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("VELMORA_SEED"), QString::number(seme));
        std::vector<std::unique_ptr<QProcess>> postazioni;
        for (int i = 0; i < 10; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(ambiente);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationDirPath() + QStringLiteral("/helper_postgres"),
                     {QStringLiteral("carico"), QString::fromUtf8(connessione), QStringLiteral("Mensa"),
                      QString::number(secondi), QString(QLatin1Char('A' + i))});
            QVERIFY2(p->waitForStarted(60000), qPrintable(p->errorString()));
            postazioni.push_back(std::move(p));
        }
        QByteArray detto;
        QDeadlineTimer limite(secondi * 1000 + 240000);
        for (auto &p : postazioni) {
            while (p->state() == QProcess::Running && !limite.hasExpired()) {
                for (auto &q : postazioni)
                    detto += q->readAllStandardOutput();
                p->waitForFinished(100);
            }
            QVERIFY2(p->state() == QProcess::NotRunning, "a workstation did not finish in time");
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        for (auto &q : postazioni)
            detto += q->readAllStandardOutput();

        QSet<int> emesse;
        QHash<int, QList<QPair<QByteArray, QByteArray>>> salvate; // position: (before, after)
        QHash<int, QByteArray> incassate; // position: number, as the workstations were told
        int pagate = 0;
        int finite = 0;
        for (const QByteArray &riga : detto.split('\n')) {
            const QList<QByteArray> parti = riga.split(' ');
            if (parti.at(0) == "emessa") {
                QVERIFY2(!emesse.contains(parti.at(1).toInt()), riga.constData());
                QCOMPARE(parti.at(2), parti.at(1));
                emesse.insert(parti.at(1).toInt());
            } else if (parti.at(0) == "incassata") {
                QVERIFY2(!incassate.contains(parti.at(1).toInt()),
                         (riga + ": told cashed twice; " + perSeme).constData());
                incassate.insert(parti.at(1).toInt(), parti.at(2));
            } else if (parti.at(0) == "pagata") {
                ++pagate;
            } else if (parti.at(0) == "salvata") {
                salvate[parti.at(1).toInt()].append({parti.at(2), parti.at(3)});
            } else if (parti.at(0) == "finito") {
                ++finite;
            }
        }
        QCOMPARE(finite, 10);
        const int n = int(emesse.size());
        qInfo("%d vouchers issued, %lld overwrites, %d cashed and %d found paid already in %d s by 10 workstations", n,
              qlonglong(std::accumulate(salvate.cbegin(), salvate.cend(), 0,
                                        [](int t, const auto &l) { return t + int(l.size()); })),
              int(incassate.size()), pagate, secondi);
        QVERIFY2(n >= 20, "too few vouchers to tell anything");
        QVERIFY2(!incassate.isEmpty(), "no cashing went in");
        // Straight from the server's log: no voucher with two lines.
        QCOMPARE(sulServer(connessione, QStringLiteral("SELECT count(*) || ' ' || count(DISTINCT posizione) FROM velmora_incassi")),
                 QStringLiteral("%1 %1").arg(incassate.size()));
        QCOMPARE(sulServer(connessione, QStringLiteral("SELECT count(*) || ' ' || count(DISTINCT numero) || ' ' || "
                                                       "min(posizione) || ' ' || max(posizione) FROM velmora_schede")),
                 QStringLiteral("%1 %1 1 %1").arg(n));
        QCOMPARE(sulServer(connessione, QStringLiteral("SELECT schede FROM velmora_archivi")), QString::number(n));
        auto a = d.archivio(QStringLiteral("Mensa"));
        QHash<int, VoceIncasso> registro;
        for (const VoceIncasso &v : a->registroIncassi()) {
            QVERIFY2(!registro.contains(v.posizione),
                     qPrintable(QStringLiteral("voucher %1 cashed twice; ").arg(v.posizione) + QString::fromLatin1(perSeme)));
            QVERIFY2(incassate.value(v.posizione) == v.numero.toUtf8(),
                     qPrintable(QStringLiteral("the log has voucher %1 (%2), no workstation was told so; ")
                                    .arg(v.posizione).arg(v.numero) + QString::fromLatin1(perSeme)));
            registro.insert(v.posizione, v);
        }
        QCOMPARE(registro.size(), incassate.size());
        AperturaArchivio aperto(*a);
        int conSalvataggi = 0;
        for (int posizione = 1; posizione <= n; ++posizione) {
            const TScheda ora = a->leggiScheda(posizione);
            QCOMPARE(ora[TScheda::Numero].trimmed(), QString::number(posizione));
            // Cashed on the record exactly when the log says so.
            QVERIFY2((ora[TScheda::Incassato] == incassatoSi()) == registro.contains(posizione),
                     qPrintable(QStringLiteral("record %1 says \"%2\", the log %3; ")
                                    .arg(posizione).arg(ora[TScheda::Incassato])
                                    .arg(registro.contains(posizione) ? QStringLiteral("paid") : QStringLiteral("nothing"))
                                + QString::fromLatin1(perSeme)));
            // The saves of one record follow each other, each made on the one
            // before: one chain from the note it was issued with to its note now.
            QList<QPair<QByteArray, QByteArray>> catena = salvate.value(posizione);
            if (catena.isEmpty())
                continue;
            ++conSalvataggi;
            QHash<QByteArray, QByteArray> dopo;
            for (const auto &s : catena) {
                QVERIFY2(!dopo.contains(s.first), qPrintable(QStringLiteral("two saves of record %1 on the same note %2")
                                                                 .arg(posizione).arg(QString::fromUtf8(s.first))));
                dopo.insert(s.first, s.second);
            }
            QSet<QByteArray> prime;
            for (const auto &s : catena)
                prime.insert(s.first);
            for (const auto &s : catena)
                prime.remove(s.second);
            QVERIFY2(prime.size() == 1, perSeme.constData());
            QByteArray nota = *prime.cbegin();
            for (qsizetype k = 0; k < catena.size(); ++k)
                nota = dopo.value(nota);
            QVERIFY2(ora[TScheda::Note].trimmed().toUtf8() == nota,
                     qPrintable(QStringLiteral("record %1 lost a save; ").arg(posizione) + QString::fromLatin1(perSeme)));
        }
        QVERIFY2(conSalvataggi > 0, "no overwrite went in");
        aperto.chiudi();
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
    TestServerArchivi t;
    const int esito = QTest::qExec(&t, argc, argv);
    g_server = nullptr;
    return esito;
}
#include "tst_serverarchivi.moc"
