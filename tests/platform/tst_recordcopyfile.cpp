// The local copy file of records kept elsewhere: which files are trusted,
// the mark kept while records change in place, the new copy renamed in
// whole, and readers kept out while an update holds the lock.
#include "platform/RecordCopyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

namespace {
constexpr int kSize = 37;

QByteArray recordOf(qint64 position, char tag = 'a')
{
    QByteArray r(kSize, tag);
    r.replace(0, 8, QByteArray::number(position).rightJustified(8, '0'));
    return r;
}

QByteArray recordsOf(qint64 from, qint64 to, char tag = 'a')
{
    QByteArray all;
    for (qint64 p = from; p <= to; ++p)
        all += recordOf(p, tag);
    return all;
}

bool buildWith(RecordCopyFile &f, const RecordCopyFile::Header &h, char tag = 'a')
{
    return f.build(h, [&](const RecordCopyFile::Append &append) {
        for (qint64 p = 1; p <= h.count; ++p)
            if (!append(recordOf(p, tag).constData()))
                return false;
        return true;
    });
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
}

class TestRecordCopyFile : public QObject
{
    Q_OBJECT
private slots:
    // A whole copy reads back; its header is what was written; a reader of
    // a copy is told when a piece is not in the file.
    void builtCopyReadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.copia"));
        RecordCopyFile f(path, kSize);
        QVERIFY(f.lock());
        QVERIFY(buildWith(f, {"server/1#x", 300, 4711}));
        RecordCopyFile::Header h;
        QVERIFY(f.readClean(&h));
        QCOMPARE(h.identity, QByteArray("server/1#x"));
        QCOMPARE(h.count, 300);
        QCOMPARE(h.syncPoint, 4711);
        f.unlock();

        RecordCopyReader r(kSize);
        QVERIFY(r.open(path));
        QByteArray block(300 * kSize, '\0');
        QVERIFY(r.read(1, 300, block.data()));
        QCOMPARE(block, recordsOf(1, 300));
        char one[kSize];
        for (qint64 p : {1, 150, 300, 2, 299}) {
            QVERIFY(r.record(p, one));
            QCOMPARE(QByteArray(one, kSize), recordOf(p));
        }
        QVERIFY(!r.record(301, one));
        QVERIFY(!r.read(300, 2, block.data()));
        // Only the copy and its lock file: no temporary file left.
        QCOMPARE(filesIn(dir.path()), QStringList({QStringLiteral("a.copia"), QStringLiteral("a.copia.blocco")}));
    }

    // An update in place: marked being updated (not trusted, also from
    // another handle) from its start until its end, then clean with the
    // new count and point; records past the old end and cut off alike.
    void updateInPlace_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("grown") << 340;
        QTest::newRow("shrunk") << 120;
        QTest::newRow("same count") << 200;
    }
    void updateInPlace()
    {
        QFETCH(int, count);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.copia"));
        RecordCopyFile f(path, kSize);
        QVERIFY(f.lock());
        QVERIFY(buildWith(f, {"id", 200, 10}));
        QVERIFY(f.beginUpdate());
        RecordCopyFile::Header h;
        QVERIFY(!RecordCopyFile(path, kSize).readClean(&h));
        QVERIFY(f.writeRecord(5, recordOf(5, 'b').constData()));
        for (qint64 p = 201; p <= count; ++p)
            QVERIFY(f.writeRecord(p, recordOf(p, 'c').constData()));
        QVERIFY(!RecordCopyFile(path, kSize).readClean(&h));
        QVERIFY(f.finishUpdate({"id", count, 25}));
        QVERIFY(RecordCopyFile(path, kSize).readClean(&h));
        QCOMPARE(h.count, count);
        QCOMPARE(h.syncPoint, 25);
        QCOMPARE(QFileInfo(path).size(), RecordCopyFile::kHeaderSize + qint64(count) * kSize);
        f.unlock();
        QByteArray expected = recordsOf(1, qMin(200, count));
        expected.replace(4 * kSize, kSize, recordOf(5, 'b'));
        if (count > 200)
            expected += recordsOf(201, count, 'c');
        RecordCopyReader r(kSize);
        QVERIFY(r.open(path));
        QByteArray all(count * kSize, '\0');
        QVERIFY(r.read(1, count, all.data()));
        QCOMPARE(all, expected);

        // A new sync point alone: clean, the records untouched.
        QVERIFY(f.lock());
        QVERIFY(f.writeSyncPoint({"id", count, 30}));
        QVERIFY(f.readClean(&h));
        QCOMPARE(h.syncPoint, 30);
    }

    // A copy whose building fails midway (the source gives up) or throws:
    // the copy before stays as it was, trusted, and no temporary file is
    // left.
    void failedBuildKeepsTheOldCopy_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("gives up") << false;
        QTest::newRow("throws") << true;
    }
    void failedBuildKeepsTheOldCopy()
    {
        QFETCH(bool, throws);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.copia"));
        RecordCopyFile f(path, kSize);
        QVERIFY(f.lock());
        QVERIFY(buildWith(f, {"old", 50, 1}));
        const auto fill = [&](const RecordCopyFile::Append &append) {
            for (qint64 p = 1; p <= 40; ++p)
                append(recordOf(p, 'z').constData());
            if (throws)
                throw std::runtime_error("source lost");
            return false;
        };
        bool thrown = false;
        try {
            QVERIFY(!f.build({"new", 80, 2}, fill));
        } catch (const std::runtime_error &) {
            thrown = true;
        }
        QCOMPARE(thrown, throws);
        RecordCopyFile::Header h;
        QVERIFY(f.readClean(&h));
        QCOMPARE(h.identity, QByteArray("old"));
        QCOMPARE(h.count, 50);
        // Fewer records given than the header counts: not whole, not kept.
        QVERIFY(!f.build({"new", 80, 2}, [&](const RecordCopyFile::Append &append) {
            for (qint64 p = 1; p <= 79; ++p)
                append(recordOf(p).constData());
            return true;
        }));
        QVERIFY(f.readClean(&h));
        QCOMPARE(h.identity, QByteArray("old"));
        QCOMPARE(filesIn(dir.path()), QStringList({QStringLiteral("a.copia"), QStringLiteral("a.copia.blocco")}));
    }

    // A reader waits while an update holds the lock, so it never reads a
    // record half written; it reads the update's records once it is done.
    void readerWaitsForAnUpdate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.copia"));
        RecordCopyFile f(path, kSize);
        QVERIFY(f.lock());
        QVERIFY(buildWith(f, {"id", 10, 1}));
        f.unlock();
        RecordCopyReader r(kSize);
        QVERIFY(r.open(path));

        QVERIFY(f.lock());
        QVERIFY(f.beginUpdate());
        QVERIFY(f.writeRecord(3, recordOf(3, 'n').constData()));
        std::atomic<bool> done{false};
        QByteArray got(kSize, '\0');
        std::thread reader([&] {
            r.read(3, 1, got.data());
            done = true;
        });
        QTest::qWait(300);
        const bool waited = !done;
        QVERIFY(f.finishUpdate({"id", 10, 2}));
        f.unlock();
        reader.join();
        QVERIFY2(waited, "the reader read while the update held the lock");
        QCOMPARE(got, recordOf(3, 'n'));
    }
};

QTEST_GUILESS_MAIN(TestRecordCopyFile)
#include "tst_recordcopyfile.moc"
