/*
 * Clicks through the meal-voucher workstation and checks which windows come up. A ScriptedUi
 * handler is registered before the action that opens a dialog; it inspects the dialog and leaves
 * what it saw in captured variables for the test to compare afterwards. Where a test needs files,
 * its TempProgramFolder is declared ahead of the fixture, so the windows are destroyed before the
 * folder.
 */
#include "app/Guida.h"
#include "app/PictureButton.h"
#include "archive/Archivio.h"
#include "archives_ui/ApriArchivio.h"
#include "archives_ui/CreaArchivio.h"
#include "search_ui/RiepDaPagare.h"
#include "search_ui/TrovaBiglietti.h"
#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "workstation/Biglietti.h"
#include "support/SchedeProva.h"
#include "archive/ArchivioFile.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
void openWorkstation(PageWindows &w, const QString &path, const QString &name)
{
    // The page takes ownership of the new ArchivioFile before it is shown, so it already has its
    // archive when it appears.
    w.frmBiglietti->affidaArchivio(std::make_unique<ArchivioFile>(path, name));
    w.frmBiglietti->showPage();
}

void addRecords(const QString &path)
{
    // Both records pass the same first argument and differ in the employee;
    // listWindowsPrintTheirLines expects two lines, so neither may hide the other.
    SchedeProva::accoda(path, {SchedeProva::numerata(1, {{TScheda::Dipendente, QStringLiteral("Rossi Mario")}}),
                               SchedeProva::numerata(1, {{TScheda::Dipendente, QStringLiteral("Bianchi Anna")}})});
}
}

// Every tool-bar picture and help icon opens its own window.
class TestToolbar : public QObject
{
    Q_OBJECT
private slots:
    void toolbarOpensItsWindow_data()
    {
        QTest::addColumn<QString>("button");
        // The captions begin with a blank, which the exact comparison with the dialog title needs.
        QTest::addColumn<QString>("caption");
        QTest::newRow("find") << "cmdTrova" << " Trova buoni pasto in archivio";
        QTest::newRow("preview") << "cmdAnteprima" << " Anteprima di stampa";
        QTest::newRow("print") << "cmdStampa" << " Stampa buono pasto";
        QTest::newRow("export") << "cmdExcel" << " Esporta archivio buoni pasto in Excel";
        QTest::newRow("unpaid") << "cmdNonPagati" << " Riepilogo buoni pasto non incassati";
        QTest::newRow("cashing") << "cmdIncassa" << " Incassa buoni";
        QTest::newRow("monthly run") << "cmdEmissione" << " Emissione multipla";
        QTest::newRow("help") << "cmdGuida" << " Guida all'utilizzo del software";
    }
    void toolbarOpensItsWindow()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        TempProgramFolder folder;
        ScriptedUi ui;
        PageWindowsFixture fixture;
        PageWindows &w = fixture.windows();
        openWorkstation(w, folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa"));
        QString detail;
        // A failed check in here returns from the lambda alone, and the test function then carries
        // on with its own checks. detail stays empty unless the dialog is one of the two types
        // cast below.
        ui.onDialog([&](QDialog *d) {
            QCOMPARE(d->parentWidget(), static_cast<QWidget *>(w.frmBiglietti));
            if (auto *find = qobject_cast<TfrmTrovaBiglietti *>(d))
                detail = find->lblMemory->text();
            if (auto *help = qobject_cast<TfrmGuida *>(d))
                detail = help->lblTitolo->text();
        });
        auto *picture = w.frmBiglietti->findChild<PictureButton *>(button);
        if (!picture) {
            // Not every picture carries its control name; reach it through the members.
            const QHash<QString, PictureButton *> members = {
                {QStringLiteral("cmdTrova"), w.frmBiglietti->cmdTrova},
                {QStringLiteral("cmdAnteprima"), w.frmBiglietti->cmdAnteprima},
                {QStringLiteral("cmdStampa"), w.frmBiglietti->cmdStampa},
                {QStringLiteral("cmdExcel"), w.frmBiglietti->cmdExcel},
                {QStringLiteral("cmdNonPagati"), w.frmBiglietti->cmdNonPagati},
                {QStringLiteral("cmdGuida"), w.frmBiglietti->cmdGuida}};
            // value() gives a null pointer for a name the table lacks, and the next check then
            // ends the test before the click.
            picture = members.value(button);
        }
        QVERIFY(picture);
        QTest::mouseClick(picture, Qt::LeftButton);
        // Comparing with a one-element list fails both when no dialog opens and when a second one
        // follows.
        QCOMPARE(ui.dialogTitles, QList<QString>({caption}));
        if (button == QLatin1String("cmdTrova"))
            QCOMPARE(detail, QStringLiteral("biglietti"));
        if (button == QLatin1String("cmdGuida"))
            QCOMPARE(detail, QStringLiteral("Emissione buoni pasto"));
        QVERIFY(w.frmBiglietti->isVisible());
    }

    void archiveWindowsHelpIcons()
    {
        ScriptedUi ui;
        PageWindowsFixture fixture;
        PageWindows &w = fixture.windows();
        QStringList titles;
        // One handler for each of the two windows, so exactly two titles are collected.
        for (int i = 0; i < 2; ++i)
            ui.onDialog([&](QDialog *d) { titles << qobject_cast<TfrmGuida *>(d)->lblTitolo->text(); });
        w.frmCreaArchivio->imgGuidaClick();
        w.frmApriArchivio->imgGuidaClick();
        QCOMPARE(titles, QStringList({QStringLiteral("Gestione archivi buoni pasto"),
                                      QStringLiteral("Gestione archivi buoni pasto")}));
    }

    void listWindowsPrintTheirLines()
    {
        TempProgramFolder folder;
        ScriptedUi ui;
        ui.printPdfPath = folder.file(QStringLiteral("elenco.pdf"));
        PageWindowsFixture fixture;
        PageWindows &w = fixture.windows();
        const QString path = folder.file(QStringLiteral("Mensa.eur"));
        addRecords(path);
        openWorkstation(w, path, QStringLiteral(" Mensa "));
        // The print button is clicked while the summary window is still open, so printing runs
        // inside the click on cmdNonPagati and is over when the counts below are read.
        ui.onDialog([&](QDialog *d) {
            auto *summary = qobject_cast<TfrmRiepDaPagare *>(d);
            QVERIFY(summary);
            QCOMPARE(summary->RigheElenco().size(), 2);
            QTest::mouseClick(summary->btnStampa, Qt::LeftButton);
        });
        QTest::mouseClick(w.frmBiglietti->cmdNonPagati, Qt::LeftButton);
        QCOMPARE(ui.printDialogs, 1);
        QFile pdf(ui.printPdfPath);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // This rules out an empty or nearly empty file; the printed text itself is not examined.
        QVERIFY(pdf.size() > 1000);
    }
};

// The moc file has to be included because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestToolbar)
#include "tst_toolbar.moc"
