/*
 * Runs two helper processes that append to one archive in a temporary folder, then, once both have
 * exited, reads it back here and checks the records' number, content and identity.
 */
#include "archive/Archivio.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "support/RecordPattern.h"
#include "support/SchedeProva.h"

// Two programs sharing one archive (over a network folder, say) append at
// the same time: every voucher must survive, none may overwrite another.
class TestConcurrency : public QObject
{
    Q_OBJECT
private slots:
    void twoProcessesAppendWithoutLosingRecords()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shared.eur"));
        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/helper_appender");
        const int perProcess = 1000;
        QProcess first, second;
        // Both are started before either is waited for; waiting in between would run them one
        // after the other and test no overlap.
        first.start(helper, {path, QString::number(perProcess), QStringLiteral("A")});
        second.start(helper, {path, QString::number(perProcess), QStringLiteral("B")});
        QVERIFY(first.waitForFinished(120000));
        QVERIFY(second.waitForFinished(120000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);

        const QList<TScheda> schede = SchedeProva::leggiArchivio(path);
        QCOMPARE(schede.size(), 2 * perProcess);
        QSet<QString> seen;
        for (const TScheda &s : schede) {
            // The note is recomputed from the record's own name and number, so a record mixing two
            // writers' fields fails.
            QCOMPARE(s[TScheda::Note], notePattern(s[TScheda::Dipendente], s[TScheda::Numero].toInt()));
            QCOMPARE(s[TScheda::Incassato], incassatoNo());
            // Both helpers use the same numbers, so the letter keeps A#17 and B#17 apart; a
            // repeated record collapses in the set and leaves it under 2000.
            seen.insert(s[TScheda::Dipendente] + QLatin1Char('#') + s[TScheda::Numero]);
        }
        QCOMPARE(seen.size(), 2 * perProcess);
        for (int i = 1; i <= perProcess; ++i) {
            QVERIFY(seen.contains(QStringLiteral("A#%1").arg(i)));
            QVERIFY(seen.contains(QStringLiteral("B#%1").arg(i)));
        }
    }
};

QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
