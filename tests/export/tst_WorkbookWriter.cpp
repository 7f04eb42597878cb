#include "export/ExportFixture.h"
#include "export/RecordsModel.h"
#include "export/WorkbookWriter.h"
#include "export/XlsxParts.h"
#include "platform/Errors.h"
#include "platform/ZipDeflateLevel.h"
#ifndef Q_OS_WIN
#include "support/FileSizeLimit.h"
#endif
#include "support/TempProgramFolder.h"
#include "support/ValoriMemorizzati.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>

#include <xlsxwriter.h>

namespace {

// The sheet and styles of a workbook written from one row whose cell in
// column holds text, every other cell empty.
struct Written
{
    XlsxParts::Sheet sheet;
    XlsxParts::Styles styles;
};

Written writeOneCell(const QString &path, int column, const QString &text)
{
    WorkbookWriter::save(path, 1, [&](int, int c) { return c == column ? text : QString(); });
    Written w;
    QString error;
    w.sheet = XlsxParts::sheet(XlsxParts::entry(path, QStringLiteral("xl/worksheets/sheet1.xml"), &error));
    w.styles = XlsxParts::styles(XlsxParts::entry(path, QStringLiteral("xl/styles.xml"), &error));
    if (!error.isEmpty())
        w.sheet.error = error;
    return w;
}

QStringList folderFiles(const TempProgramFolder &folder)
{
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
}

#ifndef Q_OS_WIN
// A thousand rows of text that does not compress, so that the workbook is as
// large as its rows.
SpreadsheetWriter::CellSource randomRows()
{
    QStringList texts;
    QRandomGenerator random(7);
    for (int i = 0; i < 1000; ++i) {
        QString t;
        for (int k = 0; k < 40; ++k)
            t += QChar(u'a' + random.bounded(26));
        texts << t;
    }
    return [texts](int row, int column) { return texts[(row * 13 + column) % texts.size()]; };
}
constexpr int kRandomRows = 1000;
#endif

}

class TestWorkbookWriter : public QObject
{
    Q_OBJECT
private slots:
    void typedCells_data();
    void typedCells();
    void valoriMemorizzati_data();
    void valoriMemorizzati();
    void sheetLayout();
    void partsDeflatedFastest();
#ifndef Q_OS_WIN
    void largeSheetDeflatedInPieces();
    void temporaryFileKeepsItsWriteError();
#endif
    void saveReplacesTheWholeFile();
#ifndef Q_OS_WIN
    // Cut by a file-size limit (setrlimit), which Windows has not.
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void cutAnywhereFailsOrIsWhole_data();
    void cutAnywhereFailsOrIsWhole();
#endif
};

void TestWorkbookWriter::typedCells_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    // "text", "euro" or "date": what the cell must be; value: its text, its
    // number, or its date's serial number.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    const int valore = RecordsModel::colPosto;
    const int inizio = RecordsModel::colEvento;
    const int fine = RecordsModel::colLuogo;
    QTest::newRow("amount with thousands") << valore << "1.234,56" << "euro" << "1234.56";
    QTest::newRow("amount, two decimals") << valore << "8,00" << "euro" << "8";
    QTest::newRow("amount, whole") << valore << "12" << "euro" << "12";
    // The card's field takes no sign: a stored "-5" is no amount.
    QTest::newRow("amount, negative") << valore << "-5" << "text" << "-5";
    QTest::newRow("amount, zero and cents") << valore << "0,50" << "euro" << "0.5";
    QTest::newRow("amount, millions") << valore << "12.345.678,9" << "euro" << "12345678.9";
    QTest::newRow("amount in words") << valore << "otto euro" << "text" << "otto euro";
    QTest::newRow("amount with euro sign") << valore << "\u20AC 8,00" << "text" << "\u20AC 8,00";
    // A lone full stop is the card's decimal comma.
    QTest::newRow("amount, lone full stop") << valore << "8.50" << "euro" << "8.5";
    QTest::newRow("amount, 1.000") << valore << "1.000" << "euro" << "1";
    QTest::newRow("amount, two commas") << valore << "1,2,3" << "text" << "1,2,3";
    QTest::newRow("amount, bad group") << valore << "1.23,4" << "text" << "1.23,4";
    QTest::newRow("amount, leading zeros") << valore << "0001" << "euro" << "1";
    QTest::newRow("amount, exponent") << valore << "1e5" << "text" << "1e5";
    QTest::newRow("amount, formula") << valore << "=1+1" << "text" << "=1+1";
    QTest::newRow("amount, trailing comma") << valore << "8," << "euro" << "8";
    QTest::newRow("amount beyond 15 digits") << valore << "1234567890123456" << "text" << "1234567890123456";
    QTest::newRow("date") << inizio << "01/03/2024" << "date" << "45352";
    QTest::newRow("leap day") << fine << "29/02/2024" << "date" << "45351";
    // Before 1 March 1900 programs read a serial number a day apart: text.
    QTest::newRow("first day of 1900") << inizio << "01/01/1900" << "text" << "01/01/1900";
    QTest::newRow("last day of February 1900") << fine << "28/02/1900" << "text" << "28/02/1900";
    QTest::newRow("first day of March 1900") << inizio << "01/03/1900" << "date" << "61";
    QTest::newRow("no such day") << inizio << "31/02/2024" << "text" << "31/02/2024";
    QTest::newRow("not a leap year") << fine << "29/02/2023" << "text" << "29/02/2023";
    QTest::newRow("before 1900") << inizio << "31/12/1899" << "text" << "31/12/1899";
    QTest::newRow("short date") << inizio << "1/3/2024" << "text" << "1/3/2024";
    QTest::newRow("date in words") << fine << "fine marzo" << "text" << "fine marzo";
    QTest::newRow("ISO date") << fine << "2024-03-01" << "text" << "2024-03-01";
    QTest::newRow("number text elsewhere") << int(RecordsModel::colNumX) << "0001" << "text" << "0001";
    QTest::newRow("amount text elsewhere") << int(RecordsModel::colNote) << "8,00" << "text" << "8,00";
    QTest::newRow("date text elsewhere") << int(RecordsModel::colNote) << "01/03/2024" << "text" << "01/03/2024";
    QTest::newRow("formula") << int(RecordsModel::colPrezzo) << "=1+1" << "text" << "=1+1";
    QTest::newRow("link formula") << int(RecordsModel::colPrezzo)
                                  << "=HYPERLINK(\"http://evil.example/x\",\"Clicca qui\")" << "text"
                                  << "=HYPERLINK(\"http://evil.example/x\",\"Clicca qui\")";
    QTest::newRow("markup and accents") << int(RecordsModel::colAcquirente) << "&<>\" Citt\u00E0 \u03A9"
                                        << "text" << "&<>\" Citt\u00E0 \u03A9";
    QTest::newRow("trimmed") << int(RecordsModel::colCitta) << "  Forl\u00EC " << "text" << "Forl\u00EC";
    QTest::newRow("control characters") << int(RecordsModel::colNote)
                                        << QString::fromUtf16(u"a\u0000b\tc\r\nd", 8) << "text" << "a b c  d";
}

void TestWorkbookWriter::typedCells()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, kind);
    QFETCH(QString, value);
    TempProgramFolder folder;
    const Written w = writeOneCell(WorkbookWriter::filePath(), column, text);
    QVERIFY2(w.sheet.error.isEmpty(), qPrintable(w.sheet.error));
    const QString at = XlsxParts::ref(1, column - 1);
    QVERIFY2(w.sheet.cells.contains(at), qPrintable(at));
    const XlsxParts::Cell cell = w.sheet.cells.value(at);
    QVERIFY(!cell.formula);
    if (kind == QLatin1String("text")) {
        QVERIFY2(cell.type == QLatin1String("inlineStr") || cell.type == QLatin1String("s"), qPrintable(cell.type));
        QCOMPARE(cell.text, value);
        return;
    }
    QCOMPARE(cell.type, QString());
    QCOMPARE(cell.text.toDouble(), value.toDouble());
    QVERIFY(cell.style < w.styles.formats.size());
    QCOMPARE(w.styles.formats[cell.style], kind == QLatin1String("euro")
                                               ? QString::fromUtf8(WorkbookWriter::euroFormat())
                                               : QString::fromUtf8(WorkbookWriter::dateFormat()));
}

void TestWorkbookWriter::valoriMemorizzati_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("leggibile");
    QTest::addColumn<qint64>("centesimi");
    for (const ValoriMemorizzati::Caso &c : ValoriMemorizzati::casi())
        QTest::newRow(c.nome) << c.testo << c.leggibile << c.centesimi;
}

// A stored value is an amount in euro exactly when the totals count it, and
// for the same amount; any other stays its text.
void TestWorkbookWriter::valoriMemorizzati()
{
    QFETCH(QString, testo);
    QFETCH(bool, leggibile);
    QFETCH(qint64, centesimi);
    TempProgramFolder folder;
    const Written w = writeOneCell(WorkbookWriter::filePath(), RecordsModel::colPosto, testo);
    QVERIFY2(w.sheet.error.isEmpty(), qPrintable(w.sheet.error));
    const QString at = XlsxParts::ref(1, RecordsModel::colPosto - 1);
    const QString scritto = testo.trimmed();
    if (scritto.isEmpty()) {
        QVERIFY(!w.sheet.cells.contains(at));
        return;
    }
    QVERIFY2(w.sheet.cells.contains(at), qPrintable(at));
    const XlsxParts::Cell cell = w.sheet.cells.value(at);
    if (!leggibile) {
        QVERIFY2(cell.type == QLatin1String("inlineStr") || cell.type == QLatin1String("s"), qPrintable(cell.type));
        QCOMPARE(cell.text, scritto);
        return;
    }
    QCOMPARE(cell.type, QString());
    QCOMPARE(w.styles.formats.value(cell.style), QString::fromUtf8(WorkbookWriter::euroFormat()));
    // The number as written, read back to the cent: fifteen significant
    // digits are kept exactly.
    bool ok = false;
    const double numero = cell.text.toDouble(&ok);
    QVERIFY2(ok, qPrintable(cell.text));
    QCOMPARE(qint64(std::llround(numero * 100)), centesimi);
}

void TestWorkbookWriter::sheetLayout()
{
    TempProgramFolder folder;
    const QString path = WorkbookWriter::filePath();
    QCOMPARE(path, folder.file(QStringLiteral("Buoni_Pasto.xlsx")));
    WorkbookWriter::save(path, 3, [](int row, int column) { return QStringLiteral("r%1c%2").arg(row).arg(column); });
    QString error;
    const XlsxParts::Sheet sheet
        = XlsxParts::sheet(XlsxParts::entry(path, QStringLiteral("xl/worksheets/sheet1.xml"), &error));
    const XlsxParts::Styles styles = XlsxParts::styles(XlsxParts::entry(path, QStringLiteral("xl/styles.xml"), &error));
    const QByteArray book = XlsxParts::entry(path, QStringLiteral("xl/workbook.xml"), &error);
    QVERIFY2(error.isEmpty() && sheet.error.isEmpty(), qPrintable(error + sheet.error));
    QVERIFY(book.contains("<sheet name=\"Riepilogo Buoni Pasto\""));
    QCOMPARE(sheet.pane, QStringLiteral("A2 frozen"));
    QCOMPARE(sheet.autoFilter, QStringLiteral("A1:M4"));
    QCOMPARE(sheet.columns, 13);
    for (int column = 1; column <= 13; ++column) {
        const XlsxParts::Cell header = sheet.cells.value(XlsxParts::ref(0, column - 1));
        QCOMPARE(header.text, RecordsModel::headerText(column));
        QVERIFY(styles.bold.value(header.style));
        const XlsxParts::Cell last = sheet.cells.value(XlsxParts::ref(3, column - 1));
        QCOMPARE(last.text, QStringLiteral("r2c%1").arg(column));
        QVERIFY(!styles.bold.value(last.style));
    }
    QCOMPARE(sheet.cells.size(), 4 * 13);
}

// The library's zips are deflated at the fastest level (a sheet of a million
// rows waited seconds for its default level): the level shows in bits 1 and
// 2 of each deflated entry's flags in the central directory (both set for
// the fastest, neither for the default).
void TestWorkbookWriter::partsDeflatedFastest()
{
    TempProgramFolder folder;
    const QString path = WorkbookWriter::filePath();
    WorkbookWriter::save(path, 200, [](int row, int column) { return QStringLiteral("r%1c%2").arg(row).arg(column); });
    const QByteArray zip = SchedeProva::contenuto(path);
    auto u16 = [&zip](qsizetype at) { return int(quint8(zip[at])) | int(quint8(zip[at + 1])) << 8; };
    int entries = 0;
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        const QByteArray name = zip.mid(at + 46, u16(at + 28));
        const int method = u16(at + 10);
        const int flags = u16(at + 8);
        QCOMPARE(method, 8);
#ifdef Q_OS_WIN
        // The Windows build's library has minizip inside: its own level.
        const int expected = 0;
#else
        const int expected = 0x6;
#endif
        QVERIFY2((flags & 0x6) == expected,
                 qPrintable(QStringLiteral("%1: flags %2").arg(QString::fromUtf8(name)).arg(flags)));
        ++entries;
    }
    QVERIFY(entries >= 5);
}

#ifndef Q_OS_WIN
void TestWorkbookWriter::largeSheetDeflatedInPieces()
{
    // A sheet of several megabytes is deflated half a megabyte at a time on
    // threads, each piece ended by a sync flush (its empty stored block,
    // 00 00 FF FF); the pieces must still be one entry that reads back
    // whole, its CRC and size checked by unzip.
    constexpr int kRows = 6000;
    TempProgramFolder folder;
    const QString path = WorkbookWriter::filePath();
    const SpreadsheetWriter::CellSource cell = randomRows();
    WorkbookWriter::save(path, kRows, cell);
    QString error;
    const QByteArray xml = XlsxParts::entry(path, QStringLiteral("xl/worksheets/sheet1.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const XlsxParts::Sheet sheet = XlsxParts::sheet(xml);
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    QCOMPARE(sheet.cells.size(), (kRows + 1) * 13);
    QCOMPARE(sheet.cells.value(QStringLiteral("M%1").arg(kRows + 1)).text, cell(kRows - 1, 13));

    const QByteArray zip = SchedeProva::contenuto(path);
    auto u16 = [&zip](qsizetype at) { return int(quint8(zip[at])) | int(quint8(zip[at + 1])) << 8; };
    auto u32 = [&](qsizetype at) { return qint64(u16(at)) | qint64(u16(at + 2)) << 16; };
    qsizetype at = zip.indexOf("PK\x01\x02");
    while (at >= 0 && zip.mid(at + 46, u16(at + 28)) != "xl/worksheets/sheet1.xml")
        at = zip.indexOf("PK\x01\x02", at + 4);
    QVERIFY(at >= 0);
    const qint64 packed = u32(at + 20);
    const qint64 local = u32(at + 42);
    const qint64 data = local + 30 + u16(local + 26) + u16(local + 28);
    const QByteArray stream = zip.mid(data, packed);
    QCOMPARE(u32(at + 24), qint64(xml.size()));
    const qsizetype pieces = xml.size() / (512 << 10);
    QVERIFY2(pieces >= 3, qPrintable(QString::number(xml.size())));
    QVERIFY2(stream.count(QByteArray("\x00\x00\xff\xff", 4)) >= pieces,
             qPrintable(QStringLiteral("%1 sync marks in %2 bytes").arg(stream.count(QByteArray("\x00\x00\xff\xff", 4))).arg(packed)));
}
#endif

#ifndef Q_OS_WIN
void TestWorkbookWriter::temporaryFileKeepsItsWriteError()
{
    // The library's temporary files are written on a thread of their own:
    // a write the system cuts short (a size limit) must fail the stream's
    // next call that waits for the writes, and every call after it, as a
    // write on the library's thread would have failed.
    TempProgramFolder folder;
    const ZipDeflateLevel::LargeBuffers buffers;
    QByteArray dir = QFile::encodeName(folder.path());
    FILE *file = lxw_tmpfile(dir.data());
    QVERIFY(file);
    const QByteArray block(64 * 1024, 'x');
    bool settled = true;
    size_t readBack = 1;
    {
        FileSizeLimit cap(100 * 1024);
        QVERIFY(cap.isActive());
        // Half a megabyte: two of the stream's buffers, past the limit. The
        // cut shows by the time the writes are waited for, if not before.
        bool written = true;
        for (int i = 0; i < 8; ++i)
            written = std::fwrite(block.constData(), 1, size_t(block.size()), file) == size_t(block.size()) && written;
        settled = written && std::fflush(file) == 0 && std::fseek(file, 0, SEEK_END) == 0 && !std::ferror(file);
        std::rewind(file);
        char byte = 0;
        readBack = std::fread(&byte, 1, 1, file);
    }
    std::fclose(file);
    QVERIFY2(!settled, "the cut write went unseen");
    QCOMPARE(readBack, size_t(0));
}
#endif

void TestWorkbookWriter::saveReplacesTheWholeFile()
{
    TempProgramFolder folder;
    const QString path = WorkbookWriter::filePath();
    WorkbookWriter::save(path, 500, [](int, int) { return QStringLiteral("prima versione"); });
    WorkbookWriter::save(path, 1, [](int, int) { return QStringLiteral("seconda"); });
    QString error;
    const QByteArray xml = XlsxParts::entry(path, QStringLiteral("xl/worksheets/sheet1.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(xml.contains("seconda"));
    QVERIFY(!xml.contains("prima versione"));
    QCOMPARE(folderFiles(folder), QStringList({QStringLiteral("Buoni_Pasto.xlsx")}));
    QVERIFY(QFileInfo(path).permissions().testFlag(QFileDevice::ReadOther));
}

#ifndef Q_OS_WIN
void TestWorkbookWriter::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<int>("limit");
    // Cut early, and cut late when most of the workbook is already written.
    QTest::newRow("early") << 1000;
    QTest::newRow("late") << 200000;
}

void TestWorkbookWriter::failedSaveKeepsOldFile()
{
    QFETCH(int, limit);
    TempProgramFolder folder;
    const QString path = WorkbookWriter::filePath();
    QVERIFY(SchedeProva::scriviFile(path, "old export"));
    const SpreadsheetWriter::CellSource cell = randomRows();
    {
        FileSizeLimit cap(limit);
        QVERIFY(cap.isActive());
        QVERIFY_THROWS_EXCEPTION(IoError, WorkbookWriter::save(path, kRandomRows, cell));
    }
    QCOMPARE(SchedeProva::contenuto(path), QByteArray("old export"));
    QCOMPARE(folderFiles(folder), QStringList({QStringLiteral("Buoni_Pasto.xlsx")}));
}

void TestWorkbookWriter::cutAnywhereFailsOrIsWhole_data()
{
    QTest::addColumn<int>("limit");
    // Every part of the workbook is built in a file of its own; the largest
    // one (the sheet, or the zip itself) is the last a size limit can cut.
    TempProgramFolder folder;
    const QString path = WorkbookWriter::filePath();
    WorkbookWriter::save(path, kRandomRows, randomRows());
    QString error;
    const int sheetSize = XlsxParts::entry(path, QStringLiteral("xl/worksheets/sheet1.xml"), &error).size();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const int full = int(qMax<qint64>(sheetSize, QFileInfo(path).size()));
    // Coarsely through the rows, finely across the end, where only the
    // closing pieces are left to write.
    for (int limit = 64 * 1024; limit < full - 8 * 1024; limit += 96 * 1024)
        QTest::addRow("%d", limit) << limit;
    for (int limit = full - 8 * 1024; limit <= full + 512; limit += 256)
        QTest::addRow("%d (end %d)", limit, full) << limit;
}

void TestWorkbookWriter::cutAnywhereFailsOrIsWhole()
{
    QFETCH(int, limit);
    TempProgramFolder folder;
    const QString path = WorkbookWriter::filePath();
    QVERIFY(SchedeProva::scriviFile(path, "old export"));
    bool saved = true;
    {
        FileSizeLimit cap(limit);
        QVERIFY(cap.isActive());
        try {
            WorkbookWriter::save(path, kRandomRows, randomRows());
        } catch (const IoError &) {
            saved = false;
        }
    }
    QCOMPARE(folderFiles(folder), QStringList({QStringLiteral("Buoni_Pasto.xlsx")}));
    if (!saved) {
        QCOMPARE(SchedeProva::contenuto(path), QByteArray("old export"));
        return;
    }
    // Saved: then every part is there and whole, to the last row.
    QString error;
    const XlsxParts::Sheet sheet
        = XlsxParts::sheet(XlsxParts::entry(path, QStringLiteral("xl/worksheets/sheet1.xml"), &error));
    const QByteArray styles = XlsxParts::entry(path, QStringLiteral("xl/styles.xml"), &error);
    const QByteArray book = XlsxParts::entry(path, QStringLiteral("xl/workbook.xml"), &error);
    QVERIFY2(error.isEmpty() && sheet.error.isEmpty(), qPrintable(error + sheet.error));
    QVERIFY(styles.endsWith("</styleSheet>\n") || styles.endsWith("</styleSheet>"));
    QVERIFY(book.contains("</workbook>"));
    QCOMPARE(sheet.cells.size(), (kRandomRows + 1) * 13);
    QCOMPARE(sheet.autoFilter, QStringLiteral("A1:M%1").arg(kRandomRows + 1));
}
#endif

QTEST_MAIN(TestWorkbookWriter)
#include "tst_WorkbookWriter.moc"
