/*
 * Checks the printed list in two ways. The layout tests call PreparaElenco with a fixed date and
 * inspect the pages or their rendering: landscape A4, 10 mm margins, an 8 mm title band, the
 * lines, a gap and a footer band. The printing tests run StampaElenco with a scripted user
 * interface that answers the print dialog, then look at the message boxes and at the files left on
 * disk. These also set the printer-installed override, which outlives the call and so has to be
 * cleared again in each test.
 */
#include "PageProbe.h"
#include "platform_ui/ReportPrinting.h"
#include "search_ui/StampaElenco.h"
#include "platform/Errors.h"
#include "support/ScriptedUi.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

using namespace Report;

namespace {

// Numbers the lines from 00001, so that a lost or swapped line shows up in a comparison. Padding
// with dots brings each to the given width; leftJustified does not shorten a longer one.
QStringList lines(int count, int width = 60)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("%1 Rossi Mario").arg(i + 1, 5, 10, QLatin1Char('0')).leftJustified(width, QLatin1Char('.'));
    return out;
}

// Returns the first object of that name, or null if the page has none, which the tests also use to
// show that a band is absent. The pointer leads into the page and is good as long as the page
// lives.
const Object *find(const Page &page, const QString &name)
{
    for (const Object &o : page.objects)
        if (o.name == name)
            return &o;
    return nullptr;
}

// Keeps what the program had set on the printer when it asked for the dialog, then lets ScriptedUi
// answer.
class RecordingUi : public ScriptedUi
{
public:
    QString docName;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    bool printDialog(QWidget *parent, QPrinter *printer) override
    {
        // Read before the base class answers, so that the answer cannot alter what is recorded.
        docName = printer->docName();
        orientation = printer->pageLayout().orientation();
        return ScriptedUi::printDialog(parent, printer);
    }
};

// The line height is 12.822 units of 1/96 inch, which is 3.3925 mm.
const double kLineMm = 12.822 * 25.4 / 96;

}

class TestStampaElenco : public QObject
{
    Q_OBJECT
private slots:
    void pageCount_data();
    void pageCount();
    void linesKeepOrderAndAllowance();
    void titleFirstPageFooterAfterLastLine();
    void emptyList();
    void renderedBandsAndCutLine();
    void printsThroughDialog();
    void cancelPrintsNothing();
    void fullDiskKeepsTheOldFile();
    void linkReplacedLikeEveryFile();
};

// The first page takes 182 / 3.3925 = 53 whole lines. The next has no title, so its 190 mm take
// 56; 120 lines therefore need 53 + 56 + 11, three pages.
void TestStampaElenco::pageCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pages");
    QTest::newRow("empty") << 0 << 1;
    QTest::newRow("one") << 1 << 1;
    // 182 mm under the title: 50 lines, the gap and the footer still fit.
    QTest::newRow("fifty") << 50 << 1;
    // The 51 lines still fit under the title. With the gap they take 175.7 mm, and the 6.3 mm left
    // are too few for the footer band, which gets a page to itself.
    QTest::newRow("footer moves on") << 51 << 2;
    QTest::newRow("sixty") << 60 << 2;
    QTest::newRow("hundred twenty") << 120 << 3;
}

void TestStampaElenco::pageCount()
{
    QFETCH(int, count);
    QFETCH(int, pages);
    const Prepared report = PreparaElenco(QStringLiteral("Riepilogo buoni pasto non incassati"), lines(count),
                                          QDate(2024, 3, 5));
    QCOMPARE(report.pages.size(), pages);
    QCOMPARE(report.orientation, QPageLayout::Landscape);
    QCOMPARE(report.pageSize, QSizeF(297, 210));
    // The document title is fixed and differs from the heading passed in, which is printed on the
    // page.
    QCOMPARE(report.title, QStringLiteral("Riepilogo dati"));
}

void TestStampaElenco::linesKeepOrderAndAllowance()
{
    const QStringList input = lines(60);
    const Prepared report = PreparaElenco(QStringLiteral("t"), input, QDate(2024, 3, 5));
    QStringList printed;
    for (const Page &page : report.pages) {
        const Object *memo = find(page, QStringLiteral("txtRiepilogo"));
        QVERIFY(memo);
        const QStringList part = memo->text.split(QLatin1Char('\n'));
        printed << part;
        QCOMPARE(memo->lineHeightMm, kLineMm);
        // The memo's height covers its lines alone; the gap that follows belongs to the band.
        QVERIFY(qAbs(memo->geometry.height() - part.size() * kLineMm) < 1e-6);
        // 200 is the 210 mm sheet height less the bottom margin.
        QVERIFY(memo->geometry.bottom() <= 200 + 1e-6);
        QVERIFY(memo->geometry.left() == 13.0 || qAbs(memo->geometry.left() - 13.0) < 1e-3);
    }
    QCOMPARE(printed, input);
    // 182 mm hold 53.6 lines, so 53 are printed and the part line is not.
    QCOMPARE(find(report.pages[0], "txtRiepilogo")->text.split('\n').size(), 53);
}

void TestStampaElenco::titleFirstPageFooterAfterLastLine()
{
    const Prepared report = PreparaElenco(QStringLiteral("Buoni pasto emessi per Mensa"), lines(60), QDate(2024, 3, 5));
    QCOMPARE(report.pages.size(), 2);
    const Object *title = find(report.pages[0], "txtTitolo");
    QVERIFY(title);
    QCOMPARE(title->text, QStringLiteral("Buoni pasto emessi per Mensa"));
    // The 10 mm margin plus 1 mm inside the title band.
    QVERIFY(qAbs(title->geometry.top() - 11) < 1e-3);
    QVERIFY(!find(report.pages[1], "txtTitolo"));
    QVERIFY(!find(report.pages[0], "txtPagina"));
    const Object *footer = find(report.pages[1], "txtPagina");
    const Object *memo = find(report.pages[1], "txtRiepilogo");
    QVERIFY(footer && memo);
    QCOMPARE(footer->text, QStringLiteral("Stampa eseguita in data 05/03/2024"));
    // After the last line, the 10-unit gap, then 2 mm into the footer band.
    const double expectedTop = memo->geometry.bottom() + 10 * 25.4 / 96 + 2;
    QVERIFY2(qAbs(footer->geometry.top() - expectedTop) < 1e-3, qPrintable(QString::number(footer->geometry.top())));
}

void TestStampaElenco::emptyList()
{
    const Prepared report = PreparaElenco(QStringLiteral("Vuoto"), {}, QDate(2024, 12, 31));
    QCOMPARE(report.pages.size(), 1);
    const Object *memo = find(report.pages[0], "txtRiepilogo");
    const Object *footer = find(report.pages[0], "txtPagina");
    QVERIFY(memo && footer);
    // With no lines the memo object stays on the page, empty, and is not dropped.
    QVERIFY(memo->text.isEmpty());
    QCOMPARE(footer->text, QStringLiteral("Stampa eseguita in data 31/12/2024"));
    // Title band 8 mm, empty data band 10 units, footer object 2 mm down its band.
    QVERIFY(qAbs(footer->geometry.top() - (10 + 8 + 10 * 25.4 / 96 + 2)) < 1e-3);
    QVERIFY(find(report.pages[0], "txtTitolo"));
}

void TestStampaElenco::renderedBandsAndCutLine()
{
    QStringList input = lines(3);
    // Far wider than the 273 mm text object, to force a cut.
    input << QStringLiteral("L").repeated(400);
    const PageProbe probe(PreparaElenco(QStringLiteral("Titolo"), input, QDate(2024, 3, 5)), 0, 200);
    // Slate grey title from x 12 to 285, y 11 to 16.
    QVERIFY(PageProbe::close(probe.at(20, 13.5), QColor(0x70, 0x80, 0x90)));
    // A point 0.2 mm inside the right and top edges, which pins down the corner.
    QVERIFY(PageProbe::close(probe.at(284.8, 11.2), QColor(0x70, 0x80, 0x90)));
    QVERIFY(PageProbe::close(probe.at(11.8, 13.5), Qt::white));
    // Every line has ink inside its own slot, starting under the title band.
    for (int i = 0; i < input.size(); ++i)
        QVERIFY2(probe.hasInk(QRectF(13, 18 + i * kLineMm + 0.3, 100, kLineMm - 0.6)), qPrintable(QString::number(i)));
    // The long line stops at the text object's right edge (10 + 3 + 273 mm).
    const QRectF longLine = probe.inkBounds(QRectF(13, 18 + 3 * kLineMm, 284, kLineMm));
    // The area probed runs on to the paper edge at 297, so ink past 286 would be found.
    QVERIFY2(longLine.right() <= 286.05 && longLine.right() > 284, qPrintable(QString::number(longLine.right())));
    // Nothing between the last line and the footer band except white.
    const double gapTop = 18 + 4 * kLineMm;
    // Covers the 2.65 mm gap and the first 2 mm of the footer band, trimmed by 0.05 mm at each end
    // to keep clear of blended pixels.
    QVERIFY(!probe.hasInk(QRectF(10, gapTop + 0.05, 277, 10 * 25.4 / 96 + 2 - 0.1)));
    QVERIFY(PageProbe::close(probe.at(100, gapTop + 10 * 25.4 / 96 + 3), QColor(0x70, 0x80, 0x90)));
}

void TestStampaElenco::printsThroughDialog()
{
    QTemporaryDir dir;
    Report::setPrinterInstalledOverride(true);
    RecordingUi ui;
    ui.printPdfPath = dir.filePath("elenco.pdf");
    StampaElenco(nullptr, QStringLiteral("Buoni pasto emessi per Mensa"), lines(60));
    // Cleared before the first check, because a failing check returns at once and would leave the
    // override set for the tests that follow.
    Report::setPrinterInstalledOverride(std::nullopt);
    QCOMPARE(ui.printDialogs, 1);
    QVERIFY(ui.boxes.isEmpty());
    QCOMPARE(ui.docName, QStringLiteral("Riepilogo dati"));
    QCOMPARE(ui.orientation, QPageLayout::Landscape);
    QVERIFY(QFile::exists(ui.printPdfPath));
    if (!pdfToolsPresent())
        QFAIL("pdfinfo and pdftotext (poppler-utils) are needed to read the printed page back");
    QCOMPARE(pdfPageCount(ui.printPdfPath), 2);
    const QString text = pdfText(ui.printPdfPath);
    QVERIFY(text.contains(QStringLiteral("Buoni pasto emessi per Mensa")));
    QVERIFY(text.contains(QStringLiteral("00060 Rossi Mario")));
    // StampaElenco is given no date, so the footer shows the current day.
    QVERIFY(text.contains(QStringLiteral("Stampa eseguita in data ") + QDate::currentDate().toString("dd/MM/yyyy")));
}

void TestStampaElenco::cancelPrintsNothing()
{
    QTemporaryDir dir;
    Report::setPrinterInstalledOverride(true);
    RecordingUi ui;
    ui.printAnswer = false;
    // The path is set although the dialog is refused: a print that went ahead would leave a file
    // here.
    ui.printPdfPath = dir.filePath("elenco.pdf");
    StampaElenco(nullptr, QStringLiteral("Titolo"), lines(5));
    Report::setPrinterInstalledOverride(std::nullopt);
    QCOMPARE(ui.printDialogs, 1);
    // Cancelling is no failure and brings no message.
    QVERIFY(ui.boxes.isEmpty());
    QVERIFY(!QFile::exists(ui.printPdfPath));
}

// The disk fills up while the list is written to the PDF file the user
// named: the failure is told in Italian, the old file stays as it was and
// nothing of the new one is left.
void TestStampaElenco::fullDiskKeepsTheOldFile()
{
    SmallDisk disk(1024 * 1024);
    QVERIFY2(disk.isMounted(), qPrintable(disk.errorString()));
    const QString pdf = disk.path() + QStringLiteral("/elenco.pdf");
    {
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("il file di prima");
    }
    // Six pages of text with their fonts take several times this.
    QVERIFY(disk.fillLeaving(4096));
    Report::setPrinterInstalledOverride(true);
    ScriptedUi ui;
    ui.printPdfPath = pdf;
    // 300 lines make 53 + 4 x 56 = 277 on five pages and 23 on the sixth.
    StampaElenco(nullptr, QStringLiteral("Buoni pasto emessi per Mensa"), lines(300));
    Report::setPrinterInstalledOverride(std::nullopt);
    QCOMPARE(ui.printDialogs, 1);
    QCOMPARE(ui.boxes.size(), 1);
    QCOMPARE(ui.boxes.first().kind, Ui::BoxKind::Warning);
    // The text is built from ENOSPC, so the system's own cause has to travel from the failed write
    // to the message.
    QCOMPARE(ui.boxes.first().text, QStringLiteral("Impossibile scrivere il file PDF %1: %2")
                                        .arg(QDir::toNativeSeparators(pdf), SystemErrors::text(ENOSPC)));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Opening the old file for writing would have emptied it before the disk ran full.
    QCOMPARE(f.readAll(), QByteArray("il file di prima"));
    // Hidden and system entries are listed too, so a half-written temporary file would be found.
    // The filler is what takes up the disk.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{QStringLiteral(".filler"), QStringLiteral("elenco.pdf")}));
}

// A PDF name that is a link becomes a file of its own, as every file the
// program writes: the file the link pointed to is left as it was.
void TestStampaElenco::linkReplacedLikeEveryFile()
{
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("altro.pdf"));
    {
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("il file di prima");
    }
    const QString pdf = dir.filePath(QStringLiteral("elenco.pdf"));
    QVERIFY(QFile::link(other, pdf));
    Report::setPrinterInstalledOverride(true);
    ScriptedUi ui;
    ui.printPdfPath = pdf;
    StampaElenco(nullptr, QStringLiteral("Buoni pasto emessi per Mensa"), lines(60));
    Report::setPrinterInstalledOverride(std::nullopt);
    QVERIFY2(ui.boxes.isEmpty(), qPrintable(ui.lastText()));
    // Had the PDF been written through the link, this name would still be a link and the other
    // file would hold the new pages.
    QVERIFY(!QFileInfo(pdf).isSymLink());
    if (!pdfToolsPresent())
        QFAIL("pdfinfo and pdftotext (poppler-utils) are needed to read the printed page back");
    QCOMPARE(pdfPageCount(pdf), 2);
    QFile f(other);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("il file di prima"));
    // Both names must remain, with no temporary file beside them.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{QStringLiteral("altro.pdf"), QStringLiteral("elenco.pdf")}));
}

QTEST_MAIN(TestStampaElenco)
#include "tst_stampaelenco.moc"
