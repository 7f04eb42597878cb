#include "archive/Archivio.h"
#include "archive/LogoStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include "LottoEmesso.h"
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
    static bool avvia(QProcess &p, const TempProgramFolder &cartella, const QString &nome, int quanti)
    {
        p.start(helper(), {cartella.path(), nome, QString::number(quanti)});
        if (!p.waitForStarted(10000))
            return false;
        while (!p.canReadLine())
            if (!p.waitForReadyRead(30000))
                return false;
        return p.readLine().trimmed() == "via";
    }

    static int loghiPresenti(const QString &nome, int prima, int quanti)
    {
        int n = 0;
        for (int p = prima + 1; p <= prima + quanti; ++p)
            n += QFile::exists(LogoStore::fileFor(nome, QString::number(p)));
        return n;
    }

private slots:
    void killedBatchIsAllOrNone()
    {
        const quint32 seed = seme();
        QRandomGenerator rng(seed);
        const QString nome = QStringLiteral("Mensa");
        const int quanti = 500;
        const int presenti = 3;
        bool ok = false;
        const int giri = qMax(100, qEnvironmentVariable("VELMORA_KILL_RUNS").toInt(&ok));
        TempProgramFolder cartella;
        const QString path = TArchivio::pathFor(nome);
        auto daCapo = [&] {
            QDir(LogoStore::folder()).removeRecursively();
            QFile::remove(path);
            LottoEmesso::prepara(path, presenti);
        };

        // How long a whole batch takes here: the kills fall anywhere in it.
        daCapo();
        QElapsedTimer tempo;
        {
            QProcess p;
            QVERIFY2(avvia(p, cartella, nome, quanti), qPrintable(p.readAllStandardError()));
            tempo.start();
            QVERIFY(p.waitForFinished(120000));
            QCOMPARE(p.exitCode(), 0);
        }
        const qint64 durata = qMax<qint64>(20, tempo.elapsed());
        qInfo("a whole batch of %d vouchers: %lld ms", quanti, durata);
        QCOMPARE(SchedeProva::numeroSchede(path), presenti + quanti);
        QCOMPARE(loghiPresenti(nome, presenti, quanti), quanti);

        int interrottiAMeta = 0; // a part of the records or logos on disk at the kill
        int parzialiRimasti = 0; // a part of the batch still there after the next opening
        int completi = 0;
        int nonIniziati = 0;
        int annullati = 0; // undone and reported by the next opening
        for (int giro = 0; giro < giri; ++giro) {
            daCapo();
            QProcess p;
            QVERIFY2(avvia(p, cartella, nome, quanti), qPrintable(p.readAllStandardError()));
            // Half the kills anywhere in the batch, half among its first
            // records, where the archive itself is written.
            const qint64 attesa = giro % 2 ? rng.bounded(qint64(1), durata * 1000)
                                           : rng.bounded(qint64(1), qMax<qint64>(2000, durata * 100));
            QThread::usleep(quint64(attesa));
            p.kill();
            QVERIFY(p.waitForFinished(10000));
            const QString contesto = QStringLiteral("seed %1, run %2, kill after %3 us")
                                         .arg(seed)
                                         .arg(giro)
                                         .arg(attesa);

            const bool giornale = QFile::exists(TArchivio::batchJournalPathFor(path));
            const qint64 byte = QFileInfo(path).size();
            const int loghiAlKill = loghiPresenti(nome, presenti, quanti);
            if (!(byte == presenti * TScheda::kSize && loghiAlKill == 0)
                && !(byte == (presenti + quanti) * TScheda::kSize && loghiAlKill == quanti))
                ++interrottiAMeta;

            QVERIFY(TArchivio::lottiAnnullati().isEmpty());
            TArchivio archivio;
            archivio.Apri(path);
            const int n = archivio.NumeroSchede();
            archivio.Chiudi();
            const QStringList avvisi = TArchivio::lottiAnnullati();
            const int loghi = loghiPresenti(nome, presenti, quanti);
            const bool nessuno = n == presenti && loghi == 0;
            const bool tutti = n == presenti + quanti && loghi == quanti;
            if (!nessuno && !tutti)
                ++parzialiRimasti;
            QVERIFY2(nessuno || tutti, qPrintable(contesto + QStringLiteral(": %1 of %2 records and %3 logos kept")
                                                              .arg(n - presenti)
                                                              .arg(quanti)
                                                              .arg(loghi)));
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
                if (tutti)
                    ++completi;
                else
                    ++nonIniziati;
            }
            // The records kept are the batch's, whole.
            for (int pos : {presenti, n})
                QCOMPARE(SchedeProva::leggiScheda(path, pos)[TScheda::Numero], QString::number(pos));
        }
        qInfo("kill loop (seed %u): %d runs, %d cut midway, %d partial batches left, %d rolled back and reported, "
              "%d whole, %d killed before the batch began",
              seed, giri, interrottiAMeta, parzialiRimasti, annullati, completi, nonIniziati);
        // A slower machine moves the kills, but many must still fall inside the batch.
        QVERIFY2(annullati > giri / 10, "the kills must fall while the batch is being written");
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
        QVERIFY2(avvia(p, cartella, nome, quanti), qPrintable(p.readAllStandardError()));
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
};

QTEST_GUILESS_MAIN(TestLottoInterrotto)
#include "tst_lottointerrotto.moc"
