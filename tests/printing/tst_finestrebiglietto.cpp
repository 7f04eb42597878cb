/*
 * Drives the voucher's print and preview windows as a user would and checks what they show, open,
 * write and report. A ScriptedUi, or the WatchingUi built on it, stands in for the message boxes,
 * the print dialog and the preview: a test sets its answers and output paths, registers with
 * onDialog the clicks to make once the window is up, and then calls Ui::exec. Afterwards it reads
 * the recorded boxes and counters and any PDF written. The script has to be registered before
 * exec, because exec returns only when the window has closed. The voucher's data comes from a
 * FakePostazione that is built anew for each test.
 */
#include "PageProbe.h"
#include "platform_ui/ReportPrinting.h"
#include "printing_ui/AnteprimaBiglietto.h"
#include "printing_ui/StampaBiglietto.h"
#include "archive/DepositoArchiviFile.h"
#include "support/FakePostazione.h"
#include "platform/Errors.h"
#include "support/ScriptedUi.h"
#include "support/SmallDisk.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Also notes what the user would see while the dialog or the preview is up.
class WatchingUi : public ScriptedUi
{
public:
    // Points to a label owned by the window under test. While it is null, note records the label
    // as not visible.
    QLabel *waitLabel = nullptr;
    // Starts as true so that a test expecting false also fails when no dialog or preview was ever
    // opened.
    bool waitVisibleDuringDialog = true;
    QString docName;
    QPageLayout layout;

    // The notes are taken before the scripted answer is given, so they show the printer as the
    // window set it up and not as the dialog left it.
    bool printDialog(QWidget *parent, QPrinter *printer) override
    {
        note(printer);
        return ScriptedUi::printDialog(parent, printer);
    }
    void printPreview(QWidget *parent, QPrinter *printer, const QString &title, const Ui::PagePainter &paint,
                      const Ui::PagePrinter &print) override
    {
        note(printer);
        ScriptedUi::printPreview(parent, printer, title, paint, print);
    }

private:
    // Copies the values out of the printer, so tests can read them after the window has finished
    // with it.
    void note(QPrinter *printer)
    {
        waitVisibleDuringDialog = waitLabel && waitLabel->isVisible();
        docName = printer->docName();
        layout = printer->pageLayout();
    }
};

// Lets one test body cover both windows through their common base, with the preview flag coming
// from the data row.
std::unique_ptr<FinestraBiglietto> openWindow(bool preview, Postazione &postazione)
{
    if (preview)
        return std::make_unique<TfrmAnteprimaBiglietto>(nullptr, postazione);
    return std::make_unique<TfrmStampaBiglietto>(nullptr, postazione);
}

}

class TestFinestreBiglietto : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void looks_data();
    void looks();
    void printCancelledPrintsNothingSaysNothing();
    void printToPdfGivesOnePage();
    void fullDiskKeepsTheOldFile();
    void colourModeKept_data();
    void colourModeKept();
    void noPrinterNoticeThenDialog();
    void previewTitledBuonoPasto();
    void waitLabelFromPressUntilBuilt_data();
    void waitLabelFromPressUntilBuilt();
    void missingObjectWarns_data();
    void missingObjectWarns();
    void annullaClosesWithoutPrinting_data();
    void annullaClosesWithoutPrinting();

private:
    // The folder is made before the workstation and removed after it, in cleanup as well as by the
    // order of these two members.
    std::unique_ptr<TempProgramFolder> folder;
    // The windows read the card from a stand-in for the workstation.
    std::unique_ptr<FakePostazione> postazione;
};

// Runs before each test and each data row, so changes a test makes to the card do not reach the
// next one.
void TestFinestreBiglietto::init()
{
    folder = std::make_unique<TempProgramFolder>();
    postazione = std::make_unique<FakePostazione>();
    postazione->nome = QStringLiteral("Mensa");
    // The name has to be set first, because the archive is asked for by that name.
    postazione->affidaArchivio(DepositoArchiviFile().archivio(postazione->nome));
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    postazione->biglietto.logo = logo;
    // Fixes the answer to whether a printer is installed, so the results do not depend on the
    // machine. With false, the windows would first show a notice and the tests that expect no box
    // would fail.
    Report::setPrinterInstalledOverride(true);
}

void TestFinestreBiglietto::cleanup()
{
    // The override is global to the process, so it is taken away here and not left to the test
    // that changed it.
    Report::setPrinterInstalledOverride(std::nullopt);
    postazione.reset();
    folder.reset();
}

// The leading blank in the captions belongs to the expected text. The last column is the object
// name of the picture that each window shows.
void TestFinestreBiglietto::looks_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("illustration");
    QTest::newRow("print") << false << " Stampa buono pasto" << "Stampa" << "imgLogo01";
    QTest::newRow("preview") << true << " Anteprima di stampa" << "Mostra anteprima" << "imgStampante";
}

void TestFinestreBiglietto::looks()
{
    QFETCH(bool, preview);
    QFETCH(QString, caption);
    QFETCH(QString, action);
    QFETCH(QString, illustration);
    // Opening twice in a row starts fresh each time.
    for (int round = 0; round < 2; ++round) {
        ScriptedUi ui;
        auto w = openWindow(preview, *postazione);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->btnStampa->text(), action);
        QCOMPARE(w->btnAnnulla->text(), QStringLiteral("Annulla"));
        QCOMPARE(w->lblAttendere->text(), QStringLiteral("Elaborazione in corso. Attendere..."));
        QCOMPARE(w->btnStampa->cursor().shape(), Qt::PointingHandCursor);
        // Still the template's own text: opening the window does not fill in the sheet, which
        // happens only when the button is pressed.
        QCOMPARE(w->repBiglietto.object("txtNum").text, QStringLiteral("Buono n. 000"));
        // Size and visibility are checked in here because they mean something only while the
        // window is shown. A failed check leaves just this lambda, but the test is still marked as
        // failed.
        ui.onDialog([&](QDialog *d) {
            QCOMPARE(d->size(), QSize(364, 287));
            QVERIFY(!w->lblAttendere->isVisible());
            QWidget *picture = d->findChild<QWidget *>(illustration);
            QVERIFY(picture && picture->isVisible());
            // One picture for each window is enough; it goes to the system's temporary folder, for
            // example as velmora-imgLogo01.png, and is not removed by the test.
            if (round == 0)
                d->grab().save(QDir::tempPath() + QStringLiteral("/velmora-%1.png").arg(illustration));
        });
        Ui::exec(w.get());
    }
}

void TestFinestreBiglietto::printCancelledPrintsNothingSaysNothing()
{
    QTemporaryDir dir;
    WatchingUi ui;
    // The print dialog is answered with Cancel. The path is still set, so a window that printed
    // regardless would leave a file to be found.
    ui.printAnswer = false;
    ui.printPdfPath = dir.filePath("none.pdf");
    TfrmStampaBiglietto w(nullptr, *postazione);
    ui.onDialog([&](QDialog *) { QTest::mouseClick(w.btnStampa, Qt::LeftButton); });
    Ui::exec(&w);
    QCOMPARE(ui.printDialogs, 1);
    QVERIFY(ui.boxes.isEmpty());
    QVERIFY(!QFile::exists(ui.printPdfPath));
    // The window closes even though the user cancelled the print dialog, without any message.
    QVERIFY(!w.isVisible());
}

void TestFinestreBiglietto::printToPdfGivesOnePage()
{
    QTemporaryDir dir;
    WatchingUi ui;
    ui.printPdfPath = dir.filePath("buono.pdf");
    // The sheet carries what the workstation says the card shows.
    postazione->biglietto.numero = QStringLiteral("77");
    postazione->biglietto.valore = QStringLiteral("8,00");
    TfrmStampaBiglietto w(nullptr, *postazione);
    ui.onDialog([&](QDialog *) { QTest::mouseClick(w.btnStampa, Qt::LeftButton); });
    Ui::exec(&w);
    QVERIFY(ui.boxes.isEmpty());
    // WatchingUi noted these when the print dialog opened, so name, orientation and paper size
    // have to be set before that point.
    QCOMPARE(ui.docName, QStringLiteral("Buono Pasto"));
    QCOMPARE(ui.layout.orientation(), QPageLayout::Portrait);
    QCOMPARE(ui.layout.pageSize().id(), QPageSize::A4);
    QVERIFY(QFile::exists(ui.printPdfPath));
    QVERIFY(!w.isVisible());
    if (!pdfToolsPresent())
        QFAIL("pdfinfo and pdftotext (poppler-utils) are needed to read the printed page back");
    QCOMPARE(pdfPageCount(ui.printPdfPath), 1);
    const QString text = pdfText(ui.printPdfPath);
    QVERIFY(text.contains(QStringLiteral("N. 77")));
    QVERIFY(text.contains(QStringLiteral("Buono pasto € 8,00")));
}

// The voucher's PDF file cannot be written for a full disk: the user reads
// why, the file of before stays and no cut file is left.
void TestFinestreBiglietto::fullDiskKeepsTheOldFile()
{
    // A disk of 1 MiB with a size limit of its own, so that writing fails for real and not through
    // a simulated error.
    SmallDisk disk(1024 * 1024);
    QVERIFY2(disk.isMounted(), qPrintable(disk.errorString()));
    const QString pdf = disk.path() + QStringLiteral("/buono.pdf");
    {
        // The inner block closes the file, and so writes out its text, before the disk is filled
        // up.
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("il file di prima");
    }
    // The sheet with its logo and fonts takes several times this.
    QVERIFY(disk.fillLeaving(4096));
    WatchingUi ui;
    ui.printPdfPath = pdf;
    TfrmStampaBiglietto w(nullptr, *postazione);
    ui.onDialog([&](QDialog *) { QTest::mouseClick(w.btnStampa, Qt::LeftButton); });
    Ui::exec(&w);
    QCOMPARE(ui.boxes.size(), 1);
    QCOMPARE(ui.boxes.first().kind, Ui::BoxKind::Warning);
    // The general sentence is followed by the cause: the file's path in the system's notation and
    // the system's own text for ENOSPC, the error for a full disk.
    QCOMPARE(ui.boxes.first().text, QStringLiteral("Attenzione: la stampa non \u00E8 andata a buon fine.\n")
                                        + QStringLiteral("Impossibile scrivere il file PDF %1: %2")
                                              .arg(QDir::toNativeSeparators(pdf), SystemErrors::text(ENOSPC)));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The old content must be intact, so the new sheet may not be written directly over the file.
    QCOMPARE(f.readAll(), QByteArray("il file di prima"));
    // Hidden and system files are listed too, so a temporary file left under a dotted name would
    // show up. The filler is the file that takes up the disk's space.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{QStringLiteral(".filler"), QStringLiteral("buono.pdf")}));
}

void TestFinestreBiglietto::colourModeKept_data()
{
    QTest::addColumn<bool>("grey");
    QTest::newRow("colour") << false;
    QTest::newRow("grey") << true;
}

// The print dialog's choice of grey pages holds for a PDF file too: the
// green logo comes out grey, and green when colour is chosen.
void TestFinestreBiglietto::colourModeKept()
{
    QFETCH(bool, grey);
    QTemporaryDir dir;
    WatchingUi ui;
    ui.printPdfPath = dir.filePath("buono.pdf");
    // Runs on the window's printer after the dialog is answered, in the place of a user picking
    // the mode there. The window must not set the colour mode again after this.
    ui.afterPrintDialog = [grey](QPrinter *printer) {
        printer->setColorMode(grey ? QPrinter::GrayScale : QPrinter::Color);
    };
    TfrmStampaBiglietto w(nullptr, *postazione);
    ui.onDialog([&](QDialog *) { QTest::mouseClick(w.btnStampa, Qt::LeftButton); });
    Ui::exec(&w);
    QVERIFY2(ui.boxes.isEmpty(), qPrintable(ui.lastText()));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    QVERIFY2(!pdftoppm.isEmpty(), "pdftoppm (poppler-utils) is needed to look at the printed page");
    // At 30 dpi an A4 page is only about 248 by 351 pixels, which is plenty for finding colour and
    // quick to go through.
    QCOMPARE(QProcess::execute(pdftoppm, {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), ui.printPdfPath, dir.filePath("pagina")}),
             0);
    const QImage page(dir.filePath("pagina.png"));
    QVERIFY(!page.isNull());
    int coloured = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // A pixel is grey exactly when its three channels are equal. The whole page is
            // counted, so with grey chosen the orange bars and beige panels must lose their colour
            // as well as the logo.
            if (c.red() != c.green() || c.green() != c.blue())
                ++coloured;
        }
    if (grey)
        QCOMPARE(coloured, 0);
    else
        QVERIFY(coloured > 0);
}

void TestFinestreBiglietto::noPrinterNoticeThenDialog()
{
    // Replaces the value set by init, before the window is opened.
    Report::setPrinterInstalledOverride(false);
    QTemporaryDir dir;
    WatchingUi ui;
    ui.printPdfPath = dir.filePath("file.pdf");
    TfrmStampaBiglietto w(nullptr, *postazione);
    ui.onDialog([&](QDialog *) { QTest::mouseClick(w.btnStampa, Qt::LeftButton); });
    Ui::exec(&w);
    // The notice is only information and does not end the job: the print dialog still opens and
    // the PDF is still written.
    QCOMPARE(ui.boxes.size(), 1);
    QCOMPARE(ui.boxes.first().kind, Ui::BoxKind::Information);
    QCOMPARE(ui.boxes.first().text, Report::noPrinterNotice());
    // Printing to a file stays possible.
    QCOMPARE(ui.printDialogs, 1);
    QVERIFY(QFile::exists(ui.printPdfPath));
}

void TestFinestreBiglietto::previewTitledBuonoPasto()
{
    QTemporaryDir dir;
    WatchingUi ui;
    // The scripted preview writes its page to this file, which is how the page count can be
    // checked without a real preview window.
    ui.previewPdfPath = dir.filePath("anteprima.pdf");
    TfrmAnteprimaBiglietto w(nullptr, *postazione);
    ui.onDialog([&](QDialog *) { QTest::mouseClick(w.btnStampa, Qt::LeftButton); });
    Ui::exec(&w);
    QCOMPARE(ui.previews, 1);
    QCOMPARE(ui.previewTitle, QStringLiteral("Buono Pasto"));
    // The preview is opened directly, without asking for a printer first.
    QCOMPARE(ui.printDialogs, 0);
    QVERIFY(ui.boxes.isEmpty());
    QVERIFY(!w.isVisible());
    QVERIFY2(pdfToolsPresent(), "pdfinfo (poppler-utils) is needed to read the previewed page back");
    QCOMPARE(pdfPageCount(ui.previewPdfPath), 1);
}

void TestFinestreBiglietto::waitLabelFromPressUntilBuilt_data()
{
    QTest::addColumn<bool>("preview");
    QTest::newRow("print") << false;
    QTest::newRow("preview") << true;
}

void TestFinestreBiglietto::waitLabelFromPressUntilBuilt()
{
    QFETCH(bool, preview);
    WatchingUi ui;
    // Cancelling is enough here, since only the time up to the opening of the dialog matters.
    ui.printAnswer = false;
    auto w = openWindow(preview, *postazione);
    ui.waitLabel = w->lblAttendere;
    bool shownOnPress = false;
    ui.onDialog([&](QDialog *) {
        QVERIFY(!w->lblAttendere->isVisible());
        // Press and release are sent separately because a full click would run the whole job, and
        // the label would be hidden again before it could be read.
        QTest::mousePress(w->btnStampa, Qt::LeftButton);
        shownOnPress = w->lblAttendere->isVisible();
        QTest::mouseRelease(w->btnStampa, Qt::LeftButton);
    });
    Ui::exec(w.get());
    QVERIFY(shownOnPress);
    QCOMPARE(preview ? ui.previews : ui.printDialogs, 1);
    // Holds only if the dialog or the preview did open and the label was already hidden by then.
    QVERIFY(!ui.waitVisibleDuringDialog);
}

// One row lacks a text and the other the logo's picture, so both kinds of object are covered, each
// with the warning of its own window.
void TestFinestreBiglietto::missingObjectWarns_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("warning");
    QTest::newRow("print") << false << "txtLuogo"
                           << QString::fromUtf8("Attenzione: la stampa non \xC3\xA8 andata a buon fine.");
    QTest::newRow("preview") << true << "imgFoto"
                             << QString::fromUtf8("Attenzione: la visualizzazione dell'anteprima di stampa non "
                                                  "\xC3\xA8 andata a buon fine.");
}

void TestFinestreBiglietto::missingObjectWarns()
{
    QFETCH(bool, preview);
    QFETCH(QString, object);
    QFETCH(QString, warning);
    WatchingUi ui;
    auto w = openWindow(preview, *postazione);
    // The object is taken out of the window's own template before the press, so the failure comes
    // up while the sheet is being built.
    QVERIFY(w->repBiglietto.remove(object));
    ui.onDialog([&](QDialog *) { QTest::mouseClick(w->btnStampa, Qt::LeftButton); });
    Ui::exec(w.get());
    QCOMPARE(ui.boxes.size(), 1);
    QCOMPARE(ui.boxes.first().kind, Ui::BoxKind::Warning);
    QCOMPARE(ui.boxes.first().text, warning);
    // The sheet is built before anything is opened, so after a failure neither the print dialog
    // nor the preview may have appeared.
    QCOMPARE(ui.printDialogs + ui.previews, 0);
    // The wait label, shown on the press, must be hidden on the failure path as well.
    QVERIFY(!w->lblAttendere->isVisible());
    QVERIFY(!w->isVisible());
}

// Qt Test finds the rows by the test's name plus _data, so this test needs a slot of its own even
// though it shares the two rows.
void TestFinestreBiglietto::annullaClosesWithoutPrinting_data() { waitLabelFromPressUntilBuilt_data(); }

void TestFinestreBiglietto::annullaClosesWithoutPrinting()
{
    QFETCH(bool, preview);
    WatchingUi ui;
    auto w = openWindow(preview, *postazione);
    ui.onDialog([&](QDialog *) { QTest::mouseClick(w->btnAnnulla, Qt::LeftButton); });
    // Cancelling is told apart from a finished job by the dialog's result, not just by the window
    // being closed.
    QCOMPARE(Ui::exec(w.get()), int(QDialog::Rejected));
    QCOMPARE(ui.printDialogs + ui.previews, 0);
    QVERIFY(ui.boxes.isEmpty());
    QVERIFY(!w->isVisible());
}

QTEST_MAIN(TestFinestreBiglietto)
#include "tst_finestrebiglietto.moc"
