/*
 * Compares a printed PDF with the report it came from and describes the first difference in words.
 * difference() leads: it checks tools, page count and paper size, then takes the words from read()
 * and the boxes from expectedTexts(), both in millimetres from the top left of the sheet. Each
 * word is given to the first box that holds its centre. The words of a box must then spell its
 * text and lie where its alignment puts them, and no word may be left over.
 */
#pragma once
#include "PageProbe.h"
#include "report/ReportTemplate.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

// Reads a printed PDF back with pdfinfo and pdftotext -bbox and tells where
// it differs from the laid-out report: paper, orientation, pages, and every
// text present, whole and at its place within a millimetre.
namespace PrintedSheets {

// A point is 1/72 inch, so a width of 595 points is about 209.9 mm.
constexpr double kMmPerPt = 25.4 / 72.0;
constexpr double kToleranceMm = 1.0;

struct Word {
    QRectF mm; // on the sheet as the report lays it out
    QString text;
};

struct Sheet {
    QSizeF mm; // as printed
    QList<Word> words;
};

// The ampersand comes last. Done first, "&amp;lt;" would become "&lt;" and then "<", although the
// page shows "&lt;".
inline QString unescape(QString text)
{
    return text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// Goes line by line: a page line opens a sheet and the word lines after it belong to that sheet.
// Without output from the tool the list is empty.
inline QList<Sheet> read(const QString &pdf)
{
    QList<Sheet> sheets;
    const QString xml = runPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression page(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (const QString &line : xml.split(QLatin1Char('\n'))) {
        if (const auto m = page.match(line); m.hasMatch()) {
            sheets.append({QSizeF(m.captured(1).toDouble() * kMmPerPt, m.captured(2).toDouble() * kMmPerPt), {}});
        } else if (const auto w = word.match(line); w.hasMatch() && !sheets.isEmpty()) {
            const QRectF box(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()) * kMmPerPt,
                             QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()) * kMmPerPt);
            sheets.last().words.append({box, unescape(w.captured(5))});
        }
    }
    return sheets;
}

// The text boxes of a laid-out page with what they should show; a list box
// gives one box per line.
struct Expected {
    QRectF box;
    QString text;
    Report::HAlign h;
    Report::VAlign v;
};

// Boxes with nothing but blanks are left out, since they print no words. Runs of blanks are
// reduced to one, because the words found are later joined with single blanks.
inline QList<Expected> expectedTexts(const Report::Page &page)
{
    QList<Expected> out;
    for (const Report::Object &o : page.objects) {
        if (o.kind == Report::Kind::Text && !o.text.trimmed().isEmpty())
            out.append({o.geometry, o.text.simplified(), o.hAlign, o.vAlign});
        if (o.kind == Report::Kind::Memo && !o.text.isEmpty()) {
            const QStringList lines = o.text.split(QLatin1Char('\n'));
            // Empty lines give no box but still count in i: with the top at 50 mm and lines of 4
            // mm, the third line starts at 58 mm even when the second is empty.
            for (int i = 0; i < lines.size(); ++i)
                if (!lines.at(i).trimmed().isEmpty())
                    out.append({QRectF(o.geometry.left(), o.geometry.top() + i * o.lineHeightMm, o.geometry.width(),
                                       o.lineHeightMm),
                                lines.at(i).simplified(), Report::HAlign::Left, Report::VAlign::Centre});
        }
    }
    return out;
}

inline QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2)-(%3, %4) mm")
        .arg(r.left(), 0, 'f', 2).arg(r.top(), 0, 'f', 2).arg(r.right(), 0, 'f', 2).arg(r.bottom(), 0, 'f', 2);
}

// Empty when the PDF carries the report as laid out, else the first
// difference found.
inline QString difference(const QString &pdf, const Report::Prepared &report)
{
    if (!pdfToolsPresent())
        return QStringLiteral("pdfinfo and pdftotext (Debian package poppler-utils) are needed");
    const int pages = pdfPageCount(pdf);
    // A count of -1, when pdfinfo could not read the file, ends here too.
    if (pages != report.pages.size())
        return QStringLiteral("%1 pages printed, %2 laid out").arg(pages).arg(report.pages.size());
    const QList<Sheet> sheets = read(pdf);
    if (sheets.size() != pages)
        return QStringLiteral("pdftotext read %1 pages of %2").arg(sheets.size()).arg(pages);
    const QSizeF laid = report.pageSize;
    for (int p = 0; p < pages; ++p) {
        // A copy, because the words of a turned page are moved below.
        Sheet sheet = sheets.at(p);
        // Half a millimetre allows for paper sizes rounded to points.
        const bool upright = std::abs(sheet.mm.width() - laid.width()) < 0.5
                          && std::abs(sheet.mm.height() - laid.height()) < 0.5;
        // A landscape page on a sheet fed upright: the print service turns
        // it a quarter to the left, its top edge along the sheet's left edge.
        const bool turned = laid.width() > laid.height() && std::abs(sheet.mm.width() - laid.height()) < 0.5
                         && std::abs(sheet.mm.height() - laid.width()) < 0.5;
        if (!upright && !turned)
            return QStringLiteral("page %1 is %2 x %3 mm, laid out on %4 x %5 mm")
                .arg(p + 1).arg(sheet.mm.width(), 0, 'f', 1).arg(sheet.mm.height(), 0, 'f', 1)
                .arg(laid.width(), 0, 'f', 1).arg(laid.height(), 0, 'f', 1);
        if (turned)
            for (Word &w : sheet.words)
                w.mm = QRectF(QPointF(laid.width() - w.mm.bottom(), w.mm.left()),
                              QPointF(laid.width() - w.mm.top(), w.mm.right()));
        // Marks the words already given to a box, so that none counts twice where boxes overlap
        // and the rest can be reported at the end.
        QList<bool> used(sheet.words.size(), false);
        for (const Expected &e : expectedTexts(report.pages.at(p))) {
            QList<Word> inBox;
            QRectF bounds;
            for (int i = 0; i < sheet.words.size(); ++i) {
                // The centre decides, so a word that sticks out of its box is still assigned to it
                // and is then reported as misplaced, not as missing.
                if (used.at(i) || !e.box.contains(sheet.words.at(i).mm.center()))
                    continue;
                used[i] = true;
                inBox.append(sheet.words.at(i));
                // The first word sets the bounds, the others widen them.
                bounds = bounds.isNull() ? sheet.words.at(i).mm : bounds.united(sheet.words.at(i).mm);
            }
            // One line each: read from left to right, whatever order the
            // reader found the words of a turned page in.
            std::sort(inBox.begin(), inBox.end(), [](const Word &a, const Word &b) { return a.mm.left() < b.mm.left(); });
            QStringList found;
            for (const Word &w : inBox)
                found.append(w.text);
            const QString where = QStringLiteral("page %1, \"%2\" in %3").arg(p + 1).arg(e.text, describe(e.box));
            // A text that was not printed ends here with nothing found, so the position checks
            // below have at least one word to measure.
            if (found.join(QLatin1Char(' ')) != e.text)
                return QStringLiteral("%1: found \"%2\"").arg(where, found.join(QLatin1Char(' ')));
            const QRectF room = e.box.adjusted(-kToleranceMm, -kToleranceMm, kToleranceMm, kToleranceMm);
            if (!room.contains(bounds))
                return QStringLiteral("%1: printed at %2").arg(where, describe(bounds));
            const double gap = 2 * Report::kUnitMm;
            // Centred text is measured from middle to middle. Any other alignment is expected to
            // start two report units right of the box's left edge.
            const double dx = e.h == Report::HAlign::Centre ? bounds.center().x() - e.box.center().x()
                                                            : bounds.left() - (e.box.left() + gap);
            // Text that is not centred vertically has to end one report unit above the bottom of
            // the box.
            const double dy = e.v == Report::VAlign::Centre ? bounds.center().y() - e.box.center().y()
                                                            : bounds.bottom() - (e.box.bottom() - Report::kUnitMm);
            if (std::abs(dx) > kToleranceMm || std::abs(dy) > kToleranceMm)
                return QStringLiteral("%1: printed at %2, off by %3, %4 mm")
                    .arg(where, describe(bounds)).arg(dx, 0, 'f', 2).arg(dy, 0, 'f', 2);
        }
        // Runs after all boxes of the page have taken their words, so what remains was printed
        // without being laid out there.
        for (int i = 0; i < sheet.words.size(); ++i)
            if (!used.at(i))
                return QStringLiteral("page %1: \"%2\" at %3 belongs to no text box")
                    .arg(p + 1).arg(sheet.words.at(i).text, describe(sheet.words.at(i).mm));
    }
    return QString();
}

}
