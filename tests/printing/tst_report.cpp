/*
 * Builds small templates, lays them out with prepare() and checks where things land on the paper.
 * The drawing tests render a prepared page through PageProbe at a given resolution and read back
 * colours or the bounds of the ink, in millimetres from the top left corner of the sheet. The band
 * test reads the object geometry in the Prepared pages instead, and the missing name test stays on
 * the template without laying it out. Each test builds its own template, so no state passes
 * between them; a _data slot supplies the rows for the slot it is named after.
 */
#include "PageProbe.h"
#include "platform/Errors.h"
#include "report/ReportRenderer.h"
#include "report/ReportTemplate.h"

#include <QtTest>

using namespace Report;

namespace {

// Sets no paper, so the positions expected below rest on the default sheet of 210 x 297 mm.
Template page() { return Template(QStringLiteral("prova"), QStringLiteral("Prova")); }

// A new QImage holds undefined pixels until it is filled.
QImage solid(int w, int h, const QColor &c)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// Sets just size and weight; the family stays FontSpec's own default.
FontSpec arial(double points)
{
    FontSpec f;
    f.pointSize = points;
    f.bold = true;
    return f;
}

}

class TestReport : public QObject
{
    Q_OBJECT
private slots:
    void rectangleFillAndOutline_data();
    void rectangleFillAndOutline();
    void textIsCutNotWrapped_data();
    void textIsCutNotWrapped();
    void textPrintedAsGiven();
    void fontHasPhysicalSize();
    void missingNameFails_data();
    void missingNameFails();
    void pictureScaledAndCentred_data();
    void pictureScaledAndCentred();
    void bandTallerThanRoomSplitsByLines();
};

// The samples sit close to the edges. 1/96 inch is 0.26 mm, so the left line covers x 20 to 20.26:
// 20.1 hits it and 20.5 is already fill. The right line covers 69.74 to 70.
void TestReport::rectangleFillAndOutline_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QColor>("expected");
    // Rectangle 20,20 50x30, beige fill, crimson outline 1/96 inch inside the edges.
    QTest::newRow("left outline") << 20.1 << 35.0 << QColor(0xDC, 0x14, 0x3C);
    QTest::newRow("top outline") << 40.0 << 20.1 << QColor(0xDC, 0x14, 0x3C);
    QTest::newRow("right outline") << 69.9 << 35.0 << QColor(0xDC, 0x14, 0x3C);
    QTest::newRow("bottom outline") << 40.0 << 49.9 << QColor(0xDC, 0x14, 0x3C);
    QTest::newRow("fill past the line") << 20.5 << 35.0 << QColor(0xF5, 0xF5, 0xDC);
    QTest::newRow("centre") << 45.0 << 35.0 << QColor(0xF5, 0xF5, 0xDC);
    // An outline drawn outside the edges would reach 19.74 and 50.26 and colour these two points.
    QTest::newRow("outside left") << 19.8 << 35.0 << QColor(Qt::white);
    QTest::newRow("outside below") << 40.0 << 50.2 << QColor(Qt::white);
}

void TestReport::rectangleFillAndOutline()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QColor, expected);
    Template t = page();
    t.add(rectangle(QStringLiteral("r"), QRectF(20, 20, 50, 30), QColor(0xF5, 0xF5, 0xDC), QColor(0xDC, 0x14, 0x3C)));
    // At 600 dpi the outline is about 6 pixels wide, so a sample 0.1 mm inside the edge falls
    // within it and not on a blended border.
    const PageProbe probe(prepare(t), 0, 600);
    QVERIFY2(PageProbe::close(probe.at(x, y), expected, 20), qPrintable(probe.at(x, y).name()));
}

void TestReport::textIsCutNotWrapped_data()
{
    QTest::addColumn<bool>("centred");
    QTest::newRow("left") << false;
    QTest::newRow("centred") << true;
}

void TestReport::textIsCutNotWrapped()
{
    QFETCH(bool, centred);
    Template t = page();
    // 10 pt is 3.5 mm, so one line fits the 5 mm height, while the 120 characters are far wider
    // than 40 mm.
    const QRectF box(30, 30, 40, 5);
    t.add(textBox(QStringLiteral("t"), box, arial(10), Qt::black, centred ? HAlign::Centre : HAlign::Left,
                  VAlign::Centre, QStringLiteral("MMMM MMMM ").repeated(12)));
    const PageProbe probe(prepare(t), 0, 300);
    const QRectF ink = probe.inkBounds(QRectF(0, 0, 210, 297));
    // A blank page would leave no bounds to compare.
    QVERIFY(ink.isValid());
    // Runs up to the right edge and stops there; one line only.
    QVERIFY2(ink.right() <= box.right() + 0.1 && ink.right() > box.right() - 0.6, qPrintable(QString::number(ink.right())));
    QVERIFY(ink.top() >= box.top() - 0.1);
    QVERIFY(ink.bottom() <= box.bottom() + 0.1);
    // A second line, had the text wrapped, would show in this strip below the box.
    QVERIFY(!probe.hasInk(QRectF(0, box.bottom() + 0.2, 210, 60)));
    // The alignments differ at the left edge. 2/96 inch is 0.53 mm, so left-aligned ink starts
    // near 30.5 and anything from 30.4 on passes; centred ink has to start between 29.9 and 30.6.
    if (centred) {
        // Loses characters on both sides: ink reaches the left edge too.
        QVERIFY(ink.left() >= box.left() - 0.1 && ink.left() < box.left() + 0.6);
    } else {
        // Starts after the 2/96 inch gap.
        QVERIFY2(ink.left() >= box.left() + 0.4, qPrintable(QString::number(ink.left())));
    }
}

void TestReport::textPrintedAsGiven()
{
    // No mnemonics, no special brackets: the width equals the plain text's.
    Template a = page();
    a.add(textBox(QStringLiteral("t"), QRectF(20, 20, 150, 6), arial(10), Qt::black, HAlign::Left, VAlign::Centre,
                  QStringLiteral("&[DATE] && x")));
    const QRectF ink = PageProbe(prepare(a), 0, 300).inkBounds(QRectF(0, 0, 210, 100));
    Template b = page();
    b.add(textBox(QStringLiteral("t"), QRectF(20, 20, 150, 6), arial(10), Qt::black, HAlign::Left, VAlign::Centre,
                  QStringLiteral("[DATE] x")));
    const QRectF shorter = PageProbe(prepare(b), 0, 300).inkBounds(QRectF(0, 0, 210, 100));
    // The first text has three ampersands and a space more, about 8.6 mm in Arial bold widths at
    // 10 pt. Were ampersands taken as mnemonics, one ampersand and a space would remain, about 3.5
    // mm, and the 5 mm limit would not be met.
    QVERIFY(ink.width() > shorter.width() + 5);
}

void TestReport::fontHasPhysicalSize()
{
    // A 16 pt capital H is about 0.716 em = 4.04 mm high at any resolution.
    Template t = page();
    t.add(textBox(QStringLiteral("t"), QRectF(20, 20, 40, 10), arial(16), Qt::black, HAlign::Left, VAlign::Centre,
                  QStringLiteral("HHH")));
    // One layout serves both renderings, so a difference in size comes from the resolution.
    const Prepared p = prepare(t);
    const QRectF low = PageProbe(p, 0, 96).inkBounds(QRectF(0, 0, 100, 100));
    const QRectF high = PageProbe(p, 0, 400).inkBounds(QRectF(0, 0, 100, 100));
    QVERIFY2(std::abs(high.height() - 4.04) < 0.25, qPrintable(QString::number(high.height())));
    // A pixel is 0.26 mm at 96 dpi, so the tolerance has to cover rounding to whole pixels at both
    // ends.
    QVERIFY2(std::abs(low.height() - high.height()) < 0.4, qPrintable(QString::number(low.height())));
    QVERIFY2(std::abs(low.width() - high.width()) < 0.6, qPrintable(QString::number(low.width())));
}

void TestReport::missingNameFails_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("text") << 0;
    QTest::newRow("picture") << 1;
    QTest::newRow("height") << 2;
    QTest::newRow("lookup") << 3;
}

void TestReport::missingNameFails()
{
    QFETCH(int, operation);
    Template t = page();
    t.add(rectangle(QStringLiteral("shpBuono"), QRectF(10, 10, 10, 10), Qt::white, Qt::black));
    const QString missing = QStringLiteral("txtManca");
    try {
        switch (operation) {
        case 0: t.setText(missing, QStringLiteral("x")); break;
        case 1: t.setPicture(missing, solid(2, 2, Qt::red)); break;
        case 2: t.setHeightMm(missing, 4); break;
        default: t.object(missing); break;
        }
        // QFAIL returns from the test, so the call above has to throw before this line is reached.
        QFAIL("a missing object must fail");
    } catch (const VelmoraError &e) {
        QVERIFY(e.message().contains(missing));
    }
    // A failed call must leave the template usable. The name belongs to a rectangle, so setText
    // goes by name and not by kind of object.
    t.setText(QStringLiteral("shpBuono"), QStringLiteral("ok"));
    QCOMPARE(t.object(QStringLiteral("shpBuono")).text, QStringLiteral("ok"));
}

// The smaller of the two scales wins and the spare room is halved. 400x200 is scaled by 44/400 to
// 44x22, leaving 22 mm, so the top is 15 + 11 = 26. The 10x10 picture is enlarged to fill the box.
void TestReport::pictureScaledAndCentred_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<QRectF>("expected"); // where the picture lands, mm
    // Box 11,15 44x44.
    QTest::newRow("wide 2:1") << QSize(400, 200) << QRectF(11, 26, 44, 22);
    QTest::newRow("tall 1:2") << QSize(100, 200) << QRectF(22, 15, 22, 44);
    QTest::newRow("square, small") << QSize(10, 10) << QRectF(11, 15, 44, 44);
}

void TestReport::pictureScaledAndCentred()
{
    QFETCH(QSize, pictureSize);
    QFETCH(QRectF, expected);
    Template t = page();
    Object logo = pictureBox(QStringLiteral("imgFoto"), QRectF(11, 15, 44, 44));
    t.add(logo);
    t.setPicture(QStringLiteral("imgFoto"), solid(pictureSize.width(), pictureSize.height(), Qt::red));
    // The box must draw nothing of its own: a frame would widen the bounds to 44x44 and the first
    // two rows would fail.
    const QRectF ink = PageProbe(prepare(t), 0, 300).inkBounds(QRectF(0, 0, 100, 100));
    QVERIFY2(std::abs(ink.left() - expected.left()) < 0.2 && std::abs(ink.top() - expected.top()) < 0.2
                 && std::abs(ink.width() - expected.width()) < 0.3 && std::abs(ink.height() - expected.height()) < 0.3,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(ink.left()).arg(ink.top()).arg(ink.width()).arg(ink.height())));
}

void TestReport::bandTallerThanRoomSplitsByLines()
{
    // A4 portrait with 10 mm margins: 277 mm of room. 100 lines of 5 mm need 500 mm.
    Template t = page();
    t.setMarginMm(10);
    Band head;
    head.name = QStringLiteral("Titolo");
    head.heightMm = 20;
    head.objects.append(rectangle(QStringLiteral("r"), QRectF(0, 0, 50, 20), Qt::gray, Qt::gray));
    t.addBand(head);
    Band data;
    data.name = QStringLiteral("Dati");
    // Taller than any page, the data band has to be cut, and the cut must fall between lines.
    data.canSplit = true;
    Object memo = textBox(QStringLiteral("m"), QRectF(0, 0, 100, 0), arial(8), Qt::black, HAlign::Left, VAlign::Centre, {});
    memo.kind = Kind::Memo;
    memo.lineHeightMm = 5;
    data.objects.append(memo);
    t.addBand(data);
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QString::number(i);
    t.setLines(QStringLiteral("m"), lines);
    t.setHeightMm(QStringLiteral("m"), 500);
    // Memo and band get their heights separately, both 100 lines of 5 mm; setHeightMm finds a band
    // by name as well as an object.
    t.setHeightMm(QStringLiteral("Dati"), 500);

    const Prepared p = prepare(t);
    QCOMPARE(p.pages.size(), 2);
    QStringList printed;
    QList<int> perPage;
    // Each page with a part of the memo holds its own object of that name, with its share of the
    // lines joined by line feeds and a height to match. 287 is the sheet's 297 mm less the bottom
    // margin.
    for (const Page &sheet : p.pages)
        for (const Object &o : sheet.objects)
            if (o.name == QLatin1String("m")) {
                const QStringList part = o.text.split(QLatin1Char('\n'));
                printed << part;
                perPage << part.size();
                QVERIFY(o.geometry.bottom() <= 287 + 1e-6);
                QCOMPARE(o.geometry.height(), part.size() * 5.0);
            }
    QCOMPARE(printed, lines);
    // 257 mm left under the 20 mm title: 51 whole lines.
    QCOMPARE(perPage, QList<int>({51, 49}));
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
