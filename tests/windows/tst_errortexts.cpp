#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The failures the user meets most, with the same Italian texts whatever the
// system: built for Linux and for Windows, where they come from the Windows
// error codes (run under Wine). Also a path longer than Windows' old limit
// of 260 characters, which is written and replaced as any other.
class TestErrorTexts : public QObject
{
    Q_OBJECT
private slots:
    void sameTexts_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("text");
        QTest::newRow("file exists") << "exists" << QStringLiteral("Il file esiste gi\u00E0.");
        QTest::newRow("folder missing") << "missing" << QStringLiteral("Il file o la cartella non esiste.");
        QTest::newRow("a folder of that name")
            << "folder" << QStringLiteral("Il nome indica una cartella, non un file.");
        QTest::newRow("name too long") << "long" << QStringLiteral("Il nome del file \u00E8 troppo lungo.");
    }
    void sameTexts()
    {
        QFETCH(QString, situation);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QString error;
        bool ok = true;
        if (situation == QLatin1String("exists")) {
            QVERIFY(FileSystem::createEmpty(dir.filePath(QStringLiteral("Città.eur")), nullptr));
            ok = FileSystem::createEmpty(dir.filePath(QStringLiteral("Città.eur")), &error);
        } else if (situation == QLatin1String("missing")) {
            ok = FileSystem::createEmpty(dir.filePath(QStringLiteral("manca/a.eur")), &error);
        } else if (situation == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Mensa.ini")));
            ok = FileSystem::writeAtomically(dir.filePath(QStringLiteral("Mensa.ini")), "x", &error);
        } else {
            ok = FileSystem::createEmpty(dir.filePath(QString(300, QLatin1Char('n'))), &error);
        }
        QVERIFY(!ok);
        QCOMPARE(error, text);
    }

    void pathLongerThan260()
    {
        QTemporaryDir dir;
        QString folder = dir.path();
        while (folder.size() < 300)
            folder += QStringLiteral("/cartella àèìòù");
        QVERIFY(FileSystem::makePath(folder));
        const QString path = folder + QStringLiteral("/Mensa Città.ini");
        QVERIFY(path.size() > 260);
        QString error;
        QVERIFY2(FileSystem::writeAtomically(path, "primo", &error), qPrintable(error));
        QVERIFY2(FileSystem::writeAtomically(path, "secondo", &error), qPrintable(error));
        QByteArray read;
        QVERIFY(FileSystem::readAll(path, &read));
        QCOMPARE(read, QByteArray("secondo"));
        // Nothing left beside it: the temporary file was renamed over the old one.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Mensa Città.ini")});
    }
};

QTEST_GUILESS_MAIN(TestErrorTexts)
#include "tst_errortexts.moc"
