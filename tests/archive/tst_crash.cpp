#include "archive/Archivio.h"
#include "archive/OverwriteJournal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "support/RecordPattern.h"

// A writer killed at any moment (power cut, task manager) never damages a
// record that was whole before, and a trailing partial record is ignored and
// replaced by the next append.
class TestCrash : public QObject
{
    Q_OBJECT
private slots:
    void killedWriterLeavesWholeRecords()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("crash.eur"));
        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/helper_appender");
        QRandomGenerator rng(20261215);
        for (int round = 0; round < 40; ++round) {
            QProcess writer;
            const bool overwrite = round % 3 == 2;
            QStringList args{path, QStringLiteral("100000"), QStringLiteral("R%1").arg(round)};
            if (overwrite)
                args << QStringLiteral("overwrite");
            const QFileInfo before(path);
            const qint64 sizeBefore = before.exists() ? before.size() : -1;
            const QDateTime timeBefore = before.exists() ? before.lastModified() : QDateTime();
            writer.start(helper, args);
            QVERIFY(writer.waitForStarted());
            // The kill must come while records are being written, however
            // slowly the writer starts (a sanitized build starts slowly).
            QDeadlineTimer startUp(10000);
            for (;;) {
                const QFileInfo now(path);
                if ((now.exists() && (now.size() != sizeBefore || now.lastModified() != timeBefore))
                    || startUp.hasExpired())
                    break;
                QThread::msleep(1);
            }
            QThread::msleep(rng.bounded(5, 60));
            writer.kill();
            QVERIFY(writer.waitForFinished());

            TArchivio a;
            a.Apri(path);
            const int count = a.NumeroSchede();
            for (int n = 1; n <= count; ++n) {
                const TScheda s = a.LeggiScheda(n);
                QVERIFY2(s[TScheda::Note] == notePattern(s[TScheda::Dipendente], s[TScheda::Numero].toInt()),
                         qPrintable(QStringLiteral("round %1, record %2 damaged").arg(round).arg(n)));
                QCOMPARE(s[TScheda::Incassato], incassatoNo());
            }
            a.Chiudi();
        }
        QVERIFY(QFileInfo(path).size() >= 1055);
    }

    void interruptedOverwriteIsFinishedOnOpening()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("j.eur"));
        TArchivio a;
        a.Apri(path);
        TScheda s;
        s[TScheda::Dipendente] = QStringLiteral("Vecchio");
        a.AccodaScheda(s);
        a.AccodaScheda(s);
        // Make a journal the way an overwrite does, then "crash" before the
        // write in place: copy the journal aside while the write succeeds.
        TScheda nuovo;
        nuovo[TScheda::Dipendente] = QStringLiteral("Nuovo");
        a.ScriviScheda(2, nuovo);
        a.Chiudi();
        OverwriteJournal j;
        j.archiveFileName = QStringLiteral("j.eur");
        j.archiveSize = 2110;
        j.posizione = 2;
        j.before = s.encode();
        j.after = nuovo.encode();
        const QByteArray journal = j.encode();
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(1055);
            f.write(s.encode().left(600)); // half old, half new, as a cut-off write leaves it
            QFile jf(path + QStringLiteral(".jnl"));
            QVERIFY(jf.open(QIODevice::WriteOnly));
            jf.write(journal);
        }
        a.Apri(path);
        QCOMPARE(a.LeggiScheda(2), nuovo);
        QCOMPARE(a.LeggiScheda(1)[TScheda::Dipendente], QStringLiteral("Vecchio"));
        a.Chiudi();
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".jnl")));

        // A journal cut short is ignored and removed; the archive is left alone.
        {
            QFile jf(path + QStringLiteral(".jnl"));
            QVERIFY(jf.open(QIODevice::WriteOnly));
            jf.write(journal.left(300));
        }
        a.Apri(path);
        QCOMPARE(a.LeggiScheda(2), nuovo);
        a.Chiudi();
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".jnl")));
    }

    void partialTailIsReplacedByNextAppend()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tail.eur"));
        TArchivio a;
        a.Apri(path);
        TScheda s;
        s[TScheda::Dipendente] = QStringLiteral("T");
        s[TScheda::Numero] = QStringLiteral("1");
        s[TScheda::Note] = notePattern(QStringLiteral("T"), 1);
        a.AccodaScheda(s);
        a.Chiudi();
        // Half a record, as a writer cut off in the middle would leave it.
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            f.write(s.encode().left(500));
        }
        a.Apri(path);
        QCOMPARE(a.NumeroSchede(), 1);
        s[TScheda::Numero] = QStringLiteral("2");
        s[TScheda::Note] = notePattern(QStringLiteral("T"), 2);
        QCOMPARE(a.AccodaScheda(s), 2);
        QCOMPARE(a.LeggiScheda(2), s);
        a.Chiudi();
        QCOMPARE(QFileInfo(path).size(), 2110);
    }
};

QTEST_GUILESS_MAIN(TestCrash)
#include "tst_crash.moc"
