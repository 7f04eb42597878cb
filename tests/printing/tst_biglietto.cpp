/*
 * Checks the printed voucher at three levels: the template's objects and texts, the rendered page,
 * and the PDF a printer would produce. A test takes a fresh template from CreaModelloBiglietto,
 * fills it through RiempiBiglietto and turns it into a Prepared sheet with prepare. From there the
 * sheet goes either to a PageProbe, which reads colours and ink at positions in millimetres, or
 * through configurePrinter and paint into a temporary PDF that the poppler tools read back.
 * Positions count from the top left corner of the paper, and the voucher strip covers 10 to 200 mm
 * across and 10 to 64 mm down.
 */
#include "PageProbe.h"
#include "platform/Errors.h"
#include "platform_ui/ReportPrinting.h"
#include "report/ReportRenderer.h"
#include "printing/ModelloBiglietto.h"
#include "workstation/LogoView.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

using namespace Report;

namespace {

// Orange fills the bars, beige the panels and crimson outlines the boxes; stripGeometry looks for
// them at fixed points.
const QColor kOrange(0xFF, 0xA5, 0x00);
const QColor kBeige(0xF5, 0xF5, 0xDC);
const QColor kCrimson(0xDC, 0x14, 0x3C);

// The fill is needed because a QImage built from a size starts with undefined pixels.
QImage solid(int w, int h, const QColor &c)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// A sheet with every text empty, so that only the shapes and the fixed captions show.
Prepared emptySheet(const QImage &logo)
{
    // Filling with empty data is not enough: RiempiBiglietto still writes prefixes such as "N. "
    // into these six objects, so they are cleared by hand after it. The other filled texts are
    // already empty.
    Template rep = CreaModelloBiglietto();
    DatiBiglietto dati;
    dati.logo = logo;
    RiempiBiglietto(rep, dati);
    for (const QString &name : {QStringLiteral("txtNum"), QStringLiteral("txtNum_A"), QStringLiteral("txtPrezzo"),
                                QStringLiteral("txtPrezzo_A"), QStringLiteral("txtEvento"), QStringLiteral("txtEvento_A")})
        rep.setText(name, QString());
    return prepare(rep);
}

// Prints the sheet to a PDF at path and returns the text read back from it. The printer still
// exists when the file is read, so this relies on paint having finished the file before it
// returns.
QString pdfOf(const Prepared &sheet, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    configurePrinter(printer, sheet);
    paint(printer, sheet);
    return pdfText(path);
}

}

// Qt Test runs the private slots in declaration order, and a slot with a matching _data slot runs
// once for each row of it.
class TestBiglietto : public QObject
{
    Q_OBJECT
private slots:
    void templateObjectsInDrawingOrder();
    void pageIsA4PortraitWithoutMargins();
    void stripGeometry_data();
    void stripGeometry();
    void dividingLineAsWideAsFrame();
    void everythingOutsideStripIsBlank();
    void logoCentredInItsSquare_data();
    void logoCentredInItsSquare();
    void filling_data();
    void filling();
    void fillingFailsOnMissingObject();
    void pdfTexts_data();
    void pdfTexts();
    void longConditionsCutOnOneLine();
};

void TestBiglietto::templateObjectsInDrawingOrder()
{
    // The whole list is compared in order, so an object added, dropped, renamed or moved to
    // another place in the list fails here.
    const Template rep = CreaModelloBiglietto();
    QStringList names;
    for (const Object &o : rep.objects())
        names << o.name;
    const QStringList expected = {
        "shpBuono", "imgFoto", "shpHeader", "shpFooter", "shpDataScade", "Shape1", "txtNum", "Shape2",
        "shpDataRil", "Shape3", "Shape4", "txtEvento", "txtLuogo", "Shape5", "Shape6", "txtPosto",
        "txtSpettatore", "Memo1", "Memo2", "txtScritta", "txtPrezzo", "txtNum_A", "txtPrezzo_A", "Shape7",
        "Memo5", "txtSpettatore_A", "txtEvento_A", "txtLuogo_A", "Shape8", "Memo9", "txtPosto_A"};
    QCOMPARE(names, expected);
    QCOMPARE(rep.title(), QStringLiteral("Buono Pasto"));
    QCOMPARE(rep.object("txtEvento").text, QStringLiteral("Buono pasto € 00,00"));
    QCOMPARE(rep.object("txtEvento_A").text, QStringLiteral("Buono pasto € 0,00"));
    QCOMPARE(rep.object("txtNum_A").text, QStringLiteral("Buono pasto n. 000"));
    // Geometry is x, y, width and height in millimetres: this box spans 149 to 197 across, so it
    // lies in the stub, to the right of the dividing line at 146.
    QCOMPARE(rep.object("txtPosto_A").geometry, QRectF(149, 53.6, 48, 4));
    QCOMPARE(rep.object("txtScritta").font.bold, false);
    QCOMPARE(rep.object("txtSpettatore").vAlign, VAlign::Bottom);
}

void TestBiglietto::pageIsA4PortraitWithoutMargins()
{
    const Prepared sheet = emptySheet(blankLogoImage());
    QCOMPARE(sheet.pages.size(), 1);
    QCOMPARE(sheet.pageSize, QSizeF(210, 297));
    QCOMPARE(sheet.orientation, QPageLayout::Portrait);
    QPrinter printer(QPrinter::HighResolution);
    configurePrinter(printer, sheet);
    // The template's title ends up as the name of the print job.
    QCOMPARE(printer.docName(), QStringLiteral("Buono Pasto"));
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
    // Zero margins and full page mode go together: they put the painter's origin at the corner of
    // the paper, so the template's millimetres are also millimetres on the sheet.
    QCOMPARE(printer.pageLayout().margins(), QMarginsF(0, 0, 0, 0));
    QVERIFY(printer.fullPage());
}

// Each row is a point in millimetres and the colour expected there. Outline points sit 0.13 mm
// inside the edge, about 3 pixels at 600 dpi: 10.13 for the edge at 10, 199.87 for the one at 200.
void TestBiglietto::stripGeometry_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("employee top bar") << 30.0 << 12.5 << kOrange;
    QTest::newRow("employee top bar ends") << 144.6 << 12.5 << kOrange;
    QTest::newRow("employee bottom bar") << 100.0 << 61.5 << kOrange;
    QTest::newRow("stub top bar") << 170.0 << 11.2 << kOrange;
    QTest::newRow("stub bottom bar") << 170.0 << 62.8 << kOrange;
    QTest::newRow("white between frame and bar") << 30.0 << 10.6 << QColor(Qt::white);
    QTest::newRow("white under bar") << 30.0 << 14.5 << QColor(Qt::white);
    QTest::newRow("frame outline top") << 30.0 << 10.13 << QColor(Qt::black);
    QTest::newRow("frame outline left") << 10.13 << 40.0 << QColor(Qt::black);
    QTest::newRow("stub frame outline right") << 199.87 << 40.0 << QColor(Qt::black);
    QTest::newRow("stub frame outline bottom") << 170.0 << 63.87 << QColor(Qt::black);
    // This row and the next hold the divider to its place: black just right of 146 and still white
    // just left of it, so no second outline may end there.
    QTest::newRow("dividing line at 146") << 146.1 << 40.0 << QColor(Qt::black);
    QTest::newRow("white left of the dividing line") << 145.9 << 40.0 << QColor(Qt::white);
    QTest::newRow("beige panel") << 57.0 << 46.0 << kBeige;
    QTest::newRow("beige panel right") << 144.5 << 30.0 << kBeige;
    QTest::newRow("stub beige panel") << 150.0 << 30.0 << kBeige;
    QTest::newRow("value box white") << 100.0 << 30.0 << QColor(Qt::white);
    QTest::newRow("beneficiary box crimson outline") << 100.0 << 49.1 << kCrimson;
    QTest::newRow("beneficiary box white") << 65.0 << 51.5 << QColor(Qt::white);
    QTest::newRow("expiry box crimson outline") << 102.1 << 23.0 << kCrimson;
    QTest::newRow("stub expiry box crimson outline") << 148.1 << 35.0 << kCrimson;
    QTest::newRow("stub beneficiary box crimson outline") << 170.0 << 57.9 << kCrimson;
    QTest::newRow("gap between logo and panel") << 55.5 << 40.0 << QColor(Qt::white);
}

void TestBiglietto::stripGeometry()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QColor, expected);
    // Static, so the 600 dpi page is rendered once and shared by all rows. It must therefore not
    // depend on the row's data.
    static const PageProbe probe(emptySheet(QImage()), 0, 600);
    const QColor got = probe.at(x, y);
    QVERIFY2(PageProbe::close(got, expected, 16), qPrintable(got.name()));
}

// Black pixels in a row of a sheet's picture between two abscissas, in mm.
static int blackRun(const QImage &image, double perMm, double fromMm, double toMm, double yMm)
{
    // The range is half open and the positions are cut down to whole pixels: at 600 dpi, 9.0 to
    // 10.9 mm gives columns 212 to 256. The wide tolerance of 100 lets dark greys at a line's edge
    // count as black.
    int count = 0;
    const int y = int(yMm * perMm);
    for (int x = int(fromMm * perMm); x < int(toMm * perMm); ++x)
        if (PageProbe::close(image.pixelColor(x, y), Qt::black, 100))
            ++count;
    return count;
}

// The line between the employee part and the stub is one frame line, as wide
// as the outer frame's, not two outlines side by side: on the rendered sheet
// and on the PDF the printer gets.
void TestBiglietto::dividingLineAsWideAsFrame()
{
    // At 600 dpi a millimetre is about 23.6 pixels, so the crop of 3600 by 1600 pixels below
    // covers about 152 by 68 mm. That takes in the divider at 146 and the strip's bottom at 64.
    const double dpi = 600;
    const double perMm = dpi / 25.4;
    const Prepared sheet = emptySheet(QImage());
    const QImage rendered = renderPage(sheet, 0, dpi);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    configurePrinter(printer, sheet);
    paint(printer, sheet);
    // Given without an extension, because pdftoppm adds .png to the name itself.
    const QString png = dir.filePath(QStringLiteral("sheet"));
    // The top left of the sheet, down to below the strip.
    runPdfTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                            QStringLiteral("-singlefile"), QStringLiteral("-x"), QStringLiteral("0"),
                                            QStringLiteral("-y"), QStringLiteral("0"), QStringLiteral("-W"),
                                            QStringLiteral("3600"), QStringLiteral("-H"), QStringLiteral("1600"),
                                            path, png});
    const QImage printed(png + QStringLiteral(".png"));
    QVERIFY2(!printed.isNull(), "pdftoppm (poppler-utils) gave no picture of the printed page");

    // The heights cross the top bar, the middle and the bottom bar. The second window reaches 0.9
    // mm to either side of 146, so two outlines side by side would both be counted and give about
    // twice the frame's width.
    for (const QImage *image : {&rendered, &printed}) {
        for (double y : {12.5, 40.0, 61.5}) {
            const int frame = blackRun(*image, perMm, 9.0, 10.9, y);
            const int divider = blackRun(*image, perMm, 145.1, 146.9, y);
            const QString where = QStringLiteral("%1 at %2 mm: divider %3 px, frame %4 px")
                                      .arg(image == &rendered ? "rendered" : "printed").arg(y).arg(divider).arg(frame);
            // Without this check, two missing lines would agree at 0 pixels and pass.
            QVERIFY2(frame > 0, qPrintable(where));
            // Two pixels at 600 dpi are about 0.08 mm, room for rounding but not for a second
            // line.
            QVERIFY2(qAbs(divider - frame) <= 2, qPrintable(where));
        }
    }
}

void TestBiglietto::everythingOutsideStripIsBlank()
{
    // Uses 250 wide letters in the conditions and the place, far more than their boxes hold, and a
    // large logo, so that content not clipped to its box would show outside the strip.
    Template rep = CreaModelloBiglietto();
    DatiBiglietto dati;
    dati.logo = solid(300, 300, Qt::darkGreen);
    dati.numero = QStringLiteral("123");
    dati.condizioni = QStringLiteral("W").repeated(250);
    dati.luogo = QStringLiteral("M").repeated(250);
    RiempiBiglietto(rep, dati);
    const PageProbe probe(prepare(rep), 0, 150);
    QVERIFY(probe.blankOutside(QRectF(10, 10, 190, 54)));
    // The strip must have ink along both its left and right edges; otherwise an empty page would
    // pass the check above.
    QVERIFY(probe.hasInk(QRectF(10, 10, 1, 54)));
    QVERIFY(probe.hasInk(QRectF(199, 10, 1, 54)));
}

// The logo's square is 44 mm wide, from 11 to 55 across and 15 to 59 down. A 2:1 picture is scaled
// to 44 by 22, so its top is 15 + (44 - 22) / 2 = 26; a 1:2 picture gets its left edge at 11 + 11
// = 22.
void TestBiglietto::logoCentredInItsSquare_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("wide 2:1") << QSize(488, 244) << QRectF(11, 26, 44, 22);
    QTest::newRow("tall 1:2") << QSize(122, 244) << QRectF(22, 15, 22, 44);
}

void TestBiglietto::logoCentredInItsSquare()
{
    QFETCH(QSize, size);
    QFETCH(QRectF, expected);
    const PageProbe probe(emptySheet(solid(size.width(), size.height(), Qt::darkGreen)), 0, 300);
    // The window is half a millimetre larger than the square on each side, so a logo that spills
    // over is noticed, yet it stays clear of the black frame near 10 and of the orange bars.
    const QRectF ink = probe.inkBounds(QRectF(10.5, 14.5, 45, 45));
    QVERIFY2(std::abs(ink.left() - expected.left()) < 0.2 && std::abs(ink.top() - expected.top()) < 0.2
                 && std::abs(ink.right() - expected.right()) < 0.2 && std::abs(ink.bottom() - expected.bottom()) < 0.2,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(ink.left()).arg(ink.top()).arg(ink.right()).arg(ink.bottom())));
    // White around it inside the square.
    const QPointF outside = size.width() > size.height() ? QPointF(33, 20) : QPointF(15, 37);
    // The point (33, 20) is above the wide picture, which starts at 26, and (15, 37) is left of
    // the tall one, which starts at 22.
    QVERIFY(PageProbe::close(probe.at(outside.x(), outside.y()), Qt::white));
}

// How the workstation's edits become these texts, trimmed, is its own test
// (tests/workstation/tst_datiperfinestre).
void TestBiglietto::filling_data()
{
    // The logo is not counted: 0 is numero and 6 is condizioni. The numbers index the texts array
    // in filling, so both must change together.
    QTest::addColumn<int>("field");  // DatiBiglietto's texts in declaration order
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<QString>("printed");
    const QStringList num = {"txtNum", "txtNum_A"};
    // The object names do not tell what they hold: the first day of validity goes to txtPrezzo,
    // the value to txtEvento, the expiry to txtSpettatore and the beneficiary to txtPosto.
    const QStringList prezzo = {"txtPrezzo", "txtPrezzo_A"};
    const QStringList evento = {"txtEvento", "txtEvento_A"};
    QTest::newRow("number") << 0 << "42" << num << "N. 42";
    // An empty field keeps its prefix, including the trailing blank.
    QTest::newRow("empty number") << 0 << "" << num << "N. ";
    QTest::newRow("first day") << 1 << "01/03/2024" << prezzo << "Valido dal 01/03/2024";
    QTest::newRow("value as typed") << 2 << "7,50" << evento << "Buono pasto € 7,50";
    QTest::newRow("empty value") << 2 << "" << evento << "Buono pasto € ";
    // Brackets here, and the doubled blank and the ampersand in later rows, must reach the sheet
    // unchanged.
    QTest::newRow("place") << 3 << "Mensa [Nord]" << QStringList{"txtLuogo", "txtLuogo_A"} << "Mensa [Nord]";
    QTest::newRow("expiry") << 4 << "31/03/2024" << QStringList{"txtSpettatore", "txtSpettatore_A"} << "31/03/2024";
    QTest::newRow("beneficiary") << 5 << "Anna  Bianchi" << QStringList{"txtPosto", "txtPosto_A"} << "Anna  Bianchi";
    // The conditions have a single object, as the stub does not repeat them.
    QTest::newRow("conditions") << 6 << "&Non cumulabile" << QStringList{"txtScritta"} << "&Non cumulabile";
    QTest::newRow("empty conditions") << 6 << "" << QStringList{"txtScritta"} << "";
}

void TestBiglietto::filling()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QStringList, objects);
    QFETCH(QString, printed);
    // Only the field under test is set and the others stay empty; row "place", with field 3,
    // writes to dati.luogo.
    DatiBiglietto dati;
    dati.logo = blankLogoImage();
    QString *const texts[] = {&dati.numero, &dati.inizioValidita, &dati.valore, &dati.luogo,
                              &dati.fineValidita, &dati.beneficiario, &dati.condizioni};
    *texts[field] = text;
    Template rep = CreaModelloBiglietto();
    RiempiBiglietto(rep, dati);
    for (const QString &name : objects)
        QCOMPARE(rep.object(name).text, printed);
    // Captions keep their fixed text.
    QCOMPARE(rep.object("Memo1").text, QStringLiteral("BENEFICIARIO"));
    QCOMPARE(rep.object("Memo5").text, QStringLiteral("DATA SCADENZA"));
}

// Removing one object of the stub is enough to make the filling throw instead of leaving that text
// out. The check on remove proves that the object was there to begin with.
void TestBiglietto::fillingFailsOnMissingObject()
{
    Template rep = CreaModelloBiglietto();
    QVERIFY(rep.remove(QStringLiteral("txtLuogo_A")));
    QVERIFY_THROWS_EXCEPTION(VelmoraError, RiempiBiglietto(rep, DatiBiglietto()));
}

void TestBiglietto::pdfTexts_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<QStringList>("expected");
    // The expected words leave out the trailing blank of prefixes such as "N. ", so the check does
    // not hang on how pdftotext treats blanks at a line's end.
    QTest::newRow("empty card") << false
                                << QStringList{"N.", "Valido dal", "Buono pasto €", "BENEFICIARIO", "DATA SCADENZA"};
    QTest::newRow("full card") << true
                               << QStringList{"N. 17", "Valido dal 01/03/2024", "Buono pasto € 7,50",
                                              "Mensa [Centrale]", "31/03/2024", "Mario Rossi", "Non cumulabile"};
}

void TestBiglietto::pdfTexts()
{
    QFETCH(bool, full);
    QFETCH(QStringList, expected);
    // Missing tools fail the test instead of skipping it, so a run cannot pass without having read
    // the PDF.
    if (!pdfToolsPresent())
        QFAIL("pdftotext (poppler-utils) is needed to read the printed page back");
    QTemporaryDir dir;
    Template rep = CreaModelloBiglietto();
    DatiBiglietto dati;
    dati.logo = blankLogoImage();
    if (full) {
        // The values follow the declaration order of DatiBiglietto: logo, number, first day,
        // value, place, expiry, beneficiary, conditions.
        dati = {blankLogoImage(), "17", "01/03/2024", "7,50", "Mensa [Centrale]", "31/03/2024", "Mario Rossi",
                "Non cumulabile"};
    }
    RiempiBiglietto(rep, dati);
    const QString text = pdfOf(prepare(rep), dir.filePath("b.pdf"));
    for (const QString &word : expected)
        QVERIFY2(text.contains(word), qPrintable(word));
    // The stub repeats number, first day, value, place, expiry and beneficiary.
    if (full) {
        // The count is exact, so a text drawn twice in one part fails just as one missing from the
        // stub does.
        for (const QString &word : QStringList{"N. 17", "Valido dal 01/03/2024", "Buono pasto € 7,50",
                                               "Mensa [Centrale]", "Mario Rossi"})
            QVERIFY2(text.count(word) == 2, qPrintable(word));
        QCOMPARE(text.count("Non cumulabile"), 1);
    }
    // Placeholder texts of the template must all be replaced, even by empty ones. The sample
    // values above must not contain any of these strings, or the check would fail on correct
    // output.
    for (const QString &placeholder : QStringList{"GG/MM/AAAA", "000", "SPENDIBILE", "Nome beneficiario", "CONDIZIONI"})
        QVERIFY2(!text.contains(placeholder), qPrintable(placeholder));
}

void TestBiglietto::longConditionsCutOnOneLine()
{
    Template rep = CreaModelloBiglietto();
    DatiBiglietto dati;
    // The sentence has 32 characters with its final blank, so eight copies make 256 and left cuts
    // them to 250. The repeated word "feriali" would turn up on several lines if the text wrapped.
    dati.condizioni = QStringLiteral("Valido solo nei giorni feriali. ").repeated(8).left(250);
    QCOMPARE(dati.condizioni.size(), 250);
    RiempiBiglietto(rep, dati);
    const Prepared sheet = prepare(rep);
    const PageProbe probe(sheet, 0, 300);
    // The box is 57..144 x 55..59: ink reaches both edges, nothing below, no smaller font.
    const QRectF ink = probe.inkBounds(QRectF(56.2, 54.5, 88.6, 5.2));
    // The search window reaches 0.8 mm past the box on both sides, so the limits tell a text cut
    // at the box's edge from one that stops short of it.
    QVERIFY2(ink.left() < 57.5 && ink.right() > 143.5, qPrintable(QStringLiteral("%1 %2").arg(ink.left()).arg(ink.right())));
    // The slack of 0.05 mm is less than one pixel, which is about 0.085 mm at 300 dpi.
    QVERIFY(ink.top() >= 55 - 0.05 && ink.bottom() <= 59 + 0.05);
    // A 7 pt font is about 2.47 mm high in full, and its capitals and tall letters take up roughly
    // 0.7 of that.
    QVERIFY2(ink.height() > 1.7, qPrintable(QString::number(ink.height()))); // 7 pt letters, not shrunk
    QVERIFY(PageProbe::close(probe.at(100, 59.5), Qt::white));
    if (!pdfToolsPresent())
        QFAIL("pdftotext (poppler-utils) is needed to read the printed page back");
    QTemporaryDir dir;
    const QString text = pdfOf(sheet, dir.filePath("c.pdf"));
    const QStringList lines = text.split('\n');
    // Counts lines, not words: a line with the word several times counts once. Wrapped text would
    // give more than 1 and missing text 0.
    const auto hits = std::count_if(lines.begin(), lines.end(), [](const QString &l) { return l.contains("feriali"); });
    QCOMPARE(int(hits), 1);
}

// Supplies main with an application object, which painting text needs. The .moc include has to
// follow because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestBiglietto)
#include "tst_biglietto.moc"
