/*
 * Writes an archive of 100000 records to disk, opens the export window on it, clicks export from
 * inside the dialog callback and then checks the resulting file. The callback has to be registered
 * before Ui::exec, and the archive written before it is handed to the window.
 */
#include "app/PictureButton.h"
#include "export_ui/ExpBiglietti.h"
#include "export/ExportFixture.h"
#include "export/RecordsModel.h"
#include "support/FakePostazione.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "support/SchedeProva.h"
#include "archive/DepositoArchiviFile.h"

#include <QTableView>
#include <QTest>

using namespace ExportFixture;

// A large archive: the grid holds every record and the export writes them
// all. How long it takes is measured by the benchmark (scripts/bench.sh).
class TestExportVolume : public QObject
{
    Q_OBJECT
private slots:
    void hundredThousandRecords();
};

void TestExportVolume::hundredThousandRecords()
{
    constexpr int kRecords = 100000;
    TempProgramFolder folder;
    FakePostazione postazione;
    ScriptedUi ui;

    // Written in one go rather than record by record, to keep the set-up short.
    const QString archive = TArchivio::pathFor(QStringLiteral("Grande"));
    {
        // The block frees the list before the window opens, so both are not held at once.
        QList<TScheda> records;
        records.reserve(kRecords);
        TScheda s = threeRecords().at(0);
        for (int i = 1; i <= kRecords; ++i) {
            s[TScheda::Numero] = QString::number(i);
            records.append(s);
        }
        QVERIFY(SchedeProva::scriviArchivio(archive, records));
    }
    postazione.affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Grande")));

    TfrmExpBiglietti dlg(nullptr, postazione);
    // A failed QCOMPARE in here leaves only the lambda, skipping the click; the test function
    // itself goes on after exec.
    ui.onDialog([&](QDialog *d) {
        auto *w = static_cast<TfrmExpBiglietti *>(d);
        QCOMPARE(w->records->rowCount(), kRecords);
        // Rows count from zero: row 99999 must show "100000", both as the stored Numero and as the
        // row's number.
        QCOMPARE(w->records->cell(kRecords - 1, RecordsModel::colNumX), QString::number(kRecords));
        QCOMPARE(w->records->cell(kRecords - 1, RecordsModel::colNum), QString::number(kRecords));
        w->grdRecords->scrollToBottom();
        QTest::mouseClick(w->cmdEsporta, Qt::LeftButton);
    });
    Ui::exec(&dlg);

    QCOMPARE(ui.boxes.size(), 2);
    QCOMPARE(ui.boxes[1].kind, Ui::BoxKind::Confirmation);
    const QByteArray bytes = SchedeProva::contenuto(folder.file(QStringLiteral("Buoni_Pasto.xls")));
    // One row more than the records, for the header: 100001.
    QCOMPARE(bytes.count("<tr>"), kRecords + 1);
    // The closing tags right after the last cell show that the output was not cut short; \xEC is
    // the single Windows-1252 byte for ì.
    QVERIFY(bytes.endsWith(ExportFixture::cellOpen() + "S\xEC</td></tr></table></body></html>"));
}

QTEST_MAIN(TestExportVolume)
#include "tst_ExportVolume.moc"
