#include "support/TempProgramFolder.h"

#include "platform/Cp1252.h"
#include "platform/Errors.h"
#include "workstation/DatiBuono.h"
#include "support/SchedeProva.h"

#include <QDir>
#include <QFile>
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
        d.inizio = QStringLiteral("01/09/2024");
        QCOMPARE(LeggiDatiBuono(path), d);
    }

    void keepsOtherLinesAndReadsProfileRules()
    {
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("Mensa.ini"));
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
};

QTEST_GUILESS_MAIN(TestDatiBuono)
#include "tst_datibuono.moc"
