#include "app/PictureButton.h"
#include "export_ui/ExpBiglietti.h"
#include "export/ExportFixture.h"
#include "export/RecordsModel.h"
#include "export/ValoriCella.h"
#include "export/SpreadsheetReaders.h"
#include "export/XlsxParts.h"
#include "support/FakePostazione.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "support/SchedeProva.h"
#include "archive/DepositoArchiviFile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ExportFixture;

namespace {

// Texts that a spreadsheet program is tempted to read as something else.
// Each goes into every field of one record, cut where the archive's slot is
// shorter; what the archive then holds is what every cell must show.
QStringList trickyTexts()
{
    return {
        QStringLiteral("0001"),
        QStringLiteral("000123"),
        QStringLiteral("1.000"),
        QStringLiteral("0039347123456"),
        QStringLiteral("1e5"),
        QStringLiteral("=1+1"),
        QStringLiteral("=2*3"),
        QStringLiteral("=HYPERLINK(\"http://evil.example/x\",\"Clicca qui\")"),
        QStringLiteral("@SUM(1)"),
        QStringLiteral("+39 333"),
        QStringLiteral("-5"),
        QStringLiteral("1,5"),
        QStringLiteral("01/03/2024"),
        QStringLiteral("31/02/2024"),
        QStringLiteral("12:30"),
        QStringLiteral("50%"),
        QStringLiteral("TRUE"),
        QStringLiteral("1.234,56"),
        QStringLiteral("Niccol\u00F2 Dell'Acqua, Citt\u00E0 \u00E8 s\u00EC"),
        QStringLiteral("\u20AC 8,00"),
        QStringLiteral("&<>\""),
        QStringLiteral("Bar </td><td>Centrale"),
        QStringLiteral("  spazi  "),
        QString(250, QLatin1Char('n')).replace(0, 11, QStringLiteral("Nota lunga ")),
        QStringLiteral("'apostrofo"),
        QStringLiteral("#N/A"),
        QStringLiteral("FALSE"),
        QStringLiteral("01/12/2026"),
        // Before 1 March 1900 spreadsheet programs disagree on the day a
        // serial number stands for.
        QStringLiteral("01/01/1900"),
        QStringLiteral("28/02/1900"),
        QStringLiteral("01/03/1900"),
    };
}

// Typed into the grid (the archive cannot hold these characters).
const QString kTyped = QStringLiteral("\u03A9 \u2713 \U0001F600 \u017E");
constexpr int kTypedRow = 0;
constexpr int kTypedColumn = RecordsModel::colNote;

const QStringList kHeader = {
    QStringLiteral("Buono n."),      QStringLiteral("Dipendente"),          QStringLiteral("Via e numero civico"),
    QStringLiteral("Citt\u00E0"),    QStringLiteral("Cellulare"),           QStringLiteral("Inizio validit\u00E0"),
    QStringLiteral("Fine validit\u00E0"), QStringLiteral("Beneficiario"),   QStringLiteral("Valore"),
    QStringLiteral("Luogo utilizzo"), QStringLiteral("Condizioni utilizzo"), QStringLiteral("Note"),
    QStringLiteral("Incassato"),
};

// Locales LibreOffice reads the files in: number and date reading differs.
const QStringList kLocales = {QStringLiteral("en_US.UTF-8"), QStringLiteral("it_IT.UTF-8")};

}

// Exports tricky texts through the real export window, opens the files with
// real spreadsheet programs (LibreOffice headless in two locales, Gnumeric,
// openpyxl for the workbook) and reads every cell back as each program took
// it.
class TestExportReadBack : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cellsReadBackAsTheirText_data();
    void cellsReadBackAsTheirText();

private:
    // What every cell of each file must read as: header, then the archive's
    // rows; in the typed workbook amounts and dates are numbers.
    QList<QList<SpreadsheetReaders::Expected>> expected(bool typed) const;

    // Cells (grid columns 1..13) of each data row as the archive and the grid hold them.
    QList<QStringList> m_expected;
    std::unique_ptr<TempProgramFolder> m_folder;
    QTemporaryDir m_work;
    QString m_officeError;
};

void TestExportReadBack::initTestCase()
{
    QVERIFY(m_work.isValid());
    // Set, the files and what each program made of them stay for a look.
    if (qEnvironmentVariableIsSet("VELMORA_KEEP_READBACK")) {
        m_work.setAutoRemove(false);
        qInfo("Files kept in %s", qPrintable(m_work.path()));
    }
    m_folder = std::make_unique<TempProgramFolder>();

    QList<TScheda> records;
    for (const QString &text : trickyTexts())
        records.append(SchedeProva::inOrdine(QStringList(TScheda::FieldCount, text)));
    {
        FakePostazione postazione;
        ScriptedUi ui;
        const QString archive = makeArchive(QStringLiteral("Mensa"), records);
        postazione.affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Mensa")));
        TfrmExpBiglietti dlg(nullptr, postazione);
        ui.onDialog([](QDialog *d) {
            auto *w = static_cast<TfrmExpBiglietti *>(d);
            QVERIFY(w->records->setData(w->records->index(kTypedRow, kTypedColumn), kTyped, Qt::EditRole));
            QTest::mouseClick(w->cmdEsporta, Qt::LeftButton);
            w->cboFormato->setCurrentIndex(1);
            QTest::mouseClick(w->cmdEsporta, Qt::LeftButton);
        });
        Ui::exec(&dlg);
        QCOMPARE(ui.boxes.size(), 4);
        QCOMPARE(ui.boxes[1].text, TfrmExpBiglietti::confirmOpenText());
        QCOMPARE(ui.boxes[3].text, TfrmExpBiglietti::confirmOpenText());

        // What the archive holds, in grid order, trimmed as the grid shows it.
        TArchivio archivio;
        archivio.Apri(archive);
        QCOMPARE(archivio.NumeroSchede(), int(records.size()));
        for (int r = 1; r <= archivio.NumeroSchede(); ++r) {
            const TScheda s = archivio.LeggiScheda(r);
            QStringList cells;
            for (int column = 1; column <= 13; ++column)
                cells.append(s[RecordsModel::fieldOf(column)].trimmed());
            m_expected.append(cells);
        }
        archivio.Chiudi();
        m_expected[kTypedRow][kTypedColumn - 1] = kTyped;
    }

    // One LibreOffice run per locale converts both files; it is slow to start.
    QVERIFY(QFile::copy(m_folder->file(QStringLiteral("Buoni_Pasto.xls")), m_work.filePath(QStringLiteral("xls.xls"))));
    QVERIFY(QFile::copy(m_folder->file(QStringLiteral("Buoni_Pasto.xlsx")),
                        m_work.filePath(QStringLiteral("xlsx.xlsx"))));
    for (const QString &locale : kLocales) {
        QString error;
        if (!SpreadsheetReaders::convertWithLibreOffice(
                {m_work.filePath(QStringLiteral("xls.xls")), m_work.filePath(QStringLiteral("xlsx.xlsx"))}, locale,
                m_work.filePath(locale), &error))
            m_officeError += error;
    }
}

void TestExportReadBack::cleanupTestCase() { m_folder.reset(); }

QList<QList<SpreadsheetReaders::Expected>> TestExportReadBack::expected(bool typed) const
{
    using namespace SpreadsheetReaders;
    QList<QList<Expected>> rows;
    QList<Expected> header;
    for (const QString &h : kHeader)
        header.append(text(h));
    rows.append(header);
    for (const QStringList &cells : m_expected) {
        QList<Expected> row;
        for (int c = 0; c < cells.size(); ++c) {
            const int column = c + 1;
            double value = 0;
            QDate date;
            if (typed && column == RecordsModel::colPosto && ValoriCella::importo(cells[c], &value))
                row.append(amount(value, cells[c]));
            // Before 1 March 1900 a date stays text: programs read its
            // serial number a day apart.
            else if (typed && (column == RecordsModel::colEvento || column == RecordsModel::colLuogo)
                     && ValoriCella::data(cells[c], &date) && date >= QDate(1900, 3, 1))
                row.append(day(date, cells[c]));
            else
                row.append(text(cells[c]));
        }
        rows.append(row);
    }
    return rows;
}

void TestExportReadBack::cellsReadBackAsTheirText_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("typed");
    for (const QString &file : {QStringLiteral("xls"), QStringLiteral("xlsx")}) {
        const bool typed = file == QLatin1String("xlsx");
        for (const QString &locale : kLocales)
            QTest::newRow(qPrintable(file + QStringLiteral(", LibreOffice ") + locale)) << locale << file << typed;
        QTest::newRow(qPrintable(file + QStringLiteral(", Gnumeric"))) << QStringLiteral("gnumeric") << file << typed;
    }
    QTest::newRow("xlsx, openpyxl") << QStringLiteral("openpyxl") << QStringLiteral("xlsx") << true;
}

void TestExportReadBack::cellsReadBackAsTheirText()
{
    QFETCH(QString, reader);
    QFETCH(QString, file);
    QFETCH(bool, typed);
    const QString path = m_work.filePath(file + QLatin1Char('.') + file);
    SpreadsheetReaders::Grid grid;
    QString error;
    if (reader == QLatin1String("gnumeric")) {
        QVERIFY2(SpreadsheetReaders::readGnumeric(path, m_work.path(), &grid, &error), qPrintable(error));
    } else if (reader == QLatin1String("openpyxl")) {
        QVERIFY2(SpreadsheetReaders::readOpenpyxl(path, &grid, &error), qPrintable(error));
    } else {
        const QByteArray csv = SchedeProva::contenuto(m_work.filePath(reader + QLatin1Char('/') + file + QStringLiteral(".csv")));
        QVERIFY2(!csv.isEmpty(), qPrintable(QStringLiteral("LibreOffice wrote nothing: ") + m_officeError));
        grid = SpreadsheetReaders::readLibreOffice(csv, reader);
    }
    // Every wrong cell is listed, not just the first.
    const QStringList wrong = SpreadsheetReaders::wrongCells(expected(typed), grid);
    // One line each: a long failure message is cut.
    for (const QString &w : wrong)
        qInfo("%s", qPrintable(w));
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 cells read wrong, listed above").arg(wrong.size())));
}

QTEST_MAIN(TestExportReadBack)
#include "tst_ExportReadBack.moc"
