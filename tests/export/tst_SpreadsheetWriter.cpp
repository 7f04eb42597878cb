/*
 * Checks the HTML table that SpreadsheetWriter produces under an .xls name, from one cell's bytes
 * up to the file on disk. Cell tests compare the text path and the stored-byte path, which must
 * agree byte for byte. Document tests feed rows through a callback and compare the result with
 * ExportFixture's pieces, and the save tests in turn use document() as the expected file content.
 * Tests that save work in a temporary program folder of their own, so none relies on a file
 * another one left.
 */
#include "export/ExportFixture.h"
#include "export/SpreadsheetWriter.h"
#include "text/Cp1252.h"
#include "platform/Errors.h"
#include "platform/HeldFile.h"
#ifndef Q_OS_WIN
#include "support/FileSizeLimit.h"
#endif
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs the private slots in declaration order and pairs a slot with the one of the same
// name ending in _data, calling it once per row added there.
class TestSpreadsheetWriter : public QObject
{
    Q_OBJECT
private slots:
    void cellText_data();
    void cellText();
    void cellBytesAsText();
    void headAndHeaderRow();
    void documentOfEmptyRows();
    void documentPassesProgress();
    void saveReplacesTheWholeFile();
    void replacedFileLeavesNoNameBehind();
#ifndef Q_OS_WIN
    // Cut by a file-size limit (setrlimit), which Windows has not.
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
#endif
};

void TestSpreadsheetWriter::cellText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain") << QStringLiteral("Mario Rossi") << QByteArray("Mario Rossi");
    // The trailing \x01 has to count as blank for trimming too; otherwise a space would stay after
    // the name.
    QTest::newRow("trimmed") << QStringLiteral(" \t Mario \x01") << QByteArray("Mario");
    QTest::newRow("accents in cp1252") << QStringLiteral("Città sì") << QByteArray("Citt\xE0 s\xEC");
    QTest::newRow("euro sign in cp1252") << QStringLiteral("\u20AC 5") << QByteArray("\x80 5");
    QTest::newRow("markup") << QStringLiteral("a<b>&\"c\"") << QByteArray("a&lt;b&gt;&amp;&quot;c&quot;");
    QTest::newRow("a closing tag") << QStringLiteral("</td></tr>") << QByteArray("&lt;/td&gt;&lt;/tr&gt;");
    // The ampersand is escaped whatever follows it, so text that already looks like an entity is
    // shown as typed.
    QTest::newRow("entity stays text") << QStringLiteral("&amp;") << QByteArray("&amp;amp;");
    QTest::newRow("apostrophe unchanged") << QStringLiteral("l'ora") << QByteArray("l'ora");
    QTest::newRow("greek omega") << QStringLiteral("\u03A9") << QByteArray("&#937;");
    // QString holds this character as two surrogates; they must come out as one reference, 0x1F600
    // = 128512, not as two.
    QTest::newRow("outside the BMP") << QString::fromUcs4(U"x\U0001F600y") << QByteArray("x&#128512;y");
    // Control characters are no text a cell can show (and &#0; is no valid
    // reference): each becomes a blank, as on the card and in the list lines.
    QTest::newRow("inner line break") << QStringLiteral("a\r\nb") << QByteArray("a  b");
    // The length is given because the NUL would otherwise end the string: a, NUL, b, tab, c, DEL
    // and d make 7 units.
    QTest::newRow("nul, tab and delete") << QString::fromUtf16(u"a\u0000b\tc\u007Fd", 7) << QByteArray("a b c d");
    // U+0081 has no character in the code page, so it is written as a reference (0x81 = 129) and
    // not blanked like the controls above.
    QTest::newRow("undefined cp1252 slot") << QStringLiteral("a\u0081b") << QByteArray("a&#129;b");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestSpreadsheetWriter::cellText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(SpreadsheetWriter::cellText(text), bytes);
    // The export writes stored cells from their bytes: the same output.
    if (Cp1252::canEncodeAll(text)) {
        const QByteArray stored = Cp1252::encode(text);
        // Starts non-empty to prove that the call appends: what the buffer already holds must be
        // neither cleared nor trimmed.
        QByteArray out("x");
        SpreadsheetWriter::appendCellBytes(out, stored.constData(), int(stored.size()));
        QCOMPARE(out, "x" + bytes);
    }
}

// Every byte of the code page, alone, at either end and inside a cell,
// written from the bytes as from the decoded text.
void TestSpreadsheetWriter::cellBytesAsText()
{
    // Counts in an int, since a char cannot reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        const char c = char(b);
        // The last shape puts runs of the byte at both ends, so trimming must take off more than
        // one: with a space, only "x" is left.
        for (const QByteArray &stored : {QByteArray(1, c), QByteArray(1, c) + "ab", "ab" + QByteArray(1, c),
                                          "a" + QByteArray(1, c) + "b", QByteArray(3, c) + " x " + QByteArray(2, c)}) {
            QByteArray fromBytes;
            SpreadsheetWriter::appendCellBytes(fromBytes, stored.constData(), int(stored.size()));
            QByteArray fromText;
            SpreadsheetWriter::appendCellText(fromText, Cp1252::decode(stored));
            // Shown in hex because many of these bytes do not print.
            QVERIFY2(fromBytes == fromText, qPrintable(QStringLiteral("byte %1 in \"%2\": %3 against %4")
                                                       .arg(b).arg(QString::fromLatin1(stored.toHex()))
                                                       .arg(QString::fromLatin1(fromBytes.toHex()))
                                                       .arg(QString::fromLatin1(fromText.toHex()))));
        }
    }
}

void TestSpreadsheetWriter::headAndHeaderRow()
{
    QCOMPARE(SpreadsheetWriter::head(), ExportFixture::head());
    QCOMPARE(SpreadsheetWriter::headerRow(), ExportFixture::headerRow());
    // Spelled out here as well, so that this much of the markup is pinned without the fixture.
    QVERIFY(SpreadsheetWriter::headerRow().startsWith(
        "<tr><td style=\"text-align: left; font-weight: bold;\" width=200>Buono n.</td>"));
    QCOMPARE(SpreadsheetWriter::tail(), QByteArray("</table></body></html>"));
}

void TestSpreadsheetWriter::documentOfEmptyRows()
{
    const QByteArray doc = SpreadsheetWriter::document(2, [](int, int) { return QString(); });
    QCOMPARE(doc, ExportFixture::head() + ExportFixture::headerRow() + ExportFixture::emptyRow()
                      + ExportFixture::emptyRow() + ExportFixture::tail());
}

void TestSpreadsheetWriter::documentPassesProgress()
{
    QList<int> reports;
    QList<int> asked;
    // 4500 is no multiple of 2000, so the final report for the remaining 500 rows shows apart from
    // the regular ones.
    const QByteArray doc = SpreadsheetWriter::document(
        4500,
        [&asked](int row, int column) {
            // Rows count from 0 and columns from 1. One row is enough to show that each column is
            // asked for once and in order.
            if (row == 0)
                asked.append(column);
            return QString();
        },
        [&reports](int done) { reports.append(done); });
    QCOMPARE(asked, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    QCOMPARE(reports, QList<int>({2000, 4000, 4500}));
    // 4500 rows and the header row.
    QCOMPARE(doc.count("<tr>"), 4501);
}

void TestSpreadsheetWriter::saveReplacesTheWholeFile()
{
    TempProgramFolder folder;
    const QString path = SpreadsheetWriter::filePath();
    QCOMPARE(path, folder.file(QStringLiteral("Buoni_Pasto.xls")));
    // Several megabytes, written a piece at a time, then a short one over it.
    const SpreadsheetWriter::CellSource lungo = [](int row, int column) {
        return QStringLiteral("riga %1 colonna %2 \u00E8 <a>").arg(row).arg(column);
    };
    SpreadsheetWriter::save(path, 5000, lungo);
    QCOMPARE(SchedeProva::contenuto(path), SpreadsheetWriter::document(5000, lungo));
    const SpreadsheetWriter::CellSource corto = [](int, int) { return QStringLiteral("short"); };
    // Much shorter than the file it replaces, so any remainder of the first export would break the
    // comparison.
    SpreadsheetWriter::save(path, 1, corto);
    QCOMPARE(SchedeProva::contenuto(path), SpreadsheetWriter::document(1, corto));
    // No temporary file is left beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({QStringLiteral("Buoni_Pasto.xls")}));
}

// The previous export is held under a second name while the new one
// replaces it and removed after, also one a killed program left behind;
// then no name is left in the temporary folder.
void TestSpreadsheetWriter::replacedFileLeavesNoNameBehind()
{
    // An empty folder of the test's own stands in for the temporary folder, so any name found
    // there at the end was left by the code under test.
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    TempProgramFolder folder;
    const QString path = SpreadsheetWriter::filePath();
    QVERIFY(SchedeProva::scriviFile(path, "old export"));
    // An empty result means that no second name could be made; the test reports this only after
    // TMPDIR is restored.
    const QString held = HeldFile::hold(path);
    const bool sameDisk = !held.isEmpty();
    // Never handed to dropLater: as if the program had been killed first.
    if (sameDisk)
        QCOMPARE(SchedeProva::contenuto(held), QByteArray("old export"));
    SpreadsheetWriter::save(path, 3, [](int row, int column) { return QStringLiteral("r%1c%2").arg(row).arg(column); });
    // The second save replaces a file that save() itself wrote, so holding and removing is
    // exercised again after the leftover name.
    SpreadsheetWriter::save(path, 2, [](int, int) { return QStringLiteral("seconda"); });
    // Removal may still be running when save() returns; listing the folder before this wait could
    // find names about to go.
    HeldFile::waitForAll();
    const QStringList left = QDir(temp.path()).entryList(QDir::Files | QDir::Hidden);
    // Null means the variable was not set at all, so it is removed again and not set to an empty
    // value.
    if (!oldTemp.isNull())
        qputenv("TMPDIR", oldTemp);
    else
        qunsetenv("TMPDIR");
    QVERIFY2(sameDisk, "the temporary folder is on another disk than the program folder");
    QCOMPARE(left, QStringList());
    QVERIFY(SchedeProva::contenuto(path).contains("seconda"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList({SpreadsheetWriter::fileName()}));
}

#ifndef Q_OS_WIN
void TestSpreadsheetWriter::failedSaveKeepsOldFile_data()
{
    // Cut in the first piece, and after some pieces are already written.
    QTest::addColumn<int>("limit");
    QTest::newRow("first piece") << 1000;
    // Both limits must stay below the size of the 5000-row document saved in the test, or the save
    // would succeed and nothing would be thrown.
    QTest::newRow("later piece") << 3 * 1024 * 1024 + 100;
}

void TestSpreadsheetWriter::failedSaveKeepsOldFile()
{
    QFETCH(int, limit);
    TempProgramFolder folder;
    const QString path = SpreadsheetWriter::filePath();
    QVERIFY(SchedeProva::scriviFile(path, "old export"));
    {
        // Lives only in this block, so the limit object is gone before the old file is read back.
        FileSizeLimit sizeLimit(limit);
        QVERIFY(sizeLimit.isActive());
        // Passes only if an IoError is thrown: a save that returns normally, or throws another
        // type, fails the test.
        QVERIFY_THROWS_EXCEPTION(IoError, SpreadsheetWriter::save(path, 5000, [](int, int) {
            return QStringLiteral("n");
        }));
    }
    QCOMPARE(SchedeProva::contenuto(path), QByteArray("old export"));
    // A partly written new file left under another visible name would show up here.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({QStringLiteral("Buoni_Pasto.xls")}));
}
#endif

// The Q_OBJECT class is defined in this .cpp and not in a header, so its moc code has to be
// included after it.
QTEST_MAIN(TestSpreadsheetWriter)
#include "tst_SpreadsheetWriter.moc"
