#include "archive/Archivio.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "support/RecordPattern.h"
#include "support/SchedeProva.h"

// Two programs share one archive (the office's network folder): one appends
// vouchers while the other overwrites existing ones. Every record must come
// back whole, none may be lost. Built for Windows too, where the lock is
// LockFileEx and run under Wine as two Windows processes.
class TestSharedArchive : public QObject
{
    Q_OBJECT
private slots:
    void appendAndOverwriteAtOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mensa Città.eur"));
        const int seeded = 40, perProcess = 300;
        QList<TScheda> start;
        for (int i = 1; i <= seeded; ++i)
            start.append(SchedeProva::numerata(
                i, {{TScheda::Dipendente, QStringLiteral("S")}, {TScheda::Note, notePattern(QStringLiteral("S"), i)}}));
        QVERIFY(SchedeProva::scriviArchivio(path, start));

        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/helper_appender");
        QProcess appender, overwriter;
        appender.start(helper, {path, QString::number(perProcess), QStringLiteral("A")});
        overwriter.start(helper, {path, QString::number(perProcess), QStringLiteral("B"), QStringLiteral("overwrite")});
        QVERIFY(appender.waitForFinished(300000));
        QVERIFY(overwriter.waitForFinished(300000));
        QVERIFY2(appender.exitCode() == 0, appender.readAllStandardError().constData());
        QVERIFY2(overwriter.exitCode() == 0, overwriter.readAllStandardError().constData());

        const QList<TScheda> schede = SchedeProva::leggiArchivio(path);
        QCOMPARE(schede.size(), seeded + perProcess);
        QSet<int> appended;
        int overwritten = 0;
        for (const TScheda &s : schede) {
            // A torn record mixes two writers' notes, or a note with another number.
            QCOMPARE(s[TScheda::Note], notePattern(s[TScheda::Dipendente], s[TScheda::Numero].toInt()));
            if (s[TScheda::Dipendente] == QLatin1String("A")) {
                // An append that landed on another's place would show twice.
                QVERIFY2(!appended.contains(s[TScheda::Numero].toInt()), qPrintable(s[TScheda::Numero]));
                appended.insert(s[TScheda::Numero].toInt());
            } else if (s[TScheda::Dipendente] == QLatin1String("B")) {
                ++overwritten;
            }
        }
        QVERIFY(overwritten > 0);
    }
};

QTEST_GUILESS_MAIN(TestSharedArchive)
#include "tst_sharedarchive.moc"
