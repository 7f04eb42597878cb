/*
 * Prints batches of vouchers to PDF files and to a real print queue, then reads the result back
 * with the poppler tools. Each test has LottoEmesso::emetti put records in the archive nome and
 * return the position of the first; lotto() turns that position and a count into the request for
 * StampaLotto::scriviPdf. That call returns true when the file is written, false when the callback
 * stops it, and throws IoError when the disk is full. In the last two cases the target file must
 * be unchanged.
 */
#include "LottoEmesso.h"
#include "archive/ArchivioFile.h"
#include "archive/LogoStore.h"
#include "platform/Errors.h"
#include "platform_ui/ReportPrinting.h"
#include "printing_ui/StampaBiglietto.h"
#include "printing/StampaLotto.h"
#include "support/FakePostazione.h"
#include "support/PrivateCupsServer.h"
#include "support/ScriptedUi.h"
#include "support/SmallDisk.h"
#include "support/TempProgramFolder.h"
#include "tests/printing/PageProbe.h"
#include "verifica/ChiaveVerifica.h"
#include "verifica/CodiceVerifica.h"
#include "workstation/LogoView.h"
#include "archive/DepositoArchiviFile.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// A batch printed: every voucher on its own sheet, each the very sheet the
// single print of that voucher makes, in one PDF or one job of a queue.
class TestStampaLotto : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ogniFoglioComeIlBuonoSingolo_data();
    void ogniFoglioComeIlBuonoSingolo();
    void annullataLasciaIlFileComEra();
    void scrittoComeOgniFile();
    void discoPieno();
    void unLavoroSullaCoda();

private:
    void impostaCodice(bool acceso);
    StampaLotto::Lotto lotto(int prima, int quanti) const;
    // The text of page (1-based) of pdf, as pdftotext lays it out.
    static QString pagina(const QString &pdf, int page);

    const QString nome = QStringLiteral("Mensa Nord");
    std::unique_ptr<TempProgramFolder> folder;
    // The archive nome of the program folder, as the batch window hands it.
    std::unique_ptr<ArchivioFile> archivioLotto;
    // Takes the user's place: a test sets printPdfPath or printPrinterName beforehand and reads
    // boxes and printDialogs afterwards.
    std::unique_ptr<ScriptedUi> ui;
    std::unique_ptr<QTemporaryDir> dir;
};

void TestStampaLotto::init()
{
    QVERIFY2(pdfToolsPresent(), "pdfinfo and pdftotext (poppler-utils) are needed");
    folder = std::make_unique<TempProgramFolder>();
    // The path lies in the program folder made just above, so the order matters.
    archivioLotto = std::make_unique<ArchivioFile>(TArchivio::pathFor(nome), nome);
    ui = std::make_unique<ScriptedUi>();
    dir = std::make_unique<QTemporaryDir>();
    // The single prints compared with go to a PDF file, not to a printer.
    Report::setPrinterInstalledOverride(true);
}

void TestStampaLotto::cleanup()
{
    // The override is static and would otherwise carry over into the next test.
    Report::setPrinterInstalledOverride(std::nullopt);
    ui.reset();
    archivioLotto.reset();
    folder.reset();
    dir.reset();
}

// Writes the settings file anew, so it holds this one setting.
void TestStampaLotto::impostaCodice(bool acceso)
{
    QFile cfg(folder->file(QStringLiteral("Velmora.cfg")));
    QVERIFY(cfg.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cfg.write(acceso ? "[Impostazioni]\r\nCodiceVerifica=1\r\n" : "[Impostazioni]\r\nCodiceVerifica=0\r\n");
}

StampaLotto::Lotto TestStampaLotto::lotto(int prima, int quanti) const
{
    StampaLotto::Lotto l;
    // Borrowed from the fixture: the Lotto must not outlive archivioLotto.
    l.archivio = archivioLotto.get();
    l.primaPosizione = prima;
    l.quanti = quanti;
    l.logoVuoto = blankLogoImage();
    return l;
}

QString TestStampaLotto::pagina(const QString &pdf, int page)
{
    // First and last page are the same, so one page comes out; the final dash sends it to standard
    // output. With -layout the comparison covers the placing of the text as well as the words.
    return runPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"),
                                                    QString::number(page), QStringLiteral("-l"),
                                                    QString::number(page), pdf, QStringLiteral("-")});
}

void TestStampaLotto::ogniFoglioComeIlBuonoSingolo_data()
{
    QTest::addColumn<bool>("codice");
    QTest::addColumn<bool>("logo");
    QTest::newRow("senza codice, con logo") << false << true;
    QTest::newRow("con codice di verifica, con logo") << true << true;
    QTest::newRow("senza logo") << false << false;
}

void TestStampaLotto::ogniFoglioComeIlBuonoSingolo()
{
    QFETCH(bool, codice);
    QFETCH(bool, logo);
    impostaCodice(codice);
    QImage immagine(120, 80, QImage::Format_RGB32);
    immagine.fill(QColor(30, 120, 200));
    // Three records come first, so the batch starts at position 4; four employees with three
    // vouchers each make 12.
    const int prima = LottoEmesso::emetti(nome, 3, 4, 3, logo ? immagine : QImage());
    QCOMPARE(prima, 4);

    const QString pdf = dir->filePath(QStringLiteral("lotto.pdf"));
    QList<int> avanzamento;
    // Called once per sheet. A wrong total returns false, which stops the batch and fails the
    // check.
    QVERIFY(StampaLotto::scriviPdf(pdf, lotto(prima, 12), [&](int fatti, int totale) {
        avanzamento << fatti;
        return totale == 12;
    }));
    QCOMPARE(avanzamento.size(), 12);
    QCOMPARE(avanzamento.last(), 12);
    QCOMPARE(pdfPageCount(pdf), 12);

    TArchivio archivio;
    archivio.Apri(TArchivio::pathFor(nome));
    for (int i = 0; i < 12; ++i) {
        const int posizione = prima + i;
        const TScheda scheda = archivio.LeggiScheda(posizione);
        // The single print of the same voucher, through its window, as the
        // workstation showing that record would make it.
        FakePostazione postazione;
        postazione.affidaArchivio(DepositoArchiviFile().archivio(nome));
        postazione.nome = nome;
        postazione.posizioneCorrente = posizione;
        QImage suo;
        // A voucher with no stored logo gets the blank image, the same one lotto() hands over as
        // logoVuoto.
        if (!LogoStore::load(nome, QString::number(posizione), &suo))
            suo = blankLogoImage();
        QCOMPARE(suo.isNull(), false);
        postazione.biglietto = StampaLotto::datiDaScheda(scheda, suo);
        const QString singolo = dir->filePath(QStringLiteral("singolo%1.pdf").arg(posizione));
        // Must be set before the click, since the file is read straight after it.
        ui->printPdfPath = singolo;
        {
            TfrmStampaBiglietto finestra(nullptr, postazione);
            finestra.btnStampa->click();
        }
        QVERIFY2(ui->boxes.isEmpty(), qPrintable(ui->lastText()));
        QCOMPARE(pdfPageCount(singolo), 1);
        // Pages follow positions: page 1 is voucher 4, page 12 is voucher 15.
        const QString testo = pagina(pdf, i + 1);
        QCOMPARE(testo, pagina(singolo, 1));
        QCOMPARE(testo.count(QStringLiteral("N. %1").arg(posizione)), 2);
        // Each employee's three vouchers are together: i = 5, at position 9, is the last of
        // Beneficiario 1.
        QVERIFY(testo.contains(QStringLiteral("Beneficiario %1 \u00E8").arg(i / 3)));
        // The code depends on the position and number, so it is worked out for each sheet. It is
        // also computed with the setting off, to check that it is absent.
        const QString atteso = CodiceVerifica::perLettura(CodiceVerifica::calcola(
            ChiaveVerifica::perVerifica(), {nome, posizione, QString::number(posizione), QStringLiteral("7,50"),
                                            QStringLiteral("31/03/2026"), ChiaveVerifica::identificativo(nome)}));
        QCOMPARE(testo.count(atteso), codice ? 2 : 0);
    }
    archivio.Chiudi();
}

// Cancelled half way: the file the user named is as it was.
void TestStampaLotto::annullataLasciaIlFileComEra()
{
    const int prima = LottoEmesso::emetti(nome, 0, 2, 5, QImage());
    const QString pdf = dir->filePath(QStringLiteral("lotto.pdf"));
    {
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("il file di prima");
    }
    // The callback turns false at the fourth of ten sheets, so work already done has to be
    // dropped. Stopping gives a return of false, not an exception.
    QVERIFY(!StampaLotto::scriviPdf(pdf, lotto(prima, 10), [](int fatti, int) { return fatti < 4; }));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("il file di prima"));
    // The exact list would show a part-written file left beside the target.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("lotto.pdf")});
}

// Written as the program writes every file: a name that is a link gets a
// file of its own, and what the link pointed at stays as it was.
void TestStampaLotto::scrittoComeOgniFile()
{
    const int prima = LottoEmesso::emetti(nome, 0, 2, 2, QImage());
    const QString altro = dir->filePath(QStringLiteral("altro.pdf"));
    {
        QFile f(altro);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("il file di prima");
    }
    const QString pdf = dir->filePath(QStringLiteral("lotto.pdf"));
    QVERIFY(QFile::link(altro, pdf));
    QVERIFY(StampaLotto::scriviPdf(pdf, lotto(prima, 4)));
    QVERIFY(!QFileInfo(pdf).isSymLink());
    QCOMPARE(pdfPageCount(pdf), 4);
    QFile f(altro);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("il file di prima"));
    // System also lists links that point nowhere. The extra parentheses keep the comma in the
    // braces from splitting the macro's arguments.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::System),
             (QStringList{QStringLiteral("altro.pdf"), QStringLiteral("lotto.pdf")}));
}

// The disk fills up while the batch is written: the failure is told, the
// file the user named stays as it was and nothing of the new one is left.
void TestStampaLotto::discoPieno()
{
    SmallDisk disco(1024 * 1024);
    QVERIFY2(disco.isMounted(), qPrintable(disco.errorString()));
    // The archive is in the program folder, so the PDF alone meets the small disk.
    const int prima = LottoEmesso::emetti(nome, 0, 2, 5, QImage());
    const QString pdf = disco.path() + QStringLiteral("/lotto.pdf");
    {
        QFile f(pdf);
        // Written while there is still room; the disk is filled afterwards.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("il file di prima");
    }
    // Ten sheets take several times this.
    QVERIFY(disco.fillLeaving(16 * 1024));
    QString errore;
    try {
        StampaLotto::scriviPdf(pdf, lotto(prima, 10));
    } catch (const IoError &e) {
        errore = e.message();
    }
    QVERIFY2(!errore.isEmpty(), "a batch larger than the free space was written");
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("il file di prima"));
    // Hidden is needed to see .filler, and would show a hidden leftover too.
    QCOMPARE(QDir(disco.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral(".filler"), QStringLiteral("lotto.pdf")}));
}

// The whole batch reaches a real queue as one job, every sheet on A4.
void TestStampaLotto::unLavoroSullaCoda()
{
    PrivateCupsServer cups;
    const QString why = cups.start();
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("the private print server: ") + why));
    const QString ppd = QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");
    QVERIFY2(QFile::exists(ppd), "the Generic PDF driver is missing (Debian package cups-filters)");
    // The queue defaults to Letter, so A4 sheets at the end prove that the size came with the job.
    QCOMPARE(cups.addQueue(QStringLiteral("LOTTO"), ppd, {QStringLiteral("-o"), QStringLiteral("PageSize=Letter")}),
             QString());
    const int prima = LottoEmesso::emetti(nome, 1, 5, 3, QImage());
    ui->printPrinterName = QStringLiteral("LOTTO");
    int scritti = 0;
    // The callback writes the PDF at the path it is given; the counter shows that the 15 vouchers
    // are written in one go.
    QVERIFY(Report::printPdfWithDialog(nullptr, Report::prepare(CreaModelloBiglietto()), [&](const QString &file) {
        ++scritti;
        return StampaLotto::scriviPdf(file, lotto(prima, 15));
    }));
    QCOMPARE(scritti, 1);
    QCOMPARE(ui->printDialogs, 1);
    // The queue works in its own time, so its output is waited for before it is read.
    QVERIFY2(cups.waitForOutput(QStringLiteral("LOTTO")), "the queue wrote no file");
    const QString stampato = cups.outputFile(QStringLiteral("LOTTO"));
    QCOMPARE(pdfPageCount(stampato), 15);
    const QString info = runPdfTool(QStringLiteral("pdfinfo"), {stampato});
    // A4 in points, with or without decimals; Letter would be 612 x 792.
    QVERIFY2(info.contains(QStringLiteral("595.276 x 841.89")) || info.contains(QStringLiteral("595 x 842")),
             qPrintable(info));
    for (int i = 0; i < 15; ++i)
        QCOMPARE(pagina(stampato, i + 1).count(QStringLiteral("N. %1").arg(prima + i)), 2);
}

// The first test opens a print window, so a full GUI application is needed.
QTEST_MAIN(TestStampaLotto)
#include "tst_stampalotto.moc"
