// The overwrite journal: replayed only onto the archive and the state it was
// written for, and not needed where it cannot be written.
#include "archive/Archivio.h"
#include "platform/Errors.h"

#include "support/SmallDisk.h"
#include "support/SchedeProva.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
TScheda record(const QString &who, int n)
{
    return SchedeProva::numerata(n, {{TScheda::Dipendente, QStringLiteral("%1 %2").arg(who).arg(n)}});
}

void fill(const QString &path, const QString &who, int count)
{
    QList<TScheda> schede;
    for (int n = 1; n <= count; ++n)
        schede.append(record(who, n));
    SchedeProva::accoda(path, schede);
}

// Record 3 of a four-record archive is being overwritten when the writer
// dies: the journal stays beside the archive, record 3 is half written.
bool killMidOverwrite(const QString &path)
{
    QProcess writer;
    writer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/helper_killed_overwrite"),
                 {path, QStringLiteral("3"), QString::number(2 * 1055 + 400), QStringLiteral("Nuovo")});
    return writer.waitForFinished(30000) && writer.exitStatus() == QProcess::CrashExit
           && QFile::exists((path + QStringLiteral(".jnl")));
}
}

class TestJournal : public QObject
{
    Q_OBJECT
private slots:
    void interruptedOverwriteIsFinished()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mensa.eur"));
        fill(path, QStringLiteral("Mensa"), 4);
        const QByteArray before = SchedeProva::contenuto(path);
        QVERIFY(killMidOverwrite(path));
        QVERIFY(SchedeProva::contenuto(path) != before);

        TArchivio a;
        a.Apri(path);
        QCOMPARE(a.LeggiScheda(3)[TScheda::Dipendente], QStringLiteral("Nuovo"));
        for (int n : {1, 2, 4})
            QCOMPARE(a.LeggiScheda(n), record(QStringLiteral("Mensa"), n));
        a.Chiudi();
        QVERIFY(!QFile::exists((path + QStringLiteral(".jnl"))));
    }

    // The journal of Mensa.eur reaches a file it was not written for.
    void journalOfAnotherFileOrStateIsSetAside_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("renamed beside another archive") << "renamed";
        QTest::newRow("backup with fewer records copied over the archive") << "shorter";
        QTest::newRow("backup with more records copied over the archive") << "longer";
        QTest::newRow("older copy of the same size copied over the archive") << "older";
    }
    void journalOfAnotherFileOrStateIsSetAside()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString mensa = dir.filePath(QStringLiteral("Mensa.eur"));
        fill(mensa, QStringLiteral("Mensa"), 4);
        QVERIFY(killMidOverwrite(mensa));
        const QString journal = (mensa + QStringLiteral(".jnl"));

        QString target = mensa;
        if (how == QLatin1String("renamed")) {
            target = dir.filePath(QStringLiteral("Altro.eur"));
            fill(target, QStringLiteral("Altro"), 4);
            QVERIFY(QFile::rename(journal, (target + QStringLiteral(".jnl"))));
        } else {
            QFile::remove(mensa);
            fill(mensa, QStringLiteral("Copia"), how == QLatin1String("shorter") ? 2 : how == QLatin1String("longer") ? 6 : 4);
        }
        const QByteArray before = SchedeProva::contenuto(target);

        TArchivio a;
        a.Apri(target);
        a.Chiudi();
        QCOMPARE(SchedeProva::contenuto(target), before);
        QVERIFY(!QFile::exists((target + QStringLiteral(".jnl"))));
        // Kept aside for whoever wants to look at it, never applied.
        QVERIFY(QFile::exists((target + QStringLiteral(".jnl.scartato"))));
        a.Apri(target);
        a.Chiudi();
        QCOMPARE(SchedeProva::contenuto(target), before);
    }

    // No journal can be written (a full disk, a folder where no new file can
    // be made): the record is written in place, which needs no new space.
    void overwriteWithoutRoomForTheJournal_data()
    {
        QTest::addColumn<QString>("options");
        QTest::newRow("disk full") << "";
        QTest::newRow("no new file can be made") << "nr_inodes=2";
    }
    void overwriteWithoutRoomForTheJournal()
    {
        QFETCH(QString, options);
        SmallDisk disk(256 * 1024, options);
        QVERIFY2(disk.isMounted(), qPrintable(disk.errorString()));
        const QString path = disk.path() + QStringLiteral("/Mensa.eur");
        fill(path, QStringLiteral("Mensa"), 4);
        if (options.isEmpty())
            QVERIFY(disk.fillLeaving(0));
        else
            QVERIFY(!QFile(disk.path() + QStringLiteral("/prova")).open(QIODevice::WriteOnly));

        TArchivio a;
        a.Apri(path);
        a.ScriviScheda(2, record(QStringLiteral("Nuovo"), 2));
        a.Chiudi();
        a.Apri(path);
        QCOMPARE(a.NumeroSchede(), 4);
        QCOMPARE(a.LeggiScheda(2), record(QStringLiteral("Nuovo"), 2));
        QCOMPARE(a.LeggiScheda(3), record(QStringLiteral("Mensa"), 3));
        a.Chiudi();
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
