/*
 * Checks how the [Dati Buono] section of an archive's ini file is located, read and written, using
 * real files in a TempProgramFolder made by each test. The small tests fix the path, the exact
 * bytes, the tolerant reading and the error on failure. The last one lets a helper process write
 * the same files in which ChiaveVerifica stores its identifiers; the two processes keep in step
 * through the small files corrente and basta.
 */
#include "support/TempProgramFolder.h"

#include "text/Cp1252.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "verifica/ChiaveVerifica.h"
#include "core/DatiBuono.h"
#include "support/SchedeProva.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

class TestDatiBuono : public QObject
{
    Q_OBJECT
private slots:
    void pathFollowsTrimmedName()
    {
        TempProgramFolder folder;
        QCOMPARE(FileDatiBuono(QStringLiteral("  Mensa ")), folder.file(QStringLiteral("Mensa.ini")));
    }

    // A missing file is no error on reading: it gives the same as an empty DatiBuono.
    void missingFileReadsEmpty()
    {
        TempProgramFolder folder;
        QCOMPARE(LeggiDatiBuono(folder.file(QStringLiteral("Mensa.ini"))), DatiBuono());
    }

    void firstWriteLayout()
    {
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("Mensa.ini"));
        DatiBuono d;
        d.inizio = QStringLiteral(" 01/09/2024 ");
        d.scadenza = QStringLiteral("31/12/2024");
        d.valore = QStringLiteral("7,50");
        d.luogo = QStringLiteral("Bar Citt\u00E0");
        d.condizioni = QString();
        ScriviDatiBuono(path, d);
        QCOMPARE(SchedeProva::contenuto(path), QByteArray("[Dati Buono]\r\nInizio=01/09/2024\r\nScadenza=31/12/2024\r\n"
                                                          "Valore=7,50\r\nLuogo=Bar Citt\xE0\r\nCondizioni=\r\n"));
        // The file holds the date without its blanks, so the expected value is trimmed before
        // reading back.
        d.inizio = QStringLiteral("01/09/2024");
        QCOMPARE(LeggiDatiBuono(path), d);
    }

    void keepsOtherLinesAndReadsProfileRules()
    {
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("Mensa.ini"));
        // The section name is in lower case, blanks surround a key, and both kinds of quotes
        // occur; reading must cope with them all.
        QVERIFY(SchedeProva::scriviFile(
            path, "[Altro]\r\nChiave=1\r\n[dati buono]\r\n  valore = \"7,5\"\r\nLuogo='Bar'\r\n"));
        const DatiBuono letti = LeggiDatiBuono(path);
        // Read as the file has it: quotes gone, no normalisation.
        QCOMPARE(letti.valore, QStringLiteral("7,5"));
        QCOMPARE(letti.luogo, QStringLiteral("Bar"));
        QVERIFY(letti.inizio.isEmpty());
        DatiBuono d = letti;
        d.inizio = QStringLiteral("02/02/2025");
        ScriviDatiBuono(path, d);
        const QByteArray after = SchedeProva::contenuto(path);
        QVERIFY(after.startsWith("[Altro]\r\nChiave=1\r\n"));
        QCOMPARE(LeggiDatiBuono(path), d);
    }

    // A folder where the file should be: nothing can be written, and the
    // failure is reported rather than swallowed.
    void writeFailureThrows()
    {
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("Mensa.ini"));
        QVERIFY(QDir().mkpath(path));
        QVERIFY_THROWS_EXCEPTION(IoError, ScriviDatiBuono(path, DatiBuono()));
    }

    // A second process writes the defaults of many archives over and over
    // while their verification identifiers are made here: each identifier
    // made must still be in its archive's file afterwards, beside the
    // defaults.
    void identifierSurvivesDefaultsWrittenAtOnce()
    {
        TempProgramFolder folder;
        const int kArchivi = 100;
        // Declared after folder, so on an early return it is destroyed first, and QProcess ends a
        // child that is still running.
        QProcess scrive;
        scrive.start(QCoreApplication::applicationDirPath() + QStringLiteral("/helper_datibuono"), {folder.path()});
        QVERIFY2(scrive.waitForStarted(), qPrintable(scrive.errorString()));
        QVERIFY2(scrive.waitForReadyRead(60000) && scrive.readLine().trimmed() == "pronto",
                 qPrintable(QString::fromLocal8Bit(scrive.readAllStandardError())));
        QStringList fatti;
        // Each archive's identifier is made while the other process keeps
        // writing that archive's file (it has written it once already).
        QString error;
        for (int a = 1; a <= kArchivi; ++a) {
            const QString nome = QStringLiteral("A%1").arg(a);
            // Tells the helper which archive to write now. The atomic write keeps it from reading
            // a half-written number.
            QVERIFY2(FileSystem::writeAtomically(folder.file(QStringLiteral("corrente")), QByteArray::number(a), &error),
                     qPrintable(error));
            for (int attese = 0; !FileSystem::exists(FileDatiBuono(nome)); ++attese) {
                // Gives up after 60000 waits of about a millisecond, or at once when the helper
                // has ended, since the file would then never appear.
                QVERIFY2(attese < 60000 && scrive.state() == QProcess::Running,
                         qPrintable(nome + QStringLiteral(": the other process never wrote it")));
                QTest::qWait(1);
            }
            fatti << ChiaveVerifica::creaIdentificativo(nome);
        }
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("basta")), "1"));
        // The files are compared only after the helper has ended, so no later write can change the
        // result.
        QVERIFY2(scrive.waitForFinished(300000), "the writing did not end");
        QVERIFY2(scrive.exitStatus() == QProcess::NormalExit && scrive.exitCode() == 0,
                 qPrintable(QString::fromLocal8Bit(scrive.readAllStandardError())));
        const QByteArray giri = scrive.readAllStandardOutput().trimmed();
        QStringList persi;
        for (int a = 1; a <= kArchivi; ++a) {
            const QString nome = QStringLiteral("A%1").arg(a);
            // A loss on either side counts: the identifier made here or the place written by the
            // helper. Archives count from 1 and the list from 0, hence a - 1.
            if (ChiaveVerifica::identificativo(nome) != fatti.at(a - 1)
                || LeggiDatiBuono(FileDatiBuono(nome)).luogo != QStringLiteral("Mensa %1").arg(a))
                persi << nome;
        }
        const QString riassunto = QStringLiteral("%1 identifiers made while their defaults were written %2 times; "
                                                 "lost %3")
                                      .arg(kArchivi)
                                      .arg(QString::fromLatin1(giri))
                                      .arg(persi.size());
        qInfo("%s", qPrintable(riassunto));
        QVERIFY2(persi.isEmpty(), qPrintable(riassunto + QStringLiteral(": ") + persi.join(QStringLiteral(", "))));
        // With no completed round the two processes never competed, and an empty list of losses
        // would prove nothing.
        QVERIFY2(giri.toInt() >= 1, qPrintable(riassunto));
    }
};

// No window is needed, but applicationDirPath and QProcess need the QCoreApplication this macro
// creates.
QTEST_GUILESS_MAIN(TestDatiBuono)
#include "tst_datibuono.moc"
