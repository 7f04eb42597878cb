#include "app/PictureButton.h"
#include "export/ExpBiglietti.h"
#include "export/ExportFixture.h"
#include "export/RecordsModel.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace ExportFixture;

namespace {

// Rows of a CSV text as LibreOffice writes it: comma separated, fields with
// special characters in double quotes, quotes doubled.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row.append(field);
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

}

// Opens the exported file with a real spreadsheet program (LibreOffice,
// headless) and reads every cell back.
class TestExportReadBack : public QObject
{
    Q_OBJECT
private slots:
    void cellsReadBackAsTheirText();
};

void TestExportReadBack::cellsReadBackAsTheirText()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");

    TempProgramFolder folder;
    PageWindowsFixture windows;
    ScriptedUi ui;
    // LibreOffice turns digit-only cells such as "0001" into numbers (it does
    // not honour x:str), so the texts here are ones it keeps as text.
    const QList<TScheda> records = {
        scheda({QStringLiteral("Niccolò Dell'Acqua"), QStringLiteral("Via <Garibaldi> & C."),
                QStringLiteral("Città di Castello"), QStringLiteral("+39 333-12"), QStringLiteral("BP-1"),
                QStringLiteral("1 marzo"), QStringLiteral("fine marzo"), QStringLiteral("Zoë \"la cuoca\""),
                QStringLiteral("otto euro"), QStringLiteral("Bar </td><td>Centrale"),
                QStringLiteral("€ solo pranzo; niente è escluso"), QStringLiteral("a&amp;b"),
                QStringLiteral("S\u00EC")}),
        scheda({QStringLiteral("Anna"), QString(), QString(), QString(), QStringLiteral("BP-2"), QString(),
                QString(), QString(), QString(), QString(), QString(), QStringLiteral("  spazi  "),
                QStringLiteral("No")}),
    };
    makeArchive(QStringLiteral("Mensa"), records);
    const QString typed = QStringLiteral("scritta \u03A9 <i>");
    TfrmExpBiglietti dlg(windows.windows().frmBiglietti);
    ui.onDialog([&typed](QDialog *d) {
        auto *w = static_cast<TfrmExpBiglietti *>(d);
        QVERIFY(w->records->setData(w->records->index(1, RecordsModel::colScritta), typed, Qt::EditRole));
        QTest::mouseClick(w->cmdEsporta, Qt::LeftButton);
    });
    Ui::exec(&dlg);

    QTemporaryDir work;
    QProcess office;
    office.setProgram(soffice);
    office.setArguments({QStringLiteral("--headless"),
                         QStringLiteral("-env:UserInstallation=file://") + work.path() + QStringLiteral("/profile"),
                         QStringLiteral("--convert-to"),
                         QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false"),
                         QStringLiteral("--outdir"), work.path(), folder.file(QStringLiteral("Buoni_Pasto.xls"))});
    office.start();
    QVERIFY(office.waitForFinished(240000));
    const QByteArray csv = readFile(work.path() + QStringLiteral("/Buoni_Pasto.csv"));
    QVERIFY2(!csv.isEmpty(), office.readAllStandardError().constData());

    const QList<QStringList> rows = parseCsv(QString::fromUtf8(csv));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], QStringList({QStringLiteral("Buono n."), QStringLiteral("Dipendente"),
                                   QStringLiteral("Via e numero civico"), QStringLiteral("Città"),
                                   QStringLiteral("Cellulare"), QStringLiteral("Inizio validità"),
                                   QStringLiteral("Fine validità"), QStringLiteral("Beneficiario"),
                                   QStringLiteral("Valore"), QStringLiteral("Luogo utilizzo"),
                                   QStringLiteral("Condizioni utilizzo"), QStringLiteral("Note"),
                                   QStringLiteral("Incassato")}));
    for (int r = 0; r < 2; ++r) {
        TScheda expected = records[r];
        if (r == 1)
            expected[TScheda::Luogo] = typed;
        const int order[] = {TScheda::Numero, TScheda::Dipendente, TScheda::Via, TScheda::Citta,
                             TScheda::Cellulare, TScheda::InizioValidita, TScheda::FineValidita,
                             TScheda::Beneficiario, TScheda::Valore, TScheda::Luogo, TScheda::Condizioni,
                             TScheda::Note, TScheda::Incassato};
        QStringList cells;
        for (int field : order)
            cells.append(expected[field].trimmed());
        QCOMPARE(rows[r + 1], cells);
    }
}

QTEST_MAIN(TestExportReadBack)
#include "tst_ExportReadBack.moc"
