/*
 * Runs a private CUPS server for the whole class, with queues that print, refuse, stop or hold
 * jobs, and drives the program's windows against them by mouse clicks and scripted dialogs. The
 * helper stampa() prints one document and returns the layout expected for it; PrintedSheets then
 * compares that with the file the queue or the program wrote. Failure tests check the message box
 * instead, and the main one then prints again on a working queue. Server and queues are shared by
 * all tests, so a test that stops the server or blocks a queue has to put it right, while the
 * windows, the archive and the scripted user are new each time.
 */
#include "PrintedSheets.h"
#include "archive/Archivio.h"
#include "platform_ui/ReportPrinting.h"
#include "printing_ui/AnteprimaBiglietto.h"
#include "printing/ModelloBiglietto.h"
#include "printing_ui/StampaBiglietto.h"
#include "search_ui/FinestraElenco.h"
#include "search_ui/RiepDaPagare.h"
#include "search_ui/StampaElenco.h"
#include "search_ui/TrovaBiglietti.h"
#include "support/FakePostazione.h"
#include "support/PrivateCupsServer.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "tests/search/SearchFixture.h"
#include "archive/DepositoArchiviFile.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// The voucher and both lists printed through the program's own print path
// onto the queues of a real print server, and read back from what the
// queues wrote.

namespace {

// Goes through the data tables as int, which needs no metatype declaration, and is cast back in
// the tests. The first two open a voucher window, the last two a list window.
enum class Documento { Buono, Anteprima, Riepilogo, Ricerca };

const QString kGenericPdf = QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");
// The voucher window reports failures with this general sentence, where the list windows name the
// queue and the cause.
const QString kFallita = QStringLiteral("Attenzione: la stampa non è andata a buon fine.");
const QString kAnteprimaFallita =
    QStringLiteral("Attenzione: la visualizzazione dell'anteprima di stampa non è andata a buon fine.");

// The number i is worked into most fields, so no two vouchers print alike: voucher 3 has number
// 103 and amount 1234,53.
QList<TScheda> schede()
{
    using SearchFixture::Voucher;
    QList<TScheda> out;
    // Long texts reach the list's last columns, where a cut page loses them.
    for (int i = 1; i <= 6; ++i) {
        Voucher v{QStringLiteral("Dipendente Numero %1").arg(i), QStringLiteral("33312345%1").arg(i),
                  QString::number(100 + i), QStringLiteral("01/03/2024"), QStringLiteral("31/12/2024"),
                  QStringLiteral("Beneficiario Lungo %1").arg(i), QStringLiteral("1234,5%1").arg(i),
                  QStringLiteral("No")};
        v.via = QStringLiteral("Via Roma %1").arg(i);
        v.citta = QStringLiteral("Torino");
        out.append(SearchFixture::scheda(v));
    }
    return out;
}

}

class TestStampanti : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void pagineSuOgniCoda_data();
    void pagineSuOgniCoda();
    void anteprimaComeStampa();
    void nullaNeiMarginiDellaStampante();
    void stampaNonRiuscita_data();
    void stampaNonRiuscita();
    void lavoroFallitoDopoLaConsegna_data();
    void lavoroFallitoDopoLaConsegna();
    void lavoroAncoraInCoda();
    void servizioSpentoPrimaDellaFinestra_data();
    void servizioSpentoPrimaDellaFinestra();

private:
    // Prints the document through its window onto what the user chooses in
    // the print dialog; returns the sheets as they were laid out.
    Report::Prepared stampa(Documento documento);

    // Lives as long as the test object, since starting a server and adding its queues for each
    // test would repeat all of initTestCase().
    PrivateCupsServer cups;
    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<FakePostazione> postazione;
    std::unique_ptr<ScriptedUi> ui;
    // Null until a list is first printed, then kept, so that a second print in the same test comes
    // from the same window.
    std::unique_ptr<TfrmElencoSchede> elenco;
};

void TestStampanti::initTestCase()
{
    // start() returns an empty string on success and otherwise the reason, as addQueue() and
    // command() do below.
    const QString why = cups.start();
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("the private print server: ") + why));
    QVERIFY2(QFile::exists(kGenericPdf), "the Generic PDF driver is missing (Debian package cups-filters)");
    // A copy of the driver description without margins; an empty name means it could not be made.
    const QString zeroPpd = cups.zeroMarginPpd(kGenericPdf);
    QVERIFY(!zeroPpd.isEmpty());
    // Defaults a voucher must not follow: small paper and landscape on one,
    // Letter and margins on the other.
    QCOMPARE(cups.addQueue(QStringLiteral("ZERO"), zeroPpd,
                           {QStringLiteral("-o"), QStringLiteral("PageSize=A5"), QStringLiteral("-o"),
                            QStringLiteral("orientation-requested-default=4")}),
             QString());
    QCOMPARE(cups.addQueue(QStringLiteral("MARGINI"), kGenericPdf, {QStringLiteral("-o"), QStringLiteral("PageSize=Letter")}),
             QString());
    // Makes the Letter queue the default. The preview test and the rows that print to a file
    // depend on this, because the program must not take its paper from the default printer.
    QCOMPARE(cups.command(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("MARGINI")}), QString());
    QCOMPARE(cups.addQueue(QStringLiteral("NEGA"), kGenericPdf), QString());
    // The queue still exists and answers, but takes no new jobs.
    QCOMPARE(cups.command(QStringLiteral("cupsreject"), {QStringLiteral("NEGA")}), QString());
    QCOMPARE(cups.addQueue(QStringLiteral("FERMA"), kGenericPdf), QString());
    // A disabled CUPS queue still accepts jobs and leaves them waiting, so the program has to look
    // at its state before it prints.
    QCOMPARE(cups.command(QStringLiteral("cupsdisable"), {QStringLiteral("FERMA")}), QString());
    // Takes the job, then cannot write it: its file's folder does not exist.
    QCOMPARE(cups.addQueue(QStringLiteral("SENZACARTELLA"), kGenericPdf,
                           {QStringLiteral("-v"), QStringLiteral("file://") + cups.outputFile(QStringLiteral("SENZACARTELLA"))
                                                    + QStringLiteral(".mancante/stampa.pdf")}),
             QString());
    // Takes every job and holds it: it stays in the queue.
    QCOMPARE(cups.addQueue(QStringLiteral("TRATTIENE"), kGenericPdf,
                           {QStringLiteral("-o"), QStringLiteral("job-hold-until-default=indefinite")}),
             QString());
    // Answers as ready, but takes jobs from nobody but a user that is not us.
    QCOMPARE(cups.addQueue(QStringLiteral("RIFIUTA"), kGenericPdf, {QStringLiteral("-u"), QStringLiteral("allow:nessuno")}),
             QString());
}

void TestStampanti::cleanupTestCase() { cups.stop(); }

// Builds everything a window needs: a program folder, a fake workstation with one archive of six
// vouchers, the voucher to print and the scripted user.
void TestStampanti::init()
{
    // A test may have stopped the server and returned early on a failed check, so it is started
    // again here. The queues survive a restart.
    QVERIFY2(cups.running() || cups.start().isEmpty(), "the private print server does not run");
    folder = std::make_unique<TempProgramFolder>();
    postazione = std::make_unique<FakePostazione>();
    ui = std::make_unique<ScriptedUi>();
    const QString path = SearchFixture::writeArchive(QStringLiteral("Mensa"), schede());
    QVERIFY(!path.isEmpty());
    // The archive is opened again by name from what was just written, so the lists show data that
    // has been through a file.
    postazione->affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Mensa")));
    postazione->nome = QStringLiteral("Mensa");
    QImage logo(120, 80, QImage::Format_RGB32);
    logo.fill(QColor(0x2e, 0x6d, 0xa4));
    // A 3:2 logo in one flat colour, and a name with square brackets, which have to be printed as
    // they stand.
    postazione->biglietto = {logo,          QStringLiteral("4711"),        QStringLiteral("01/03/2024"),
                             QStringLiteral("7,50"), QStringLiteral("Trattoria [Centrale]"),
                             QStringLiteral("31/12/2024"), QStringLiteral("Mario Rossi"),
                             QStringLiteral("Non cumulabile, non convertibile in denaro")};
}

// The window goes first because it was built on the workstation. QtTest calls this after a failed
// test as well, so nothing is carried into the next row.
void TestStampanti::cleanup()
{
    elenco.reset();
    ui.reset();
    postazione.reset();
    folder.reset();
}

// Does what the user would do to print, from opening the window to clicking its print button. The
// layout returned is made here, separately from the one the window printed, so that a comparison
// can show a difference between them.
Report::Prepared TestStampanti::stampa(Documento documento)
{
    if (documento == Documento::Buono || documento == Documento::Anteprima) {
        // Same model and same voucher data as the window uses, so the expected sheet matches what
        // should come out.
        Report::Template rep = CreaModelloBiglietto();
        RiempiBiglietto(rep, postazione->biglietto);
        std::unique_ptr<FinestraBiglietto> w;
        if (documento == Documento::Anteprima)
            w = std::make_unique<TfrmAnteprimaBiglietto>(nullptr, *postazione);
        else
            w = std::make_unique<TfrmStampaBiglietto>(nullptr, *postazione);
        // Ui::exec() runs the window as a modal dialog, so the click has to be registered before
        // it. The lambda holds w by reference, which is sound because w lives until after exec()
        // returns.
        ui->onDialog([&w](QDialog *) { QTest::mouseClick(w->btnStampa, Qt::LeftButton); });
        Ui::exec(w.get());
        return Report::prepare(rep);
    }
    // Once a list window exists the document asked for no longer matters, so one test must keep to
    // one kind of list.
    if (!elenco) {
        if (documento == Documento::Riepilogo) {
            elenco = std::make_unique<TfrmRiepDaPagare>(nullptr, *postazione);
        } else {
            // This window lists nothing until a search has run: it has to be filled in, shown and
            // searched before its print button has rows to print. The local pointer keeps the
            // derived type, whose fields the base class pointer would not reach.
            auto ricerca = std::make_unique<TfrmTrovaBiglietti>(nullptr, *postazione);
            ricerca->lblMemory->setText(QStringLiteral("biglietti"));
            ricerca->show();
            QTest::mouseClick(ricerca->btnCerca, Qt::LeftButton);
            elenco = std::move(ricerca);
        }
        elenco->show();
    }
    QTest::mouseClick(elenco->btnStampa, Qt::LeftButton);
    // Takes heading and rows from the window itself. No date is passed, so the layout is dated
    // like the program's own print.
    return PreparaElenco(elenco->TitoloStampa(), elenco->RigheStampa());
}

// Three documents on three destinations give nine rows. The preview has a test of its own, since
// it produces two outputs.
void TestStampanti::pagineSuOgniCoda_data()
{
    QTest::addColumn<int>("documento");
    QTest::addColumn<QString>("coda"); // empty: print to a PDF file
    for (const QString &coda : {QStringLiteral("ZERO"), QStringLiteral("MARGINI"), QString()}) {
        // The row name recalls that the default printer is still the Letter queue when printing to
        // a file, and must not affect the sheet.
        const QByteArray dove = coda.isEmpty() ? QByteArray("file, Letter printer as default") : coda.toUtf8();
        QTest::newRow("buono, " + dove) << int(Documento::Buono) << coda;
        QTest::newRow("riepilogo, " + dove) << int(Documento::Riepilogo) << coda;
        QTest::newRow("ricerca, " + dove) << int(Documento::Ricerca) << coda;
    }
}

void TestStampanti::pagineSuOgniCoda()
{
    QFETCH(int, documento);
    QFETCH(QString, coda);
    QTemporaryDir dir;
    const QString pdf = coda.isEmpty() ? dir.filePath(QStringLiteral("stampa.pdf")) : cups.outputFile(coda);
    // Queue files outlast a test, and one left by an earlier row would satisfy the wait below
    // before the new job is written.
    QFile::remove(pdf);
    // Exactly one of the two is set, a file path or a queue name, and that is the choice made in
    // the dialog.
    ui->printPdfPath = coda.isEmpty() ? pdf : QString();
    ui->printPrinterName = coda;
    const Report::Prepared atteso = stampa(Documento(documento));
    QVERIFY2(ui->boxes.isEmpty(), qPrintable(ui->lastText()));
    QCOMPARE(ui->printDialogs, 1);
    // The server writes the file in its own process, so the comparison has to wait for it. A PDF
    // file is written by the program itself and needs no wait.
    if (!coda.isEmpty())
        QVERIFY2(cups.waitForOutput(coda), "the queue wrote no file");
    // Returns an empty string if the sheets match, otherwise a description of what differs.
    const QString diversa = PrintedSheets::difference(pdf, atteso);
    QVERIFY2(diversa.isEmpty(), qPrintable(diversa));
}

void TestStampanti::anteprimaComeStampa()
{
    // The preview opens on the default printer, a Letter one with margins,
    // and prints from there onto the same kind of queue.
    QTemporaryDir dir;
    // The preview's own pages go to this file, while the print started from it goes to the queue.
    // Both are compared with the same layout, so preview and paper have to agree.
    ui->previewPdfPath = dir.filePath(QStringLiteral("anteprima.pdf"));
    ui->printFromPreview = true;
    ui->printPrinterName = QStringLiteral("MARGINI");
    QFile::remove(cups.outputFile(QStringLiteral("MARGINI")));
    const Report::Prepared atteso = stampa(Documento::Anteprima);
    QVERIFY2(ui->boxes.isEmpty(), qPrintable(ui->lastText()));
    QCOMPARE(ui->previews, 1);
    QCOMPARE(ui->printDialogs, 1);
    QVERIFY(ui->previewFullPage);
    // A4 although the default printer is set to Letter: the paper comes from the document.
    QCOMPARE(ui->previewLayout.pageSize().id(), QPageSize::A4);
    QCOMPARE(ui->previewLayout.orientation(), QPageLayout::Portrait);
    QString diversa = PrintedSheets::difference(ui->previewPdfPath, atteso);
    QVERIFY2(diversa.isEmpty(), qPrintable(QStringLiteral("preview: ") + diversa));
    QVERIFY2(cups.waitForOutput(QStringLiteral("MARGINI")), "the queue wrote no file");
    diversa = PrintedSheets::difference(cups.outputFile(QStringLiteral("MARGINI")), atteso);
    QVERIFY2(diversa.isEmpty(), qPrintable(QStringLiteral("printed from the preview: ") + diversa));
}

void TestStampanti::nullaNeiMarginiDellaStampante()
{
    // Printers commonly leave a quarter inch unprinted at each edge: no
    // object of the voucher or of a two-page list may reach into it.
    const double margine = 6.35;
    Report::Template rep = CreaModelloBiglietto();
    RiempiBiglietto(rep, postazione->biglietto);
    // 60 lines are more than the 53 that fit on the first page, so the second page is checked as
    // well. 150 wide letters overrun the line, which shows that long text does not stretch its
    // object.
    QStringList righe;
    for (int i = 0; i < 60; ++i)
        righe.append(QString(150, QLatin1Char('W')));
    for (const Report::Prepared &fogli : {Report::prepare(rep), PreparaElenco(QStringLiteral("Titolo"), righe)}) {
        // For the landscape list this leaves x 6.35 to 290.65 and y 6.35 to 203.65.
        const QRectF stampabile = QRectF(QPointF(0, 0), fogli.pageSize).adjusted(margine, margine, -margine, -margine);
        // With no pages the loops below would check nothing and pass.
        QVERIFY(!fogli.pages.isEmpty());
        for (const Report::Page &foglio : fogli.pages)
            for (const Report::Object &o : foglio.objects)
                QVERIFY2(stampabile.contains(o.geometry),
                         qPrintable(o.name + QStringLiteral(" ") + PrintedSheets::describe(o.geometry)));
    }
}

// Pairs each way a queue can fail with the message each window owes the user. The lists name queue
// and cause, the voucher and its preview have one general sentence each.
void TestStampanti::stampaNonRiuscita_data()
{
    QTest::addColumn<int>("documento");
    QTest::addColumn<QString>("coda");
    // What happens between the dialog and the printing: nothing, the queue
    // is removed, the server stops.
    QTest::addColumn<QString>("poi");
    QTest::addColumn<QString>("messaggio");
    const auto riepilogo = int(Documento::Riepilogo);
    const auto buono = int(Documento::Buono);
    QTest::newRow("rejecting queue, list") << riepilogo << "NEGA" << ""
        << "La stampante \"NEGA\" non accetta stampe: la stampa non è stata eseguita.";
    QTest::newRow("rejecting queue, voucher") << buono << "NEGA" << "" << kFallita;
    QTest::newRow("rejecting queue, preview") << int(Documento::Anteprima) << "NEGA" << "" << kAnteprimaFallita;
    // Uses the search window where the other list rows use the summary, so both kinds of list are
    // taken through a failure.
    QTest::newRow("stopped queue, list") << int(Documento::Ricerca) << "FERMA" << ""
        << "La stampante \"FERMA\" è ferma: la stampa non è stata eseguita.";
    QTest::newRow("stopped queue, voucher") << buono << "FERMA" << "" << kFallita;
    // The state of this queue gives no warning, so the refusal shows when the job is handed over.
    QTest::newRow("job refused, list") << riepilogo << "RIFIUTA" << ""
        << "Il servizio di stampa ha rifiutato la stampa su \"RIFIUTA\": la stampa non è stata eseguita.";
    QTest::newRow("job refused, voucher") << buono << "RIFIUTA" << "" << kFallita;
    // This queue is missing from initTestCase(): the test adds it and then removes it while the
    // window is printing.
    QTest::newRow("queue removed after choosing, list") << riepilogo << "TOLTA" << "remove"
        << "La stampante \"TOLTA\" non esiste più: la stampa non è stata eseguita.";
    QTest::newRow("queue removed after choosing, voucher") << buono << "TOLTA" << "remove" << kFallita;
    QTest::newRow("server stops after choosing, list") << riepilogo << "ZERO" << "stop"
        << "Il servizio di stampa non risponde: la stampa non è stata eseguita.";
    QTest::newRow("server stops after choosing, voucher") << buono << "ZERO" << "stop" << kFallita;
}

// Prints once into a failure and checks the single warning, then puts things right and prints
// again on a working queue.
void TestStampanti::stampaNonRiuscita()
{
    QFETCH(int, documento);
    QFETCH(QString, coda);
    QFETCH(QString, poi);
    QFETCH(QString, messaggio);
    // Added anew for each such row, because the row before has removed it.
    if (poi == QLatin1String("remove"))
        QCOMPARE(cups.addQueue(coda, kGenericPdf), QString());
    QFile::remove(cups.outputFile(coda));
    ui->printPrinterName = coda;
    // Matters to the preview row alone, where printing starts from the preview and not from the
    // window.
    ui->printFromPreview = true;
    // Runs after the user's choice and before the printing, so the queue was still there when it
    // was picked. That is the moment a check made before the dialog cannot cover.
    ui->afterPrintDialog = [&](QPrinter *) {
        if (poi == QLatin1String("remove"))
            QVERIFY(cups.command(QStringLiteral("lpadmin"), {QStringLiteral("-x"), coda}).isEmpty());
        if (poi == QLatin1String("stop"))
            cups.stop();
    };
    stampa(Documento(documento));
    QCOMPARE(ui->boxes.size(), 1);
    QCOMPARE(ui->boxes.first().kind, Ui::BoxKind::Warning);
    QCOMPARE(ui->boxes.first().text, messaggio);

    // Nothing was printed, and the program goes on: the server is back and
    // the same window prints on a working queue.
    if (!cups.running())
        QCOMPARE(cups.start(), QString());
    QVERIFY(!QFile::exists(cups.outputFile(coda)));
    // A job left waiting would still come out later, so the queue must be empty. A removed queue
    // can no longer be asked.
    if (poi.isEmpty())
        QCOMPARE(cups.command(QStringLiteral("lpstat"), {QStringLiteral("-o"), coda}), QString());
    // Otherwise the second print would stop the server or try to remove the queue again. The
    // function also refers to this test's local variables.
    ui->afterPrintDialog = nullptr;
    // Without this the warning from the first attempt would fail the check after the second.
    ui->boxes.clear();
    ui->printPrinterName = QStringLiteral("ZERO");
    QFile::remove(cups.outputFile(QStringLiteral("ZERO")));
    // A voucher window is gone once stampa() returns. A list window stays open and must not be
    // left hidden or disabled by the failure.
    if (elenco)
        QVERIFY(elenco->isVisible() && elenco->isEnabled());
    const Report::Prepared atteso = stampa(Documento(documento));
    QVERIFY2(ui->boxes.isEmpty(), qPrintable(ui->lastText()));
    QVERIFY2(cups.waitForOutput(QStringLiteral("ZERO")), "the queue wrote no file");
    const QString diversa = PrintedSheets::difference(cups.outputFile(QStringLiteral("ZERO")), atteso);
    QVERIFY2(diversa.isEmpty(), qPrintable(diversa));
}

// A job the service takes and then stops, aborts or cancels is no success:
// the window says so with the service's reason, in Italian.
void TestStampanti::lavoroFallitoDopoLaConsegna_data()
{
    QTest::addColumn<int>("documento");
    QTest::addColumn<QString>("messaggio");
    // Both windows give the same reason; the voucher puts its general sentence and a line break in
    // front.
    const QString motivo = QStringLiteral("La stampa su \"SENZACARTELLA\" non è stata eseguita: il servizio di stampa "
                                          "ha fermato la stampa per un errore.");
    QTest::newRow("voucher") << int(Documento::Buono) << kFallita + QLatin1Char('\n') + motivo;
    QTest::newRow("list") << int(Documento::Riepilogo) << motivo;
}

void TestStampanti::lavoroFallitoDopoLaConsegna()
{
    QFETCH(int, documento);
    QFETCH(QString, messaggio);
    // The queue accepts the job, so handing it over succeeds. The failure can be seen by following
    // the job afterwards.
    ui->printPrinterName = QStringLiteral("SENZACARTELLA");
    stampa(Documento(documento));
    QCOMPARE(ui->boxes.size(), 1);
    QCOMPARE(ui->boxes.first().kind, Ui::BoxKind::Warning);
    QCOMPARE(ui->boxes.first().text, messaggio);
    // The queue stopped on the failed job: set it going again, empty.
    cups.command(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("SENZACARTELLA")});
    // The next row uses the same queue, and a stopped one would bring the message for stopped
    // queues instead.
    QCOMPARE(cups.command(QStringLiteral("cupsenable"), {QStringLiteral("SENZACARTELLA")}), QString());
}

// A job still waiting in its queue when the wait ends is said to be queued,
// not printed.
void TestStampanti::lavoroAncoraInCoda()
{
    // Cuts the wait for the job to 1.5 seconds, as this one is held and would use up the whole
    // wait. The variable belongs to the process, so it is unset before any check can return.
    qputenv("VELMORA_PRINT_WAIT_MS", "1500");
    ui->printPrinterName = QStringLiteral("TRATTIENE");
    stampa(Documento::Buono);
    qunsetenv("VELMORA_PRINT_WAIT_MS");
    cups.command(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("TRATTIENE")});
    QCOMPARE(ui->boxes.size(), 1);
    // Information and not a warning: the job has not failed, its outcome is just not known yet.
    QCOMPARE(ui->boxes.first().kind, Ui::BoxKind::Information);
    QCOMPARE(ui->boxes.first().text,
             QStringLiteral("La stampa su \"TRATTIENE\" è ancora in coda: non risulta ancora stampata."));
}

// With the print service silent, the window says so (not that no printer is
// installed) and still prints to a PDF file.
void TestStampanti::servizioSpentoPrimaDellaFinestra_data()
{
    QTest::addColumn<int>("documento");
    QTest::newRow("voucher") << int(Documento::Buono);
    QTest::newRow("list") << int(Documento::Ricerca);
}

void TestStampanti::servizioSpentoPrimaDellaFinestra()
{
    QFETCH(int, documento);
    // Stopped before the window opens, unlike the rows above where the server goes away after the
    // queue was chosen.
    cups.stop();
    QTemporaryDir dir;
    ui->printPdfPath = dir.filePath(QStringLiteral("stampa.pdf"));
    const Report::Prepared atteso = stampa(Documento(documento));
    QCOMPARE(ui->boxes.size(), 1);
    QCOMPARE(ui->boxes.first().kind, Ui::BoxKind::Information);
    QCOMPARE(ui->boxes.first().text,
             QStringLiteral("Il servizio di stampa non risponde.\n"
                            "Per salvare il documento come file PDF scegliere la stampa su file nella finestra di "
                            "stampa."));
    // The message must not end the printing: the dialog still opens, and the scripted user picks a
    // file in it.
    QCOMPARE(ui->printDialogs, 1);
    const QString diversa = PrintedSheets::difference(ui->printPdfPath, atteso);
    QVERIFY2(diversa.isEmpty(), qPrintable(diversa));
    // Leaves the server running for whatever comes next; init() does the same if a check above has
    // returned early.
    QCOMPARE(cups.start(), QString());
}

QTEST_MAIN(TestStampanti)
#include "tst_stampanti.moc"
