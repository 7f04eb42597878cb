/*
 * Runs the preparation of the password file in temporary program folders and on a full disk, then
 * looks at the file left behind. The table combines a supplied file and an existing one, present
 * or not; the test compares the result, the password read back and the raw bytes. The full-disk
 * case works on its own small volume, reached through the program folder override.
 */
#include "password/PasswordStore.h"
#include "program/PrimoAvvio.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "support/SchedeProva.h"
#include "support/SmallDisk.h"
#include "support/TempProgramFolder.h"

#include <QTest>

// The password file at the program's start: made from the supplied one when
// the folder has none, never replaced when it has one.
class TestPrimoAvvio : public QObject
{
    Q_OBJECT
private slots:
    void passwordFile_data();
    void passwordFile();
    void fullDiskSaysWhy();
};

namespace {
// A failed write marks the test as failed, but QVERIFY2 returns from this helper only; the caller
// runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QString error;
    QVERIFY2(FileSystem::writeAtomically(path, bytes, &error), qPrintable(error));
}
}

void TestPrimoAvvio::passwordFile_data()
{
    QTest::addColumn<bool>("supplied");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("made");
    QTest::addColumn<QString>("password");   // what the store then reads
    QTest::newRow("first start") << true << false << true << QStringLiteral("PASTO");
    QTest::newRow("changed password kept") << true << true << true << QStringLiteral("CAMBIATA");
    QTest::newRow("own password, nothing supplied") << false << true << true << QStringLiteral("CAMBIATA");
    QTest::newRow("nothing supplied, none made") << false << false << false << QString();
}

void TestPrimoAvvio::passwordFile()
{
    QFETCH(bool, supplied);
    QFETCH(bool, present);
    QFETCH(bool, made);
    QFETCH(QString, password);
    TempProgramFolder folder;
    const QString target = folder.file(PasswordStore::kFileName);
    const QString initial = folder.file(PrimoAvvio::kPasswordFornita);
    if (supplied)
        PasswordStore::ScriviPasswordTo(initial, QStringLiteral("PASTO"));
    if (present)
        PasswordStore::ScriviPasswordTo(target, QStringLiteral("CAMBIATA"));
    // The bytes are kept, not just the password, so that rewriting the file with the same password
    // would show up too.
    const QByteArray before = present ? SchedeProva::contenuto(target) : QByteArray();

    QString error;
    QCOMPARE(PrimoAvvio::preparaPassword(&error), made);
    // Without a password file there is nothing to read back, so this case ends after checking the
    // message and that no file appeared.
    if (!made) {
        QCOMPARE(error, QStringLiteral("Il file unins000.iniziale fornito con il programma manca."));
        QVERIFY(!FileSystem::exists(target));
        return;
    }
    QCOMPARE(LeggiPassword(), password);
    if (present)
        QCOMPARE(SchedeProva::contenuto(target), before);
    else
        QCOMPARE(SchedeProva::contenuto(target), SchedeProva::contenuto(initial));
    // Starting again changes nothing.
    const QByteArray now = SchedeProva::contenuto(target);
    QVERIFY(PrimoAvvio::preparaPassword(&error));
    QCOMPARE(SchedeProva::contenuto(target), now);
}

void TestPrimoAvvio::fullDiskSaysWhy()
{
    SmallDisk disk(64 * 1024);
    QVERIFY2(disk.isMounted(), qPrintable(disk.errorString()));
    ProgramFolder::setOverride(disk.path());
    const QString initial = ProgramFolder::path() + PrimoAvvio::kPasswordFornita;
    // Written before the disk is filled, because afterwards there is no room even for the supplied
    // file.
    writeFile(initial, QByteArray(6000, 'p'));
    QVERIFY(disk.fillLeaving(0));
    QString error;
    const bool made = PrimoAvvio::preparaPassword(&error);
    // Cleared before the result is checked: a failing check returns at once and would leave the
    // override set.
    ProgramFolder::setOverride(QString());
    QVERIFY(!made);
    QVERIFY2(error.contains(QStringLiteral("Spazio insufficiente")), qPrintable(error));
    QVERIFY(!FileSystem::exists(disk.path() + QLatin1Char('/') + PasswordStore::kFileName));
}

QTEST_GUILESS_MAIN(TestPrimoAvvio)
#include "tst_primoavvio.moc"
