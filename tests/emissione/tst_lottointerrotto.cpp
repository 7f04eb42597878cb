#include "archive/Archivio.h"
#include "archive/LogoStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include "LottoEmesso.h"
#include "platform/ProgramFolder.h"
#include "support/SmallDisk.h"
#include "support/TempProgramFolder.h"

#include <thread>

// A batch killed at any moment (the program ended from the task manager, the
// power cut) leaves the archive and the logo folder as they were or with the
// whole batch, never a part of it; the next opening undoes an unfinished
// batch and says so.
class TestLottoInterrotto : public QObject
{
    Q_OBJECT

    static QString helper() { return QCoreApplication::applicationDirPath() + QStringLiteral("/helper_lotto"); }

    static quint32 seme()
    {
        bool ok = false;
        const quint32 s = qEnvironmentVariable("VELMORA_SEED").toUInt(&ok);
        return ok ? s : 20261217u;
    }

    // Starts a batch of quanti vouchers into nome and waits until its
    // start-up is over.
    static bool avvia(QProcess &p, const QString &cartella, const QString &nome, int quanti)
    {
        p.start(helper(), {cartella, nome, QString::number(quanti)});
        if (!p.waitForStarted(10000))
            return false;
        while (!p.canReadLine())
            if (!p.waitForReadyRead(30000))
                return false;
        return p.readLine().trimmed() == "via";
    }

    // The batch's logos in Logo_Ditta, counted from one listing of it.
    static int loghiPresenti(const QString &nome, int prima, int quanti)
    {
        const QString inizio = nome + QStringLiteral("_Foto_");
        int n = 0;
        for (const QString &f : QDir(LogoStore::folder()).entryList(QDir::Files)) {
            if (!f.startsWith(inizio) || !f.endsWith(QLatin1String(".jpg")))
                continue;
            bool ok = false;
            const int p = QStringView(f).mid(inizio.size(), f.size() - inizio.size() - 4).toInt(&ok);
            n += ok && p > prima && p <= prima + quanti;
        }
        return n;
    }

    static int temporanei()
    {
        int n = 0;
        for (const QString &f : QDir(LogoStore::folder()).entryList({QStringLiteral("~velmora-*.tmp")}, QDir::Files))
            n += !f.isEmpty();
        return n;
    }

    // How long after "via" a whole batch began and ended writing its
    // records and was done, in ms, run from an archive of presenti records;
    // the archive is left with the batch whole.
    struct Tempi
    {
        qint64 inizioSchede = 0;
        qint64 schede = 0;
        qint64 tutto = 0;
    };
    static Tempi misura(const QString &cartella, const QString &nome, int presenti, int quanti)
    {
        QProcess p;
        Tempi t;
        if (!avvia(p, cartella, nome, quanti) || !p.waitForFinished(600000) || p.exitCode() != 0) {
            qWarning("%s", p.readAllStandardError().constData());
            return t;
        }
        const QList<QByteArray> parti = p.readAllStandardOutput().trimmed().split(' ');
        if (parti.size() == 4 && parti.at(0) == "fatto") {
            const qint64 primoBlocco = parti.at(1).toLongLong();
            t.schede = parti.at(2).toLongLong();
            t.tutto = parti.at(3).toLongLong();
            // The records go in blocks of 1024: the first began about a
            // block's time before it ended.
            t.inizioSchede = qMax<qint64>(0, primoBlocco - (t.schede - primoBlocco) / qMax(1, quanti / 1024 - 1));
        }
        const QString path = TArchivio::pathFor(nome);
        if (SchedeProva::numeroSchede(path) != presenti + quanti || loghiPresenti(nome, presenti, quanti) != quanti)
            t.tutto = 0;
        return t;
    }

private slots:
    void killedBatchIsAllOrNone()
    {
        const quint32 seed = seme();
        QRandomGenerator rng(seed);
        const QString nome = QStringLiteral("Mensa");
        const int quanti = 10000;
        const int presenti = 3;
        bool ok = false;
        const int giri = qMax(100, qEnvironmentVariable("VELMORA_KILL_RUNS").toInt(&ok));
        // On a file system of the test's own: a killed program leaves the
        // same files there as on a disk, and the thousands of files each
        // run writes and the next opening removes do not wait on a disk
        // shared with whatever else the machine runs.
        SmallDisk disco(qint64(2) * 1024 * 1024 * 1024);
        QVERIFY2(disco.isMounted(), qPrintable(disco.errorString()));
        ProgramFolder::setOverride(disco.path());
        const auto ripristina = qScopeGuard([] { ProgramFolder::setOverride(QString()); });
        const QString cartella = ProgramFolder::path();
        const QString path = TArchivio::pathFor(nome);
        auto daCapo = [&] {
            QDir(LogoStore::folder()).removeRecursively();
            QFile::remove(path);
            LottoEmesso::prepara(path, presenti);
        };
        QElapsedTimer orologio;
        orologio.start();

        // The kills are aimed over the batch as it runs here: half of them
        // spread evenly over the time its records take (from a little before
        // the first, so that some fall before the batch began), half over its
        // logos, each at a random moment of its own stretch. The batch is
        // timed again every few runs, as the machine's load changes.
        Tempi tempi;
        auto rimisura = [&] {
            daCapo();
            tempi = misura(cartella, nome, presenti, quanti);
            qInfo("a whole batch of %d vouchers: records from %lld to %lld ms, done after %lld ms", quanti,
                  tempi.inizioSchede, tempi.schede, tempi.tutto);
            daCapo();
            return tempi.tutto > 0 && tempi.inizioSchede <= tempi.schede && tempi.schede <= tempi.tutto;
        };
        QVERIFY2(rimisura(), "a whole batch did not end with every record and logo");
        const int perParte = (giri + 1) / 2;

        int prima = 0;        // killed before the batch began
        int nelleSchede = 0;  // among the records
        int neiLoghi = 0;     // every record written, among the logos
        int allaFine = 0;     // every logo written, the batch not yet closed
        int conTemporanei = 0; // temporary logo files on the disk at the kill
        int parzialiRimasti = 0; // a part of the batch still there after the next opening
        int completi = 0;
        int annullati = 0; // undone and reported by the next opening
        for (int giro = 0; giro < giri; ++giro) {
            if (giro > 0 && giro % 25 == 0)
                QVERIFY2(rimisura(), "a whole batch did not end with every record and logo");
            const bool loghi = giro % 2;
            const qint64 primaDelleSchede = qMax<qint64>(0, tempi.inizioSchede - (tempi.schede - tempi.inizioSchede) / 4);
            const qint64 inizio = (loghi ? tempi.schede : primaDelleSchede) * 1000;
            const qint64 durata = qMax<qint64>(1000, (loghi ? tempi.tutto : tempi.schede) * 1000 - inizio);
            const qint64 tratto = giro / 2;
            const qint64 attesa = inizio + (tratto * durata + rng.bounded(durata)) / perParte;
            QProcess p;
            QVERIFY2(avvia(p, cartella, nome, quanti), qPrintable(p.readAllStandardError()));
            QThread::usleep(quint64(attesa));
            p.kill();
            QVERIFY(p.waitForFinished(30000));
            const QString contesto = QStringLiteral("seed %1, run %2, kill after %3 us")
                                         .arg(seed)
                                         .arg(giro)
                                         .arg(attesa);

            const bool giornale = QFile::exists(TArchivio::batchJournalPathFor(path));
            const qint64 schedeAlKill = QFileInfo(path).size() / TScheda::kSize - presenti;
            const int loghiAlKill = loghiPresenti(nome, presenti, quanti);
            conTemporanei += temporanei() > 0;
            if (!giornale)
                (schedeAlKill == 0 ? prima : completi) += 1;
            else if (schedeAlKill < quanti)
                ++nelleSchede;
            else if (loghiAlKill < quanti)
                ++neiLoghi;
            else
                ++allaFine;

            QVERIFY(TArchivio::lottiAnnullati().isEmpty());
            TArchivio archivio;
            archivio.Apri(path);
            const int n = archivio.NumeroSchede();
            archivio.Chiudi();
            const QStringList avvisi = TArchivio::lottiAnnullati();
            const int loghiDopo = loghiPresenti(nome, presenti, quanti);
            const bool nessuno = n == presenti && loghiDopo == 0;
            const bool tutti = n == presenti + quanti && loghiDopo == quanti;
            if (!nessuno && !tutti)
                ++parzialiRimasti;
            QVERIFY2(nessuno || tutti, qPrintable(contesto + QStringLiteral(": %1 of %2 records and %3 logos kept")
                                                              .arg(n - presenti)
                                                              .arg(quanti)
                                                              .arg(loghiDopo)));
            // A batch begun and not finished is undone, and the user told
            // which one; a batch never begun or kept whole says nothing.
            if (giornale) {
                QVERIFY2(nessuno, qPrintable(contesto));
                QCOMPARE(avvisi.size(), 1);
                QVERIFY2(avvisi.first().contains(QStringLiteral("di %1 buoni (dal n. %2 al n. %3)")
                                                     .arg(quanti)
                                                     .arg(presenti + 1)
                                                     .arg(presenti + quanti))
                             && avvisi.first().contains(QStringLiteral("Nessuno dei suoi buoni")),
                         qPrintable(contesto + QStringLiteral(": ") + avvisi.first()));
                QVERIFY(!QFile::exists(TArchivio::batchJournalPathFor(path)));
                ++annullati;
            } else {
                QVERIFY2(avvisi.isEmpty(), qPrintable(contesto));
            }
            // Nor do the temporary files of the logos cut off stay behind.
            QVERIFY2(temporanei() == 0, qPrintable(contesto + QStringLiteral(": %1 temporary files left in %2")
                                                               .arg(temporanei())
                                                               .arg(LogoStore::folder())));
            // The records kept are the batch's, whole.
            for (int pos : {presenti, n})
                QCOMPARE(SchedeProva::leggiScheda(path, pos)[TScheda::Numero], QString::number(pos));
            // What the next run starts from: the archive without the batch.
            if (tutti)
                daCapo();
        }
        qInfo("kill loop (seed %u): %d runs of %d vouchers in %lld s; killed %d before the batch began, %d among "
              "its records, %d among its logos (%d with temporary logo files on the disk), %d after its last logo; "
              "%d partial batches left, %d rolled back and reported, %d kept whole",
              seed, giri, quanti, orologio.elapsed() / 1000, prima, nelleSchede, neiLoghi, conTemporanei, allaFine,
              parzialiRimasti, annullati, completi);
        // A slower or faster machine moves the kills, but both parts of the
        // batch must still get many of them.
        QVERIFY2(nelleSchede >= giri / 10, "too few kills fell among the records");
        QVERIFY2(neiLoghi >= giri / 10, "too few kills fell among the logos");
    }

    // Another workstation that cashes a voucher of a batch still being
    // written waits for the batch; when the batch dies instead of ending,
    // the voucher is refused as gone and nothing of the batch stays.
    void otherWorkstationCannotCashAnUnfinishedBatch()
    {
        const QString nome = QStringLiteral("Mensa");
        const int presenti = 3;
        const int quanti = 20000;
        TempProgramFolder cartella;
        const QString path = TArchivio::pathFor(nome);
        LottoEmesso::prepara(path, presenti);
        // The other workstation has the archive open before the batch starts.
        TArchivio archivio;
        archivio.Apri(path);
        QProcess p;
        QVERIFY2(avvia(p, cartella.path(), nome, quanti), qPrintable(p.readAllStandardError()));
        // The batch's first voucher is in the file and shown there.
        QDeadlineTimer scritto(30000);
        while (QFileInfo(path).size() < (presenti + 1) * TScheda::kSize && !scritto.hasExpired())
            QThread::msleep(1);
        TScheda s = archivio.LeggiScheda(presenti + 1);
        QCOMPARE(s[TScheda::Numero], QString::number(presenti + 1));

        QString errore;
        bool incassato = false;
        std::thread cassa([&] {
            try {
                s[TScheda::Incassato] = incassatoSi();
                archivio.ScriviScheda(presenti + 1, s);
                incassato = true;
            } catch (const std::exception &e) {
                errore = QString::fromUtf8(e.what());
            }
        });
        QThread::msleep(150);
        const bool finito = p.state() == QProcess::NotRunning;
        p.kill();
        QVERIFY(p.waitForFinished(10000));
        cassa.join();
        QVERIFY2(!finito, "the batch ended before the kill: make it larger");
        QVERIFY2(!incassato, "a voucher of the batch was cashed while the batch could still be undone");
        QVERIFY2(errore.contains(QStringLiteral("non esiste")), qPrintable(errore));
        QCOMPARE(SchedeProva::numeroSchede(path), presenti);
        QCOMPARE(loghiPresenti(nome, presenti, quanti), 0);
        QCOMPARE(TArchivio::lottiAnnullati().size(), 1);
    }

    // Starts a batch and waits until temporary logo files of it are on the
    // disk (its logos are being written); false if the batch ended first.
    static bool avviaFinoAiTemporanei(QProcess &p, const QString &cartella, const QString &nome, int quanti)
    {
        if (!avvia(p, cartella, nome, quanti))
            return false;
        while (p.state() != QProcess::NotRunning) {
            if (temporanei() > 0)
                return true;
            QThread::msleep(2);
        }
        return false;
    }

    // A batch killed while its logos are written leaves their temporary
    // files in Logo_Ditta; the opening that undoes the batch removes them.
    void killedLogoWriteLeavesNoTemporaryFiles()
    {
        const QString nome = QStringLiteral("Mensa");
        const int presenti = 3;
        const int quanti = 10000;
        TempProgramFolder cartella;
        const QString path = TArchivio::pathFor(nome);
        LottoEmesso::prepara(path, presenti);
        int lasciati = 0;
        for (int prova = 0; prova < 5 && lasciati == 0; ++prova) {
            QProcess p;
            const bool inCorso = avviaFinoAiTemporanei(p, cartella.path(), nome, quanti);
            p.kill();
            QVERIFY(p.waitForFinished(30000));
            lasciati = inCorso ? temporanei() : 0;
            if (lasciati == 0) {
                // Ended or renamed its files first: again, from no batch.
                QDir(LogoStore::folder()).removeRecursively();
                QFile::remove(path);
                QFile::remove(TArchivio::batchJournalPathFor(path));
                LottoEmesso::prepara(path, presenti);
            }
        }
        QVERIFY2(lasciati > 0, "no kill fell while temporary logo files were on the disk");
        qInfo("%d temporary logo files on the disk after the kill", lasciati);
        TArchivio archivio;
        archivio.Apri(path);
        QCOMPARE(archivio.NumeroSchede(), presenti);
        archivio.Chiudi();
        QCOMPARE(TArchivio::lottiAnnullati().size(), 1);
        QCOMPARE(temporanei(), 0);
        QCOMPARE(loghiPresenti(nome, presenti, quanti), 0);
    }

    // Another workstation that tidies the logo folder while a batch writes
    // its logos takes none of the batch's temporary files: the batch ends
    // with every logo.
    void tidyingLeavesALiveWriteAlone()
    {
        const QString nome = QStringLiteral("Mensa");
        const int presenti = 3;
        const int quanti = 10000;
        TempProgramFolder cartella;
        const QString path = TArchivio::pathFor(nome);
        LottoEmesso::prepara(path, presenti);
        QProcess p;
        QVERIFY2(avviaFinoAiTemporanei(p, cartella.path(), nome, quanti), "the batch ended before its logos were seen");
        // Besides, a leftover of a write killed long ago.
        const QString vecchio = LogoStore::folder() + QStringLiteral("/~velmora-vecchio1.tmp");
        QFile f(vecchio);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        const int trovati = temporanei();
        const int tolti = LogoStore::removeStaleTemporaries();
        QVERIFY(p.waitForFinished(600000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(tolti, 0);
        QVERIFY(trovati > 1);
        QCOMPARE(SchedeProva::numeroSchede(path), presenti + quanti);
        QCOMPARE(loghiPresenti(nome, presenti, quanti), quanti);
        // Nobody writes now: the leftover goes, and only it.
        QCOMPARE(LogoStore::removeStaleTemporaries(), 1);
        QVERIFY(!QFile::exists(vecchio));
    }
};

QTEST_GUILESS_MAIN(TestLottoInterrotto)
#include "tst_lottointerrotto.moc"
