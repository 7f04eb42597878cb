/*
 * Checks how the password is kept on disk: ScriviPassword scrambles it into the Valore key of the
 * [Accesso] section, and LeggiPassword finds it, decodes it and trims it. Tests prepare or inspect
 * the raw file with writeRaw and readRaw, going round the store so that each direction can be
 * judged alone. Every test that touches a file creates its own TempProgramFolder first, since the
 * store takes its path from the program folder. The last two groups cover the rules for typed
 * passwords, namely case folding and the limits on length and characters.
 */
#include "password/Crypt.h"
#include "password/PasswordStore.h"
#include "text/Cp1252.h"
#include "platform/FileSystem.h"
#include "support/TempProgramFolder.h"
#include "support/SchedeProva.h"

#include <QDir>
#include <QTest>

namespace {
// Writes the text as Windows-1252 bytes and leaves CR LF as given, so a test decides the exact
// content of the file.
void writeRaw(const QString &path, const QString &content)
{
    QString error;
    QVERIFY2(FileSystem::writeAtomically(path, Cp1252::encode(content), &error), qPrintable(error));
}

QString readRaw(const QString &path) { return Cp1252::decode(SchedeProva::contenuto(path)); }
}

class TestPasswordStore : public QObject
{
    Q_OBJECT
private slots:
    void fileInProgramFolder();
    void writtenValueFormat();
    void rewriteKeepsOtherLines();
    void readTrimsAndUnscrambles_data();
    void readTrimsAndUnscrambles();
    void missingPiecesReadEmpty_data();
    void missingPiecesReadEmpty();
    void nonHexValueFails();
    void unwritableFileFails();
    void normalised_data();
    void normalised();
    void limits_data();
    void limits();
};

void TestPasswordStore::fileInProgramFolder()
{
    TempProgramFolder folder;
    QCOMPARE(PasswordStore::filePath(), folder.file(QStringLiteral("unins000.dll")));
}

void TestPasswordStore::writtenValueFormat()
{
    TempProgramFolder folder;
    ScriviPassword(QStringLiteral("PASTO"));
    const QString content = readRaw(folder.file(QStringLiteral("unins000.dll")));
    // Compares the whole file, so an extra blank line, a bare LF or a missing final line end would
    // fail. PASTO gives ten hex digits.
    QCOMPARE(content, QStringLiteral("[Accesso]\r\nValore=") + CodificaPassword(QStringLiteral("PASTO"))
                          + QStringLiteral("\r\n"));
    QCOMPARE(LeggiPassword(), QStringLiteral("PASTO"));
}

void TestPasswordStore::rewriteKeepsOtherLines()
{
    TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("unins000.dll"));
    // The file starts with a foreign section and an old value of one valid pair, 00, which the
    // write has to replace.
    writeRaw(path, QStringLiteral("[Altro]\r\nChiave=1\r\n\r\n[Accesso]\r\nValore=00\r\n"));
    ScriviPassword(QStringLiteral("NUOVA"));
    QCOMPARE(LeggiPassword(), QStringLiteral("NUOVA"));
    QVERIFY(readRaw(path).startsWith(QStringLiteral("[Altro]\r\nChiave=1\r\n")));
    // Exactly one key means that the old value was overwritten and no second line was added beside
    // it.
    QCOMPARE(readRaw(path).count(QStringLiteral("Valore=")), 1);
}

void TestPasswordStore::readTrimsAndUnscrambles_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("PASTO") << QStringLiteral("PASTO");
    // The blanks and controls are scrambled along with the word, so they can only be trimmed after
    // decoding. QString::trimmed() alone would stop at the \x01, which is not white space.
    QTest::newRow("blanks and controls around") << QStringLiteral(" \t\x01PASTO\r\n ") << QStringLiteral("PASTO");
    QTest::newRow("blank inside kept") << QStringLiteral("LA MIA") << QStringLiteral("LA MIA");
    // Reading does not fold case; that is done to the typed text by normalised().
    QTest::newRow("lower case stays lower") << QStringLiteral("pasto") << QStringLiteral("pasto");
    QTest::newRow("only blanks") << QStringLiteral("   ") << QString();
}

void TestPasswordStore::readTrimsAndUnscrambles()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    TempProgramFolder folder;
    writeRaw(folder.file(QStringLiteral("unins000.dll")),
             QStringLiteral("[Accesso]\r\nValore=%1\r\n").arg(CodificaPassword(stored)));
    QCOMPARE(LeggiPassword(), expected);
}

void TestPasswordStore::missingPiecesReadEmpty_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("makeFile");
    // This row and the next have the same empty content, and makeFile tells an absent file from an
    // empty one.
    QTest::newRow("no file") << QString() << false;
    QTest::newRow("empty file") << QString() << true;
    // The value is a valid scrambled PASTO, so an empty result shows that the section name is
    // really matched; the next row does the same for the key name.
    QTest::newRow("other section") << QStringLiteral("[Altro]\r\nValore=%1\r\n") << true;
    QTest::newRow("other key") << QStringLiteral("[Accesso]\r\nAltro=%1\r\n") << true;
    QTest::newRow("empty value") << QStringLiteral("[Accesso]\r\nValore=\r\n") << true;
}

void TestPasswordStore::missingPiecesReadEmpty()
{
    QFETCH(QString, content);
    QFETCH(bool, makeFile);
    TempProgramFolder folder;
    if (makeFile) {
        // Only texts with a placeholder go through arg(), which warns when there is nothing to
        // replace.
        const QString text = content.contains(QLatin1String("%1"))
                                 ? content.arg(CodificaPassword(QStringLiteral("PASTO")))
                                 : content;
        writeRaw(folder.file(QStringLiteral("unins000.dll")), text);
    }
    QCOMPARE(LeggiPassword(), QString());
}

void TestPasswordStore::nonHexValueFails()
{
    TempProgramFolder folder;
    writeRaw(folder.file(QStringLiteral("unins000.dll")), QStringLiteral("[Accesso]\r\nValore=4G\r\n"));
    // A damaged value has to raise an error and not read as empty, or callers could not tell it
    // from a password that was never set.
    QVERIFY_THROWS_EXCEPTION(ConversionError, LeggiPassword());
}

void TestPasswordStore::unwritableFileFails()
{
    TempProgramFolder folder;
    // A folder where the file belongs cannot be replaced by a file.
    QVERIFY(QDir().mkpath(folder.file(QStringLiteral("unins000.dll"))));
    QVERIFY_THROWS_EXCEPTION(IoError, ScriviPassword(QStringLiteral("PASTO")));
}

void TestPasswordStore::normalised_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lower") << QStringLiteral("pasto") << QStringLiteral("PASTO");
    QTest::newRow("mixed") << QStringLiteral("PaStO") << QStringLiteral("PASTO");
    QTest::newRow("blanks around") << QStringLiteral("  pasto\t") << QStringLiteral("PASTO");
    QTest::newRow("blank inside kept") << QStringLiteral("la mia") << QStringLiteral("LA MIA");
    // The é stays lower case because only a to z are raised. A password stored as CAFÉ is
    // therefore not matched by this entry.
    QTest::newRow("accented keep case") << QStringLiteral("café") << QStringLiteral("CAFé");
    QTest::newRow("digits and signs") << QStringLiteral("a1-b2_ß") << QStringLiteral("A1-B2_ß");
}

void TestPasswordStore::normalised()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QCOMPARE(PasswordStore::normalised(typed), expected);
}

void TestPasswordStore::limits_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("limit");
    QTest::newRow("255 characters") << QString(255, QLatin1Char('A')) << int(PasswordStore::Limit::Ok);
    // With the row above this fixes the boundary: 255 characters are the most allowed.
    QTest::newRow("256 characters") << QString(256, QLatin1Char('A')) << int(PasswordStore::Limit::TooLong);
    QTest::newRow("U+00FF") << QStringLiteral("ABC\u00FF") << int(PasswordStore::Limit::Ok);
    QTest::newRow("U+0100") << QStringLiteral("ABC\u0100") << int(PasswordStore::Limit::BeyondLatin1);
    QTest::newRow("euro sign") << QStringLiteral("\u20AC100") << int(PasswordStore::Limit::BeyondLatin1);
}

void TestPasswordStore::limits()
{
    QFETCH(QString, password);
    QFETCH(int, limit);
    QCOMPARE(int(PasswordStore::checkLimits(password)), limit);
    // What passes the limits comes back from the store unchanged.
    if (limit == int(PasswordStore::Limit::Ok)) {
        TempProgramFolder folder;
        // Ties the limits to the store: 255 letters become 510 hex digits, and U+00FF is the
        // highest code that still survives the trip.
        ScriviPassword(password);
        QCOMPARE(LeggiPassword(), password);
    }
}

QTEST_GUILESS_MAIN(TestPasswordStore)
#include "tst_passwordstore.moc"
