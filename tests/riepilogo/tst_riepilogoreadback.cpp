/*
 * Writes one set of summary rows as xls and as xlsx, has spreadsheet programs read both files back
 * and compares each cell with what went in. The rows are built and saved once, before the tests;
 * each data row then names a reader and a file, loads the grid that reader gives and checks it
 * against an expectation made from the same stored rows, so the two cannot drift apart.
 * LibreOffice runs during the setup, once per locale, and its CSV files are picked up later, while
 * Gnumeric and openpyxl read inside their own test.
 */
#include "export/SpreadsheetReaders.h"
#include "riepilogo/EsportaRiepilogo.h"
#include "support/SchedeProva.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Places, names and dates in the summary come from the archive as typed:
// each of these texts stands in every text column of a row.
QStringList trickyTexts()
{
    return {
        QStringLiteral("0001"), QStringLiteral("1.000"), QStringLiteral("1e5"), QStringLiteral("=1+1"),
        QStringLiteral("=HYPERLINK(\"http://evil.example/x\",\"Clicca qui\")"), QStringLiteral("@SUM(1)"),
        QStringLiteral("+39 333"), QStringLiteral("-5"), QStringLiteral("1,5"), QStringLiteral("01/12/2026"),
        QStringLiteral("12:30"), QStringLiteral("50%"), QStringLiteral("TRUE"), QStringLiteral("#N/A"),
        QStringLiteral("'apostrofo"), QStringLiteral("Bar </td><td>Centrale"), QStringLiteral("&<>\""),
        QStringLiteral("Mensa 03/2024"), QStringLiteral("\u20AC 8,00"),
        QStringLiteral("Niccol\u00F2 \u03A9 \U0001F600"),
    };
}

const QStringList kLocales = {QStringLiteral("en_US.UTF-8"), QStringLiteral("it_IT.UTF-8")};

}

// The summary export read back by real spreadsheet programs: LibreOffice in
// two locales, Gnumeric, and openpyxl for the workbook. Every text cell must
// read as its text; in the workbook counts and amounts are numbers.
class TestRiepilogoReadBack : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void celleRilette_data();
    void celleRilette();

private:
    QList<QList<SpreadsheetReaders::Expected>> attese(bool tipizzato) const;

    QVector<QStringList> m_righe;
    // Holds the two saved files and a folder of CSV files for each locale; it is removed together
    // with the test object.
    QTemporaryDir m_work;
    // Gathered instead of failing at once: a failure in initTestCase would skip the Gnumeric and
    // openpyxl rows too.
    QString m_officeError;
};

void TestRiepilogoReadBack::initTestCase()
{
    QVERIFY(m_work.isValid());
    const QString e = QStringLiteral("\u20AC ");
    m_righe.append({QStringLiteral("Luogo"), QStringLiteral("Mese"), QStringLiteral("Buoni emessi"),
                    QStringLiteral("Valore emesso")});
    for (const QString &t : trickyTexts())
        m_righe.append({t, t, QStringLiteral("3"), e + QStringLiteral("1.234,56")});
    // An amount with values left out of it is no number.
    m_righe.append({QStringLiteral("Totale"), QString(), QStringLiteral("60"), e + QStringLiteral("1.281,95 +1?")});
    // The base names differ because the CSV files are named after them: with one common name,
    // xls.csv and xlsx.csv would be the same file.
    EsportaRiepilogo::salvaXls(m_work.filePath(QStringLiteral("xls.xls")), m_righe);
    // Column 2 goes in as counts and column 3 as amounts, counted from 0; attese() relies on the
    // same two numbers.
    EsportaRiepilogo::salvaXlsx(m_work.filePath(QStringLiteral("xlsx.xlsx")), m_righe, {2}, {3});
    for (const QString &locale : kLocales) {
        QString error;
        if (!SpreadsheetReaders::convertWithLibreOffice(
                {m_work.filePath(QStringLiteral("xls.xls")), m_work.filePath(QStringLiteral("xlsx.xlsx"))}, locale,
                m_work.filePath(locale), &error))
            m_officeError += error;
    }
}

QList<QList<SpreadsheetReaders::Expected>> TestRiepilogoReadBack::attese(bool tipizzato) const
{
    using namespace SpreadsheetReaders;
    QList<QList<Expected>> righe;
    for (int r = 0; r < m_righe.size(); ++r) {
        QList<Expected> riga;
        for (int c = 0; c < m_righe[r].size(); ++c) {
            const QString &t = m_righe[r][c];
            // Row 0 holds the headings, text in both files. Below it the workbook's count "3" is
            // expected as the number 3 and the total's "60" as 60. The amount can be a constant
            // because the rows between headings and total all carry 1.234,56; the total's own has
            // a question mark and stays text.
            if (tipizzato && r > 0 && c == 2)
                riga.append(amount(t.toDouble(), t));
            else if (tipizzato && r > 0 && c == 3 && !t.contains(QLatin1Char('?')))
                riga.append(amount(1234.56, t));
            else
                riga.append(text(t));
        }
        righe.append(riga);
    }
    return righe;
}

void TestRiepilogoReadBack::celleRilette_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("file");
    for (const QString &file : {QStringLiteral("xls"), QStringLiteral("xlsx")}) {
        // For LibreOffice the reader column carries the locale, which is also the name of the
        // folder its CSV files are in.
        for (const QString &locale : kLocales)
            QTest::newRow(qPrintable(file + QStringLiteral(", LibreOffice ") + locale)) << locale << file;
        QTest::newRow(qPrintable(file + QStringLiteral(", Gnumeric"))) << QStringLiteral("gnumeric") << file;
    }
    // openpyxl reads xlsx but not the older xls format, so it gets one row only.
    QTest::newRow("xlsx, openpyxl") << QStringLiteral("openpyxl") << QStringLiteral("xlsx");
}

void TestRiepilogoReadBack::celleRilette()
{
    QFETCH(QString, reader);
    QFETCH(QString, file);
    const QString path = m_work.filePath(file + QLatin1Char('.') + file);
    SpreadsheetReaders::Grid grid;
    QString error;
    if (reader == QLatin1String("gnumeric")) {
        QVERIFY2(SpreadsheetReaders::readGnumeric(path, m_work.path(), &grid, &error), qPrintable(error));
    } else if (reader == QLatin1String("openpyxl")) {
        QVERIFY2(SpreadsheetReaders::readOpenpyxl(path, &grid, &error), qPrintable(error));
    } else {
        // The conversion was done in initTestCase, so nothing is run here; an empty text means it
        // left no usable file, and the error kept from then is shown.
        const QByteArray csv
            = SchedeProva::contenuto(m_work.filePath(reader + QLatin1Char('/') + file + QStringLiteral(".csv")));
        QVERIFY2(!csv.isEmpty(), qPrintable(QStringLiteral("LibreOffice wrote nothing: ") + m_officeError));
        grid = SpreadsheetReaders::readLibreOffice(csv, reader);
    }
    const QStringList wrong = SpreadsheetReaders::wrongCells(attese(file == QLatin1String("xlsx")), grid);
    // One line each: a long failure message is cut.
    for (const QString &w : wrong)
        qInfo("%s", qPrintable(w));
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 cells read wrong, listed above").arg(wrong.size())));
}

QTEST_MAIN(TestRiepilogoReadBack)
#include "tst_riepilogoreadback.moc"
