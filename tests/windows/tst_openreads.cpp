#include "platform/BlockCache.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A file the program holds open for reading (the search's view of an
// archive, any file it reads) may be removed meanwhile, here or by another
// workstation's program: on Linux always; on Windows only when every open of
// the file shares deleting, which Qt's own opens do not. Built for Windows
// and run under Wine too.
class TestOpenReads : public QObject
{
    Q_OBJECT
private slots:
    void removedWhileOpen_data()
    {
        QTest::addColumn<bool>("blockCache");
        QTest::newRow("the search's block cache") << true;
        QTest::newRow("a file opened for reading") << false;
    }

    void removedWhileOpen()
    {
        QFETCH(bool, blockCache);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mensa Città.eur"));
        QString error;
        QVERIFY2(FileSystem::writeAtomically(path, QByteArray(40000, 'a'), &error), qPrintable(error));
        BlockCache cache(1024, 2);
        QFile file;
        if (blockCache) {
            QVERIFY(cache.open(path));
            char first[16];
            QVERIFY(cache.read(0, sizeof first, first));
            QCOMPARE(QByteArray(first, sizeof first), QByteArray(sizeof first, 'a'));
        } else {
            QVERIFY(FileSystem::openForReading(file, path));
            QCOMPARE(file.read(16), QByteArray(16, 'a'));
        }
        QVERIFY2(FileSystem::removeFile(path, &error), qPrintable(error));
        cache.close();
        file.close();
        QVERIFY(!FileSystem::exists(path));
    }

    void missingFileOpensNothing()
    {
        QTemporaryDir dir;
        QFile file;
        QVERIFY(!FileSystem::openForReading(file, dir.filePath(QStringLiteral("nessuno.ini"))));
        QVERIFY(!file.isOpen());
        BlockCache cache;
        QVERIFY(!cache.open(dir.filePath(QStringLiteral("nessuno.eur"))));
    }
};

QTEST_GUILESS_MAIN(TestOpenReads)
#include "tst_openreads.moc"
