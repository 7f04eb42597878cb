/*
 * Tests the summary window from outside: records are written to a real archive file, the window is
 * opened on them and driven with mouse and keys, and its tables, label, printed PDF and exported
 * files are read back. Most tests share the nine vouchers of ArchivioRiepilogo and a fixed day,
 * 15/04/2024, so each expected sum can be worked out by hand. A test that needs other records must
 * rewrite the archive before it opens the window, since the window reads the file on opening. The
 * workstation's button and notice are tested on the real workstation and today's date.
 */
#include "app/PageWindows.h"
#include "core/RegoleScheda.h"
#include "platform/FaultInjection.h"
#include "app/PictureButton.h"
#include "platform/ProgramFolder.h"
#include "platform_ui/ReportPrinting.h"
#include "platform/ZipVerifier.h"
#include "riepilogo/EsportaRiepilogo.h"
#include "riepilogo_ui/FinestraRiepilogoValori.h"
#include "workstation/PulsanteRiepilogoValori.h"
#include "support/FakePostazione.h"
#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "tests/printing/PageProbe.h"
#include "tests/riepilogo/ArchivioRiepilogo.h"
#include "workstation/Biglietti.h"
#include "support/SchedeProva.h"
#include "archive/ArchivioFile.h"
#include "archive/DepositoArchiviFile.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// The trailing space belongs to the amounts as the window writes them, as in "€ 12,79".
const QString kEuro = QString::fromUtf8("\u20AC ");

// Gives one column without its heading, which is row 0. A total line at the end stays in, and a
// table with headings alone gives an empty list. Every row must reach column c, as at() does not
// check this in release builds.
QStringList colonna(const QVector<QStringList> &tabella, int c)
{
    QStringList out;
    for (int r = 1; r < tabella.size(); ++r)
        out.append(tabella.at(r).at(c));
    return out;
}

// The pixels of a rendered page near colour, in the band of rows from top
// to bottom (fractions of the height).
int pixel(const QImage &image, QColor colour, double top, double bottom)
{
    // The top row counts and the bottom one does not, both rounded down: a page 827 pixels high
    // with 0.05 and 0.45 is searched from row 41 to row 371.
    int n = 0;
    for (int y = int(top * image.height()); y < int(bottom * image.height()); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += PageProbe::close(image.pixelColor(x, y), colour, 30) ? 1 : 0;
    return n;
}

}

// Qt Test calls init() before and cleanup() after each test and each data row, so no test sees the
// records or windows of another. The pointers own their objects, and the window must go before the
// FakePostazione it refers to.
class TestFinestraRiepilogo : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void righeGraficoEOrdine();
    void filtroScadenzeDaTastiera();
    void stampaConGrafico();
    void esportaNeiDueFormati();
    void pulsanteEAvvisoDellaPostazione();
    void nonLettoPerIntero_data();
    void nonLettoPerIntero();
    void valoriMemorizzati();

private:
    TfrmRiepilogoValori *apri();

    TempProgramFolder *m_folder = nullptr;
    // The archive file the tests write their records to.
    QString m_path;
    FakePostazione *m_postazione = nullptr;
    ScriptedUi *m_ui = nullptr;
    // Null until apri() is called; a test that opens no summary window leaves it so, and cleanup()
    // then deletes nothing.
    TfrmRiepilogoValori *m_window = nullptr;
};

// Prepares everything but the window, which leaves each test free to replace the records at m_path
// before apri() reads them.
void TestFinestraRiepilogo::init()
{
    m_folder = new TempProgramFolder;
    m_postazione = new FakePostazione;
    m_ui = new ScriptedUi;
    m_path = ArchivioRiepilogo::scrivi();
    // Handed over once, yet tests that rewrite m_path later still see their new records: the
    // content is read when the window opens, not here.
    m_postazione->affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Mensa")));
    m_postazione->nome = QStringLiteral("Mensa");
}

// Disarming comes first because a check that fails between arm() and disarm() leaves the test
// early, and the fault would spoil the next one. The window is set to null after deletion, since
// the next test may not open one and would otherwise delete it twice.
void TestFinestraRiepilogo::cleanup()
{
    FaultInjection::disarm();
    delete m_window;
    m_window = nullptr;
    delete m_ui;
    delete m_postazione;
    delete m_folder;
}

// Day and period are set before show(), so that the window opens with them: vouchers ending up to
// 15/05/2024 count as expiring. Call it once per test, as a second call would lose the first
// window. There is no parent, so cleanup() has to delete it. A window that does not become active
// gives a warning here, not a failure.
TfrmRiepilogoValori *TestFinestraRiepilogo::apri()
{
    m_window = new TfrmRiepilogoValori(nullptr, *m_postazione);
    m_window->Oggi = QDate(2024, 4, 15);
    m_window->Giorni = 30;
    m_window->show();
    QApplication::setActiveWindow(m_window);
    if (!QTest::qWaitForWindowActive(m_window))
        qWarning("window not active");
    return m_window;
}

void TestFinestraRiepilogo::righeGraficoEOrdine()
{
    TfrmRiepilogoValori *w = apri();
    QCOMPARE(w->windowTitle(), QStringLiteral(" Riepilogo valori"));
    QCOMPARE(w->MesiGrafico(), (QStringList{"03/2024", "04/2024", "senza data"}));
    // March is 7,50 + 7,50 + 1.234,56 + 9,00, where "abc" adds nothing; April is 0,10 + 5,29 +
    // 8,00. The start date 32/01/2024 does not exist, so its 10 goes under "senza data".
    QCOMPARE(w->BarreGrafico(0), (QList<double>{1258.56, 13.39, 10.0}));
    // Cashed are the vouchers with "Sì", one of 7,50 in March and one of 5,29 in April.
    QCOMPARE(w->BarreGrafico(1), (QList<double>{7.5, 5.29, 0.0}));

    QVector<QStringList> t = w->TabellaMostrata();
    QCOMPARE(t.first(), (QStringList{"Luogo", "Mese", "Emessi", "Valore emesso", "Incassati", "Valore incassato",
                                     "Da incassare", "Valore da incassare"}));
    // " Mensa " with blanks has no line of its own: its 5,29 joins the April line of "Mensa".
    QCOMPARE(colonna(t, 0), (QStringList{"Bar", "Bar", "Mensa", "Mensa", "Mensa", "Totale"}));
    // Cashed and uncashed make 8, not 9, and 9,00 is missing between the amounts: the voucher
    // marked "no" in small letters is issued but falls in neither group.
    QCOMPARE(t.last(), (QStringList{"Totale", "", "9", kEuro + "1.281,95", "2", kEuro + "12,79", "6",
                                    kEuro + "1.260,16"}));
    // The voucher with value "abc" is among the 6 to be cashed, but adds nothing to the amount and
    // is told on the second line.
    QCOMPARE(w->lblTotale->text(), QString("Da incassare: 6 buoni per un valore di " + kEuro
                                           + "1.260,16\n1 valore non leggibile"));

    // A click on "Valore emesso" sorts by amount, not by text; a second
    // click turns the order round; the total stays last either way.
    QHeaderView *header = w->grdRiepilogo->horizontalHeader();
    // Ten pixels inside the section keeps the click off its border, where a press could start a
    // resize. The events go to the viewport, which is what receives the mouse in a Qt header.
    const QPoint at(header->sectionViewportPosition(3) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    t = w->TabellaMostrata();
    // Sorted as text, 1.234,56 would come first and 5,39 after 24,00.
    QCOMPARE(colonna(t, 3), (QStringList{kEuro + "5,39", kEuro + "8,00", kEuro + "10,00", kEuro + "24,00",
                                         kEuro + "1.234,56", kEuro + "1.281,95"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    t = w->TabellaMostrata();
    QCOMPARE(colonna(t, 3), (QStringList{kEuro + "1.234,56", kEuro + "24,00", kEuro + "10,00", kEuro + "8,00",
                                         kEuro + "5,39", kEuro + "1.281,95"}));
    // By month: the invalid start date after the real months.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    // A new column starts in ascending order again, although the last click on the other one had
    // turned it round.
    QCOMPARE(colonna(w->TabellaMostrata(), 1), (QStringList{"03/2024", "03/2024", "04/2024", "04/2024",
                                                            "senza data", ""}));
}

void TestFinestraRiepilogo::filtroScadenzeDaTastiera()
{
    TfrmRiepilogoValori *w = apri();
    // The 30 in the text is the period set by apri().
    QCOMPARE(w->chkScadenze->text(),
             QString::fromUtf8("Solo i buoni non incassati scaduti o in scadenza entro 30 giorni"));
    // Tab from the table back to the check box, Space ticks it.
    w->chkScadenze->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w->chkScadenze, Qt::Key_Space);
    QVERIFY(w->chkScadenze->isChecked());
    QVERIFY(w->grdScadenze->isVisible());
    const QVector<QStringList> t = w->TabellaMostrata();
    QCOMPARE(t.first(), (QStringList{"Buono n.", "Dipendente", "Beneficiario", "Luogo",
                                     QString::fromUtf8("Fine validit\u00E0"), "Valore"}));
    // Voucher 7 ends on 15/05/2024, exactly 30 days after the set day, so the last day is
    // included, and voucher 2 has already expired. Vouchers 4 and 5 end later, 1 and 6 are cashed,
    // and 9 has "no" in small letters.
    QCOMPARE(colonna(t, 0), (QStringList{"2", "3", "7"}));
    QCOMPARE(colonna(t, 4), (QStringList{"10/04/2024", "30/04/2024", "15/05/2024"}));
    QCOMPARE(colonna(t, 1), (QStringList{"Dip 2", "Dip 3", "Dip 7"}));
    // The values appear as stored: "10" does not become "10,00".
    QCOMPARE(colonna(t, 5), (QStringList{"7,50", "0,10", "10"}));
    // 7,50 + 0,10 + 10 makes 17,60. Voucher 8 ends on 31/04/2024, a day that does not exist, so it
    // cannot be listed by date and is counted on the second line.
    QCOMPARE(w->lblTotale->text(),
             QString::fromUtf8("Scaduti o in scadenza entro 30 giorni: 3 buoni per un valore di \u20AC 17,60\n"
                               "1 buono non incassato senza una data di fine validit\u00E0 valida"));
    QTest::keyClick(w->chkScadenze, Qt::Key_Space);
    QVERIFY(w->grdRiepilogo->isVisible());
}

void TestFinestraRiepilogo::stampaConGrafico()
{
    TfrmRiepilogoValori *w = apri();
    QTemporaryDir dir;
    // The override makes printing independent of the machine's printers; nullopt after the click
    // takes it away again for the following tests.
    Report::setPrinterInstalledOverride(true);
    m_ui->printPdfPath = dir.filePath(QStringLiteral("riepilogo.pdf"));
    QTest::mouseClick(w->btnStampa, Qt::LeftButton);
    Report::setPrinterInstalledOverride(std::nullopt);
    QVERIFY(m_ui->boxes.isEmpty());
    QVERIFY(QFile::exists(m_ui->printPdfPath));
    if (!pdfToolsPresent())
        QFAIL("pdfinfo and pdftotext (poppler-utils) are needed to read the printed page back");
    QCOMPARE(pdfPageCount(m_ui->printPdfPath), 1);
    const QString info = runPdfTool(QStringLiteral("pdfinfo"), {m_ui->printPdfPath});
    // A4 lying on its side, in points; pdfinfo may write the size exact or rounded.
    QVERIFY2(info.contains(QLatin1String("841.89 x 595.276")) || info.contains(QLatin1String("842 x 595")),
             qPrintable(info));
    const QString text = pdfText(m_ui->printPdfPath);
    QVERIFY2(text.contains(QLatin1String("Riepilogo valori - Mensa")), qPrintable(text));
    // The blanks between columns depend on how pdftotext lays out the line, hence \s+ between the
    // figures.
    QVERIFY(text.contains(QRegularExpression(QString::fromUtf8(
        "Totale\\s+9\\s+\u20AC 1\\.281,95\\s+2\\s+\u20AC 12,79\\s+6\\s+\u20AC 1\\.260,16"))));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Mensa\\s+senza data\\s+1"))));
    QVERIFY(text.contains(QString::fromUtf8("Da incassare: 6 buoni per un valore di \u20AC 1.260,16")));
    QVERIFY(text.contains(QStringLiteral("Stampa eseguita in data ")));

    // The chart: both bar colours in the upper part of the sheet, none below.
    const QString png = dir.filePath(QStringLiteral("pagina"));
    // With -singlefile pdftoppm adds ".png" to the given name and no page number, so the picture
    // can be opened under a known name.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                                   QStringLiteral("-singlefile"), m_ui->printPdfPath, png});
    const QImage page(png + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    // Blue stands for issued value and green for cashed. Their totals are 1.281,95 and 12,79,
    // about a hundred to one, which is why the two limits below are so far apart.
    const int blu = pixel(page, QColor(0x2e, 0x6d, 0xa4), 0.05, 0.45);
    const int verde = pixel(page, QColor(0x3c, 0xb3, 0x71), 0.05, 0.45);
    // Cashed value is small beside the issued one here: its bars and legend
    // mark are a few pixels, but there.
    QVERIFY2(blu > 2000 && verde > 10, qPrintable(QStringLiteral("%1 %2").arg(blu).arg(verde)));
    QCOMPARE(pixel(page, QColor(0x3c, 0xb3, 0x71), 0.5, 1.0), 0);
}

// One click writes both files to the program folder and reports them in a single message. They are
// checked separately because the .xls is HTML text and the .xlsx a zip of XML parts.
void TestFinestraRiepilogo::esportaNeiDueFormati()
{
    TfrmRiepilogoValori *w = apri();
    QTest::mouseClick(w->btnEsporta, Qt::LeftButton);
    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_ui->boxes.first().kind, Ui::BoxKind::Information);
    const QString xls = ProgramFolder::path() + EsportaRiepilogo::nomeXls();
    const QString xlsx = ProgramFolder::path() + EsportaRiepilogo::nomeXlsx();
    const QByteArray html = SchedeProva::contenuto(xls);
    QVERIFY(html.contains("<td style=\"font-weight: bold;\">Valore emesso</td>"));
    // The blank after \x80 also ends the hex escape, which would otherwise swallow any hex digit
    // that followed.
    QVERIFY(html.contains("\x80 1.281,95"));  // the euro sign in Windows-1252
    QVERIFY(html.contains(">senza data<"));

    QByteArray sheet;
    // The sheet may arrive in several chunks, so they are joined before the search; a figure could
    // be cut between two of them. The lambda holds sheet by reference, so sheet is declared before
    // the verifier.
    const ZipVerifier verifier([&sheet](const QString &entry, const QByteArray &chunk, bool, QString *) {
        if (entry == QLatin1String("xl/worksheets/sheet1.xml"))
            sheet += chunk;
        return true;
    });
    QString error;
    QVERIFY2(verifier.verify(xlsx, &error), qPrintable(error));
    // Counts and amounts are numbers; the places are text.
    QVERIFY2(sheet.contains("<v>1281.95</v>"), sheet.constData());
    // A point as decimal sign and no euro sign show that the cell holds a number, not the text
    // seen in the window.
    QVERIFY(sheet.contains("<v>1260.16</v>"));
    QVERIFY(sheet.contains("<v>9</v>"));
}

// The workstation's own side, so on the real one: its button, its hint and
// its notice of vouchers running out.
void TestFinestraRiepilogo::pulsanteEAvvisoDellaPostazione()
{
    PageWindowsFixture pages;
    TfrmBiglietti *ws = pages.windows().frmBiglietti;
    // The real workstation gets its own archive object for the same name, so the records written
    // to m_path below are the ones it reads.
    ws->affidaArchivio(DepositoArchiviFile().archivio(m_postazione->nome));
    auto *button = ws->findChild<PictureButton *>(QStringLiteral("cmdRiepilogoValori"));
    QVERIFY(button);
    QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("shpNonPagati"));
    QCOMPARE(ws->hintFor(button),
             QStringLiteral("Visualizza il riepilogo dei valori per luogo e mese e i buoni in scadenza."));
    QVERIFY(button->toolTip().endsWith(QLatin1String("(Ctrl+R)")));

    // Vouchers ending yesterday and in ten days are told; in forty, cashed,
    // or without a valid end date they are not.
    const QDate oggi = QDate::currentDate();
    const struct { int giorni; const char *valore; const char *incassato; } buoni[] = {
        {-1, "7,50", "No"}, {10, "0,10", "No"}, {40, "9,00", "No"}, {5, "8,00", "S\u00EC"},
    };
    QList<TScheda> schede;
    for (const auto &b : buoni)
        schede.append(
            SchedeProva::scheda({{TScheda::FineValidita, oggi.addDays(b.giorni).toString(QStringLiteral("dd/MM/yyyy"))},
                                 {TScheda::Valore, QString::fromUtf8(b.valore)},
                                 {TScheda::Incassato, QString::fromUtf8(b.incassato)}}));
    // "domani" is not a date, so this uncashed voucher must not raise the count of the notice.
    schede.append(SchedeProva::scheda(
        {{TScheda::FineValidita, QStringLiteral("domani")}, {TScheda::Incassato, QStringLiteral("No")}}));
    // Replaces the nine vouchers of init() before the workstation is shown, so the notice is made
    // from these five.
    QVERIFY(SchedeProva::scriviArchivio(m_path, schede));

    ws->show();
    QApplication::setActiveWindow(ws);
    // Ctrl+R is a shortcut and needs an active window, so here the test fails at once instead of
    // only warning as apri() does.
    QVERIFY(QTest::qWaitForWindowActive(ws));
    // The vouchers ending yesterday and in ten days count: 7,50 + 0,10 = 7,60.
    QCOMPARE(ws->panInfo->text(),
             QString::fromUtf8("Attenzione: 2 buoni non incassati scaduti o in scadenza entro 30 giorni, "
                               "per un valore di \u20AC 7,60."));

    // The handler does nothing to the dialog; that it opened is checked through its title.
    m_ui->onDialog([](QDialog *) {});
    QTest::keyClick(ws, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(m_ui->dialogTitles, QStringList{QStringLiteral(" Riepilogo valori")});
}

void TestFinestraRiepilogo::nonLettoPerIntero_data()
{
    // True puts a folder in place of the archive file; false keeps the file and makes a later read
    // fail.
    QTest::addColumn<bool>("cartella");
    // A folder where the archive should be: nothing of it can be read.
    QTest::newRow("archive that cannot be read") << true;
    // The second block of a thousand records fails.
    QTest::newRow("block failing midway") << false;
}

// No figure of a summary read in part is shown or printed as a total, in
// either view; the access message says why.
void TestFinestraRiepilogo::nonLettoPerIntero()
{
    QFETCH(bool, cartella);
    if (cartella) {
        m_postazione->affidaArchivio(std::make_unique<ArchivioFile>(m_folder->path()));
    } else {
        QList<TScheda> schede;
        // 1500 records need two blocks, one of 1000 and one of 500. The first is read and the
        // second fails, so there is a partial sum that could wrongly be shown.
        for (int i = 0; i < 1500; ++i)
            schede.append(SchedeProva::scheda({{TScheda::Luogo, QStringLiteral("Mensa")},
                                                {TScheda::FineValidita, QStringLiteral("01/04/2024")},
                                                {TScheda::Valore, QStringLiteral("1,00")},
                                                {TScheda::Incassato, QStringLiteral("No")}}));
        QVERIFY(SchedeProva::scriviArchivio(m_path, schede));
        // Armed after writing, with 1 as the number of reads that still succeed.
        FaultInjection::arm(QString::fromLatin1(FaultInjection::ArchiveRead), 1);
    }
    TfrmRiepilogoValori *w = apri();
    // Reads work again from here, yet the window must go on saying that the figures are not
    // available, since what it read on opening was incomplete.
    FaultInjection::disarm();
    // One line is enough to recognise the message, and it avoids depending on how the label or
    // page breaks the others.
    const QString accesso = RegoleScheda::messaggioAccesso().split(QLatin1Char('\n')).first();
    const QString euro = QString::fromUtf8("\u20AC");
    for (const bool scadenze : {false, true}) {
        w->chkScadenze->setChecked(scadenze);
        const QString etichetta = w->lblTotale->text();
        QVERIFY2(etichetta.contains(accesso), qPrintable(etichetta));
        QVERIFY2(etichetta.contains(QStringLiteral("non disponibile")), qPrintable(etichetta));
        // Every amount carries the euro sign, so its absence from label, table and page shows that
        // no partial sum got through.
        QVERIFY2(!etichetta.contains(euro), qPrintable(etichetta));
        for (const QStringList &riga : w->TabellaMostrata())
            QVERIFY2(!riga.join(QLatin1Char('|')).contains(euro), qPrintable(riga.join(QLatin1Char('|'))));

        // A new folder for each view, so the second pass cannot read the page printed by the
        // first.
        QTemporaryDir dir;
        Report::setPrinterInstalledOverride(true);
        m_ui->printPdfPath = dir.filePath(QStringLiteral("riepilogo.pdf"));
        QTest::mouseClick(w->btnStampa, Qt::LeftButton);
        Report::setPrinterInstalledOverride(std::nullopt);
        if (!pdfToolsPresent())
            QFAIL("pdftotext (poppler-utils) is needed to read the printed page back");
        const QString text = pdfText(m_ui->printPdfPath);
        QVERIFY2(text.contains(accesso), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("non disponibile")), qPrintable(text));
        QVERIFY2(!text.contains(euro), qPrintable(text));
    }
}

// The expiring list's values are sorted by the amount each text stands for.
void TestFinestraRiepilogo::valoriMemorizzati()
{
    QList<TScheda> schede;
    // Each text serves as number and as value, so a line can be told by either column.
    for (const QString &valore : {QStringLiteral("1.000"), QStringLiteral("0,50"), QStringLiteral("-5"),
                                  QStringLiteral("2")})
        schede.append(SchedeProva::scheda({{TScheda::Numero, valore},
                                            {TScheda::FineValidita, QStringLiteral("01/04/2024")},
                                            {TScheda::Valore, valore},
                                            {TScheda::Incassato, QStringLiteral("No")}}));
    QVERIFY(SchedeProva::scriviArchivio(m_path, schede));
    TfrmRiepilogoValori *w = apri();
    w->chkScadenze->setChecked(true);
    // "1.000" counts as 1, so 1 + 0,50 + 2 makes 3,50. "-5" is the value that cannot be read: its
    // voucher is among the 4 but its amount is left out.
    QCOMPARE(w->lblTotale->text(),
             QString::fromUtf8("Scaduti o in scadenza entro 30 giorni: 4 buoni per un valore di \u20AC 3,50\n"
                               "1 valore non leggibile"));
    QHeaderView *header = w->grdScadenze->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(5) + 10, header->height() / 2));
    // "1.000" stands before "2" because it is worth 1 here, not a thousand; the unreadable "-5"
    // comes first in ascending order.
    QCOMPARE(colonna(w->TabellaMostrata(), 5), (QStringList{"-5", "0,50", "1.000", "2"}));
}

// Supplies main() with a QApplication, which widgets need. The .moc file has to be included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestFinestraRiepilogo)
#include "tst_finestrariepilogo.moc"
