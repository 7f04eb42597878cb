#include "app/PictureButton.h"
#include "export/ExpBiglietti.h"
#include "export/ExportFixture.h"
#include "export/RecordsModel.h"
#include "export/ValoriCella.h"
#include "export/XlsxParts.h"
#include "support/FakePostazione.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "support/SchedeProva.h"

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

// One parsed CSV field, and whether LibreOffice put it in quotes: with
// "quote all text cells" on, only text cells are quoted, so an unquoted
// field is a number, a date or a formula.
struct CsvField
{
    QString text;
    bool quoted = false;
};
using CsvRow = QList<CsvField>;

QList<CsvRow> parseCsv(const QString &text)
{
    QList<CsvRow> rows;
    CsvRow row;
    CsvField field;
    bool inQuotes = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field.text += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                field.text += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            field.quoted = true;
        } else if (c == QLatin1Char(';')) {
            row.append(field);
            field = CsvField();
        } else if (c == QLatin1Char('\n')) {
            row.append(field);
            rows.append(row);
            row.clear();
            field = CsvField();
        } else if (c != QLatin1Char('\r')) {
            field.text += c;
        }
    }
    if (!field.text.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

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

// Exports tricky texts through the real export window, opens the files with a
// real spreadsheet program (LibreOffice, headless) and reads every cell back.
class TestExportReadBack : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cellsReadBackAsTheirText_data();
    void cellsReadBackAsTheirText();

private:
    // Cells (grid columns 1..13) of each data row as the archive and the grid hold them.
    QList<QStringList> m_expected;
    std::unique_ptr<TempProgramFolder> m_folder;
    QTemporaryDir m_work;
    QString m_officeError;
};

void TestExportReadBack::initTestCase()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QVERIFY2(!soffice.isEmpty(), "LibreOffice (soffice) is needed to read the export back: "
                                 "install libreoffice-calc-nogui");
    QVERIFY(m_work.isValid());
    m_folder = std::make_unique<TempProgramFolder>();

    QList<TScheda> records;
    for (const QString &text : trickyTexts())
        records.append(SchedeProva::inOrdine(QStringList(TScheda::FieldCount, text)));
    {
        FakePostazione postazione;
        ScriptedUi ui;
        const QString archive = makeArchive(QStringLiteral("Mensa"), records);
        postazione.file = archive;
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

    // One LibreOffice run per locale converts every file; it is slow to start.
    QVERIFY(QFile::copy(m_folder->file(QStringLiteral("Buoni_Pasto.xls")), m_work.filePath(QStringLiteral("xls.xls"))));
    QVERIFY(QFile::copy(m_folder->file(QStringLiteral("Buoni_Pasto.xlsx")),
                        m_work.filePath(QStringLiteral("xlsx.xlsx"))));
    for (const QString &locale : kLocales) {
        const QString out = m_work.filePath(locale);
        QVERIFY(QDir().mkpath(out + QStringLiteral("/home")));
        QProcess office;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), out + QStringLiteral("/home"));
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("LANG"), locale);
        office.setProcessEnvironment(env);
        office.setProcessChannelMode(QProcess::MergedChannels);
        // Semicolon separated (a decimal comma needs no quotes), UTF-8, every
        // text cell quoted, raw values, formulas
        // written as formulas: a cell that is not text shows unquoted.
        office.start(soffice, {QStringLiteral("--headless"),
                               QStringLiteral("-env:UserInstallation=file://") + out + QStringLiteral("/profile"),
                               QStringLiteral("--convert-to"),
                               QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1,,0,true,true,false,true"),
                               QStringLiteral("--outdir"), out, m_work.filePath(QStringLiteral("xls.xls")),
                               m_work.filePath(QStringLiteral("xlsx.xlsx"))});
        QVERIFY2(office.waitForFinished(180000), "LibreOffice did not finish in three minutes");
        m_officeError += QString::fromLocal8Bit(office.readAll());
    }
}

void TestExportReadBack::cleanupTestCase() { m_folder.reset(); }

void TestExportReadBack::cellsReadBackAsTheirText_data()
{
    QTest::addColumn<QString>("csvPath");
    QTest::addColumn<QString>("locale");
    // In the typed workbook amounts and dates are numbers; in the .xls every cell is text.
    QTest::addColumn<bool>("typed");
    for (const QString &locale : kLocales) {
        QTest::newRow(qPrintable(QStringLiteral("xls, ") + locale))
            << m_work.filePath(locale + QStringLiteral("/xls.csv")) << locale << false;
        QTest::newRow(qPrintable(QStringLiteral("xlsx, ") + locale))
            << m_work.filePath(locale + QStringLiteral("/xlsx.csv")) << locale << true;
    }
}

void TestExportReadBack::cellsReadBackAsTheirText()
{
    QFETCH(QString, csvPath);
    QFETCH(QString, locale);
    QFETCH(bool, typed);
    // Raw values: a number in the locale's decimal form, a date in its short date form.
    const QString dateForm = locale.startsWith(QLatin1String("en")) ? QStringLiteral("MM/dd/yyyy")
                                                                     : QStringLiteral("dd/MM/yyyy");
    const QByteArray csv = SchedeProva::contenuto(csvPath);
    QVERIFY2(!csv.isEmpty(), qPrintable(QStringLiteral("LibreOffice wrote nothing: ") + m_officeError));
    const QList<CsvRow> rows = parseCsv(QString::fromUtf8(csv));
    QCOMPARE(rows.size(), m_expected.size() + 1);
    // Every wrong cell is listed, not just the first.
    QStringList wrong;
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList expected = r == 0 ? kHeader : m_expected[r - 1];
        QCOMPARE(rows[r].size(), expected.size());
        for (int c = 0; c < expected.size(); ++c) {
            const CsvField &field = rows[r][c];
            const int column = c + 1;
            double amount = 0;
            QDate day;
            if (typed && r > 0 && column == RecordsModel::colPosto && ValoriCella::importo(expected[c], &amount)) {
                QString number = field.text;
                if (field.quoted || number.replace(QLatin1Char(','), QLatin1Char('.')).toDouble() != amount)
                    wrong << QStringLiteral("row %1, Valore: \"%2\" is not the amount %3").arg(r).arg(field.text).arg(amount);
                continue;
            }
            if (typed && r > 0 && (column == RecordsModel::colEvento || column == RecordsModel::colLuogo)
                && ValoriCella::data(expected[c], &day)) {
                if (field.quoted || QDate::fromString(field.text, dateForm) != day)
                    wrong << QStringLiteral("row %1, column %2: \"%3\" is not the date %4")
                                 .arg(r).arg(column).arg(field.text, expected[c]);
                continue;
            }
            // An empty cell has nothing to quote.
            if (field.text != expected[c] || (!field.quoted && !expected[c].isEmpty()))
                wrong << QStringLiteral("row %1, column %2: the archive holds \"%3\", the spreadsheet shows %4%5")
                             .arg(r).arg(c + 1).arg(expected[c], field.quoted ? QString() : QStringLiteral("(not as text) "),
                                                    field.text);
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestExportReadBack)
#include "tst_ExportReadBack.moc"
