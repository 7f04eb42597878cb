/*
 * Exercises TArchivio against real files, checking what its calls return and then the bytes left
 * on disk. An archive here is a plain run of 1055-byte records with no header, so file size and
 * record count follow from each other, and positions start at 1. Each test sets up its own
 * temporary folder, so tests share no state. The usual path is Apri, then reads or writes by
 * position, then Chiudi, after which the file is measured or read back. Refused operations are
 * expected to throw IoError, and where the file could have changed, its size or content is checked
 * as well.
 */
#include "archive/Archivio.h"
#include "platform/Errors.h"
#include "support/TempProgramFolder.h"
#include "support/SchedeProva.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Builds a record with just the fields these tests look at. Leaving out numero passes a null
// string for that field.
TScheda scheda(const QString &name, const QString &numero = QString())
{
    return SchedeProva::scheda(
        {{TScheda::Dipendente, name}, {TScheda::Numero, numero}, {TScheda::Incassato, incassatoNo()}});
}
}

class TestArchivio : public QObject
{
    Q_OBJECT
private slots:
    // Crea takes a bare name while Apri takes a path, so the test first checks that pathFor leads
    // to the same file in the temporary folder.
    void createdArchiveIsEmptyAndGrowsByRecords()
    {
        TempProgramFolder folder;
        TArchivio::Crea(QStringLiteral("Mensa"));
        const QString path = folder.file(QStringLiteral("Mensa.eur"));
        QCOMPARE(TArchivio::pathFor(QStringLiteral("Mensa")), path);
        // A new archive is zero bytes long, which is why two appended records later give exactly 2
        // * 1055 = 2110.
        QCOMPARE(QFileInfo(path).size(), 0);
        TArchivio a;
        a.Apri(path);
        QCOMPARE(a.NumeroSchede(), 0);
        QCOMPARE(a.AccodaScheda(scheda(QStringLiteral("Rossi"))), 1);
        QCOMPARE(a.AccodaScheda(scheda(QStringLiteral("Bianchi"))), 2);
        a.Chiudi();
        QCOMPARE(QFileInfo(path).size(), 2110);
        a.Apri(path);
        // The position returned by AccodaScheda is the one LeggiScheda accepts, and it still holds
        // after closing and reopening.
        QCOMPARE(a.LeggiScheda(2)[TScheda::Dipendente], QStringLiteral("Bianchi"));
        a.Chiudi();
    }

    void createRefusesAnExistingFile()
    {
        TempProgramFolder folder;
        TArchivio::Crea(QStringLiteral("Mensa"));
        QVERIFY_THROWS_EXCEPTION(IoError, TArchivio::Crea(QStringLiteral("Mensa")));
    }

    void trailingPartialRecordIsIgnoredAndOverwritten()
    {
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("p.eur"));
        {
            // The inner block destroys f before the archive opens the same path, so its buffered
            // bytes are already in the file.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(scheda(QStringLiteral("Uno")).encode());
            // One whole record plus 945 filler bytes makes 2000, which is 110 short of a second
            // record.
            f.write(QByteArray(2000 - 1055, 'x'));
        }
        TArchivio a;
        a.Apri(path);
        QCOMPARE(a.NumeroSchede(), 1);
        QVERIFY_THROWS_EXCEPTION(IoError, a.LeggiScheda(2));
        // The append takes position 2, at offset 1055, and not the end of the file at 2000. The
        // size of 2110 below proves it: appending at the end would give 3055.
        QCOMPARE(a.AccodaScheda(scheda(QStringLiteral("Due"))), 2);
        a.Chiudi();
        QCOMPARE(QFileInfo(path).size(), 2110);
        a.Apri(path);
        QCOMPARE(a.LeggiScheda(2)[TScheda::Dipendente], QStringLiteral("Due"));
        a.Chiudi();
    }

    void blockAppendLandsAfterTheLastWholeRecord_data()
    {
        QTest::addColumn<int>("partial");
        QTest::addColumn<int>("count");
        QTest::newRow("after whole records") << 0 << 3;
        // The 400 filler bytes start at offset 1055 and are covered by the first new record, so
        // the file ends at 3 * 1055 = 3165.
        QTest::newRow("over a trailing partial record") << 400 << 2;
        // An empty block adds nothing, yet the call still returns 2, the position where a first
        // record would have gone.
        QTest::newRow("empty block") << 0 << 0;
    }

    void blockAppendLandsAfterTheLastWholeRecord()
    {
        QFETCH(int, partial);
        QFETCH(int, count);
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("blocco.eur"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(scheda(QStringLiteral("Primo")).encode());
            f.write(QByteArray(partial, 'x'));
        }
        QByteArray block;
        for (int i = 0; i < count; ++i)
            block += scheda(QStringLiteral("B%1").arg(i)).encode();
        TArchivio a;
        a.Apri(path);
        // The result is the position of the block's first record, not the number of records added.
        QCOMPARE(a.AccodaBlocco(block), 2);
        QCOMPARE(a.NumeroSchede(), 1 + count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(a.LeggiScheda(2 + i)[TScheda::Dipendente], QStringLiteral("B%1").arg(i));
        a.Chiudi();
        QCOMPARE(QFileInfo(path).size(), qint64(1 + count) * TScheda::kSize);
    }

    void blockAppendRefusesAPartialRecord()
    {
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("blocco.eur"));
        TArchivio a;
        a.Apri(path);
        a.AccodaScheda(scheda(QStringLiteral("Primo")));
        // The block is one byte longer than a record. It is refused whole: the size check below
        // shows that not even its first 1055 bytes were written.
        QVERIFY_THROWS_EXCEPTION(IoError, a.AccodaBlocco(QByteArray(TScheda::kSize + 1, 'x')));
        a.Chiudi();
        QCOMPARE(QFileInfo(path).size(), qint64(TScheda::kSize));
    }

    void overwriteChangesOnlyItsRecord()
    {
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("five.eur"));
        TArchivio a;
        a.Apri(path);
        for (int i = 1; i <= 5; ++i)
            a.AccodaScheda(scheda(QStringLiteral("N%1").arg(i)));
        a.Chiudi();
        // Taken after Chiudi and before the overwrite, so the two snapshots differ by that one
        // write.
        const QByteArray before = SchedeProva::contenuto(path);
        a.Apri(path);
        a.ScriviScheda(3, scheda(QStringLiteral("Nuovo"), QStringLiteral("33")));
        a.Chiudi();
        const QByteArray after = SchedeProva::contenuto(path);
        QCOMPARE(after.size(), 5275);
        // Record 3 starts at 2 * 1055 = 2110 and ends before 3165, so these two comparisons cover
        // every byte outside it.
        QCOMPARE(after.left(2110), before.left(2110));
        QCOMPARE(after.mid(3165), before.mid(3165));
        // Without this check, an overwrite that did nothing would pass the two comparisons above.
        QVERIFY(after.mid(2110, 1055) != before.mid(2110, 1055));
        QCOMPARE(TScheda::decode(after.mid(2110, 1055))[TScheda::Numero], QStringLiteral("33"));
    }

    void openCreatesMissingFile()
    {
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("nuovo.eur"));
        TArchivio a;
        a.Apri(path);
        a.Chiudi();
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(QFileInfo(path).size(), 0);
    }

    // The first two rows make Apri fail. The last two share the final branch of the test, where
    // the file opens and the read fails.
    void failingSteps_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder in place of file") << "folder";
        QTest::newRow("path through a file") << "throughfile";
        QTest::newRow("read beyond end") << "beyond";
        QTest::newRow("read position zero") << "zero";
    }
    void failingSteps()
    {
        QFETCH(QString, kind);
        TempProgramFolder folder;
        TArchivio a;
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(folder.file(QStringLiteral("dir.eur"))));
            QVERIFY_THROWS_EXCEPTION(IoError, a.Apri(folder.file(QStringLiteral("dir.eur"))));
        } else if (kind == QLatin1String("throughfile")) {
            // Opening and closing creates plain.eur as an ordinary file, which the next path then
            // tries to use as a folder.
            a.Apri(folder.file(QStringLiteral("plain.eur")));
            a.Chiudi();
            QVERIFY_THROWS_EXCEPTION(IoError, a.Apri(folder.file(QStringLiteral("plain.eur/x.eur"))));
        } else {
            a.Apri(folder.file(QStringLiteral("one.eur")));
            a.AccodaScheda(scheda(QStringLiteral("Uno")));
            // With one record stored, 0 lies just below the valid range and 2 just above it.
            QVERIFY_THROWS_EXCEPTION(IoError, a.LeggiScheda(kind == QLatin1String("zero") ? 0 : 2));
            a.Chiudi();
        }
    }

    void deleteLeavesCompanionFiles()
    {
        TempProgramFolder folder;
        TArchivio::Crea(QStringLiteral("Mensa"));
        QFile ini(folder.file(QStringLiteral("Mensa.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.close();
        QVERIFY(QDir().mkpath(folder.file(QStringLiteral("Logo_Ditta"))));
        QFile logo(folder.file(QStringLiteral("Logo_Ditta/Mensa_Foto_1.jpg")));
        QVERIFY(logo.open(QIODevice::WriteOnly));
        logo.close();
        // Elimina takes the full path, unlike Crea. The settings file and the picture share the
        // archive's name but must survive.
        TArchivio::Elimina(folder.file(QStringLiteral("Mensa.eur")));
        QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("Mensa.eur"))));
        QVERIFY(QFileInfo::exists(folder.file(QStringLiteral("Mensa.ini"))));
        QVERIFY(QFileInfo::exists(folder.file(QStringLiteral("Logo_Ditta/Mensa_Foto_1.jpg"))));
        // Deleting an archive that is already gone is reported as an error, not passed over.
        QVERIFY_THROWS_EXCEPTION(IoError, TArchivio::Elimina(folder.file(QStringLiteral("Mensa.eur"))));
    }

    // Another workstation deleted the archive and created it again: a save
    // of record 4 must not write blank records 1 to 3 and record 4.
    void overwritePastTheEndIsRefused()
    {
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("Mensa.eur"));
        TArchivio a;
        a.Apri(path);
        a.AccodaScheda(scheda(QStringLiteral("Rossi")));
        QVERIFY_THROWS_EXCEPTION(IoError, a.ScriviScheda(4, scheda(QStringLiteral("Bianchi"))));
        // Position 2 is where an append would go, so this pins the boundary: an overwrite does not
        // extend the file even by one adjoining record.
        QVERIFY_THROWS_EXCEPTION(IoError, a.ScriviScheda(2, scheda(QStringLiteral("Bianchi"))));
        a.Chiudi();
        QCOMPARE(QFileInfo(path).size(), 1055);
        QCOMPARE(TScheda::decode(SchedeProva::contenuto(path))[TScheda::Dipendente], QStringLiteral("Rossi"));
    }

#ifndef Q_OS_WIN
    // An archive name that is a link pointing nowhere: opening it must not
    // create a file wherever the link points. (Windows makes no symbolic link
    // without privileges, QFile::link makes a shortcut file there, and Wine
    // makes none at all.)
    void danglingLinkIsNotFollowed()
    {
        TempProgramFolder folder;
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath(QStringLiteral("fuori.eur"));
        const QString path = folder.file(QStringLiteral("Mensa.eur"));
        // The link is made although its target does not exist. The target sits in a second
        // temporary folder, so a file created through the link would show up there.
        QVERIFY(QFile::link(outside, path));
        TArchivio a;
        QVERIFY_THROWS_EXCEPTION(IoError, a.Apri(path));
        QVERIFY(!QFile::exists(outside));
        // The link itself must also stay in place, not be replaced by a new archive.
        QVERIFY(QFileInfo(path).isSymLink());
    }
#endif

    // A sparse file of 3 TB holds more records than a position can number:
    // it is refused, never counted as a negative number or appended to.
    void hugeSparseArchiveIsRefused()
    {
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("Enorme.eur"));
        // Divided by 1055 this gives about 3.13 billion records, above the 2,147,483,647 that a
        // signed 32-bit int can hold.
        const qint64 size = 3LL * 1024 * 1024 * 1024 * 1024;
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(size));
        }
        TArchivio a;
        // Opening succeeds; the refusal comes when the records have to be counted, which an append
        // needs too.
        a.Apri(path);
        QVERIFY_THROWS_EXCEPTION(IoError, a.NumeroSchede());
        QVERIFY_THROWS_EXCEPTION(IoError, a.AccodaScheda(scheda(QStringLiteral("Rossi"))));
        a.Chiudi();
        QCOMPARE(QFileInfo(path).size(), size);
    }

    void bulkReadMatchesSingleReads()
    {
        TempProgramFolder folder;
        TArchivio a;
        a.Apri(folder.file(QStringLiteral("b.eur")));
        for (int i = 1; i <= 7; ++i)
            a.AccodaScheda(scheda(QStringLiteral("N%1").arg(i)));
        // The arguments are the first position and the count, so this reads records 3 to 6 as one
        // run of bytes.
        const QByteArray block = a.LeggiBlocco(3, 4);
        QCOMPARE(block.size(), 4 * 1055);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(TScheda::decode(block.constData() + i * 1055), a.LeggiScheda(3 + i));
        // Records 5 to 8 are asked for but 7 exist. The call throws instead of returning the three
        // it could read.
        QVERIFY_THROWS_EXCEPTION(IoError, a.LeggiBlocco(5, 4));
        a.Chiudi();
    }
};

QTEST_GUILESS_MAIN(TestArchivio)
#include "tst_archivio.moc"
