/*
 * Makes one file step fail at a time and compares the bytes on disk before and after. The archive
 * test crosses five steps with three actions; the ini and logo tests each arm a single write step.
 * Every test follows one order: write good data with nothing armed, keep its bytes, arm the fault,
 * act, compare. The armed fault outlives the object under test, so it has to be disarmed before
 * another test builds its own data.
 */
#include "archive/Archivio.h"
#include "archive/LogoStore.h"
#include "platform/Errors.h"
#include "platform/FaultInjection.h"
#include "text/IniProfile.h"
#include "support/TempProgramFolder.h"
#include "support/SchedeProva.h"

#include <QFile>
#include <QTest>

// Every file step can fail; whatever fails, the records that were whole
// before stay whole.
class TestFaults : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, even when a failed check
    // returned early. The ini and logo tests rely on it, as they never disarm themselves.
    void cleanup() { FaultInjection::disarm(); }

    void archiveStepFails_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("action");
        for (const char *point : {FaultInjection::ArchiveOpen, FaultInjection::ArchiveSize, FaultInjection::ArchiveRead,
                                  FaultInjection::ArchiveWrite, FaultInjection::ArchiveClose}) {
            for (const char *action : {"append", "overwrite", "read"})
                QTest::newRow(qPrintable(QStringLiteral("%1 during %2").arg(QLatin1String(point), QLatin1String(action))))
                    << QString::fromLatin1(point) << QString::fromLatin1(action);
        }
    }
    void archiveStepFails()
    {
        QFETCH(QString, point);
        QFETCH(QString, action);
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("f.eur"));
        {
            // Built and closed before arming, because this setup goes through the same open, write
            // and close steps. The baseline is then 3 * 1055 = 3165 bytes.
            TArchivio a;
            a.Apri(path);
            for (int n = 1; n <= 3; ++n)
                a.AccodaScheda(SchedeProva::numerata(n));
            a.Chiudi();
        }
        const QByteArray before = SchedeProva::contenuto(path);

        FaultInjection::arm(point);
        bool failed = false;
        // The archive object lives inside the try block, so it is destroyed, on success or
        // failure, before the file is read again.
        try {
            TArchivio a;
            a.Apri(path);
            if (action == QLatin1String("append")) {
                a.AccodaScheda(SchedeProva::numerata(4));
            } else if (action == QLatin1String("overwrite")) {
                a.ScriviScheda(2, SchedeProva::numerata(22));
            } else {
                for (int n = 1; n <= a.NumeroSchede(); ++n)
                    a.LeggiScheda(n);
            }
            a.Chiudi();
        } catch (const IoError &) {
            failed = true;
        }
        FaultInjection::disarm();

        // Four of the 15 rows arm a step their action does not reach, and there the action must
        // succeed: write during read, read during append, and size during append or overwrite. The
        // other 11 must throw IoError.
        const bool stepUsed = !(point == QLatin1String(FaultInjection::ArchiveWrite) && action == QLatin1String("read"))
                              // An overwrite reads the record it replaces first.
                              && !(point == QLatin1String(FaultInjection::ArchiveRead) && action == QLatin1String("append"))
                              && !(point == QLatin1String(FaultInjection::ArchiveSize) && action != QLatin1String("read"));
        QCOMPARE(failed, stepUsed);

        const QByteArray after = SchedeProva::contenuto(path);
        // The three records that were whole stay byte for byte as they were,
        // except the one an overwrite wrote before its action failed or ended.
        const bool written = !failed || point == QLatin1String(FaultInjection::ArchiveClose);
        // Positions here count from 0, so n == 1 is the record that ScriviScheda(2, ...) replaced.
        // A close fault strikes after the bytes are in the file, so written is true although the
        // action failed.
        for (int n = 0; n < 3; ++n) {
            const QByteArray is = after.mid(n * 1055, 1055);
            if (n == 1 && action == QLatin1String("overwrite") && written)
                QCOMPARE(TScheda::decode(is), SchedeProva::numerata(22));
            else
                QCOMPARE(is, before.mid(n * 1055, 1055));
        }
        const bool appended = action == QLatin1String("append") && written;
        // The exact size also rules out a partial tail: a failed append must leave 3165 bytes, a
        // written one 4220.
        QCOMPARE(after.size(), (appended ? 4 : 3) * 1055);
        if (appended)
            QCOMPARE(TScheda::decode(after.mid(3 * 1055)), SchedeProva::numerata(4));
    }

    void iniWriteFailureKeepsOldFile()
    {
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("Mensa.ini"));
        IniProfile::writeString(path, QStringLiteral("Dati Buono"), QStringLiteral("Valore"), QStringLiteral("7,50"));
        const QByteArray before = SchedeProva::contenuto(path);
        // Armed only after the first write, which has to succeed to give an old file worth
        // keeping.
        FaultInjection::arm(QString::fromLatin1(FaultInjection::IniWrite));
        QVERIFY_THROWS_EXCEPTION(IoError, IniProfile::writeString(path, QStringLiteral("Dati Buono"),
                                                                  QStringLiteral("Valore"), QStringLiteral("9,00")));
        QCOMPARE(SchedeProva::contenuto(path), before);
    }

    void logoWriteFailureKeepsOldLogo()
    {
        TempProgramFolder folder;
        QImage red(10, 10, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(LogoStore::save(QStringLiteral("Mensa"), QStringLiteral("1"), red));
        const QString logo = LogoStore::fileFor(QStringLiteral("Mensa"), QStringLiteral("1"));
        const QByteArray before = SchedeProva::contenuto(logo);
        FaultInjection::arm(QString::fromLatin1(FaultInjection::LogoWrite));
        QImage blue(10, 10, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        // A failed logo save is reported by a false result, where the ini write above throws.
        QVERIFY(!LogoStore::save(QStringLiteral("Mensa"), QStringLiteral("1"), blue));
        QCOMPARE(SchedeProva::contenuto(logo), before);
    }
};

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
