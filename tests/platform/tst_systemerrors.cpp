// Failures of the operating system reach the user in Italian.
#include "platform/FileSystem.h"

#include "support/FileSizeLimit.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

class TestSystemErrors : public QObject
{
    Q_OBJECT
private slots:
    void italianTexts_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("text");
        QTest::newRow("file exists") << "exists" << QStringLiteral("Il file esiste gi\u00E0.");
        QTest::newRow("name too long") << "long" << QStringLiteral("Il nome del file \u00E8 troppo lungo.");
        QTest::newRow("folder missing") << "missing" << QStringLiteral("Il file o la cartella non esiste.");
        QTest::newRow("a folder of that name") << "folder" << QStringLiteral("Il nome indica una cartella, non un file.");
        QTest::newRow("disk full") << "full" << QStringLiteral("Spazio insufficiente sul disco.");
        QTest::newRow("read-only disk") << "readonly" << QStringLiteral("Il disco \u00E8 protetto da scrittura.");
        QTest::newRow("file size limit") << "limit" << QStringLiteral("Il file supera la dimensione massima consentita.");
    }
    void italianTexts()
    {
        QFETCH(QString, situation);
        QFETCH(QString, text);
        QTemporaryDir dir;
        SmallDisk disk(64 * 1024);
        QVERIFY2(disk.isMounted(), qPrintable(disk.errorString()));
        QString error;
        bool ok = true;
        if (situation == QLatin1String("exists")) {
            QVERIFY(FileSystem::createEmpty(dir.filePath(QStringLiteral("a.eur")), nullptr));
            ok = FileSystem::createEmpty(dir.filePath(QStringLiteral("a.eur")), &error);
        } else if (situation == QLatin1String("long")) {
            ok = FileSystem::createEmpty(dir.filePath(QString(300, QLatin1Char('n'))), &error);
        } else if (situation == QLatin1String("missing")) {
            ok = FileSystem::createEmpty(dir.filePath(QStringLiteral("manca/a.eur")), &error);
        } else if (situation == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Mensa.ini")));
            ok = FileSystem::writeAtomically(dir.filePath(QStringLiteral("Mensa.ini")), "x", &error);
        } else if (situation == QLatin1String("full")) {
            QVERIFY(disk.fillLeaving(0));
            ok = FileSystem::writeAtomically(disk.path() + QStringLiteral("/Mensa.ini"), QByteArray(10000, 'x'), &error);
        } else if (situation == QLatin1String("readonly")) {
            QVERIFY(::mount("tmpfs", QFile::encodeName(disk.path()).constData(), "tmpfs",
                            MS_REMOUNT | MS_RDONLY, nullptr) == 0);
            ok = FileSystem::createEmpty(disk.path() + QStringLiteral("/a.eur"), &error);
        } else {
            FileSizeLimit limit(100);
            ok = FileSystem::writeAtomically(dir.filePath(QStringLiteral("Mensa.ini")), QByteArray(1000, 'x'), &error);
        }
        QVERIFY(!ok);
        QCOMPARE(error, text);
    }
};

QTEST_GUILESS_MAIN(TestSystemErrors)
#include "tst_systemerrors.moc"
