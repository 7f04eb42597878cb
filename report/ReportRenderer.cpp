/*
 * Draws prepared pages, whose objects are placed in millimetres, on a painter. paintPage takes the
 * scale from the painter's device and hands each object to the routine for its kind; renderPage
 * and paintPages wrap it for an image and for a paged device. For a paged device layOut has to
 * come first, since paintPages starts painting with whatever layout the device has.
 */
#include "report/ReportRenderer.h"

#include "platform/Errors.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPagedPaintDevice>
#include <cmath>

namespace Report {

namespace {

// Gaps between a text box's edges and its text: 2/96 inch at the sides,
// 1/96 inch above and below.
constexpr double kGapSideMm = 2 * kUnitMm;
constexpr double kGapEndMm = 1 * kUnitMm;
constexpr double kOutlineMm = 1 * kUnitMm;

// Device units per millimetre, kept apart for the two axes because a device may have different
// resolutions across and down.
struct Scale {
    double x;
    double y;
    QRectF map(const QRectF &mm) const
    {
        return QRectF(mm.left() * x, mm.top() * y, mm.width() * x, mm.height() * y);
    }
};

Scale deviceScale(const QPaintDevice *device)
{
    // At 96 dpi this is about 3.78 units per millimetre, so 10 mm become some 37.8 units.
    return {device->logicalDpiX() / 25.4, device->logicalDpiY() / 25.4};
}

QFont fontFor(const FontSpec &look)
{
    QFont font(look.family);
    font.setPointSizeF(look.pointSize);
    font.setBold(look.bold);
    font.setItalic(look.italic);
    font.setKerning(true);
    // The same shapes at every resolution: hinting would change widths
    // between screen and paper.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Just two cases on each axis: whatever is not Centre goes left, and whatever is not Bottom is
// centred vertically.
int alignment(HAlign h, VAlign v)
{
    return (h == HAlign::Centre ? Qt::AlignHCenter : Qt::AlignLeft)
         | (v == VAlign::Bottom ? Qt::AlignBottom : Qt::AlignVCenter);
}

void paintRectangle(QPainter &painter, const Scale &s, const Object &o)
{
    const QRectF r = s.map(o.geometry);
    painter.fillRect(r, o.fill);
    if (o.outline == o.fill)
        return;
    // The outline lies inside the edges, so the object covers exactly its geometry.
    const double wx = std::min(kOutlineMm * s.x, r.width() / 2);
    // Half the side at most, so that opposite strips meet instead of overrunning each other: at 96
    // dpi the outline is one unit wide, but a rectangle one unit high gets strips of half a unit.
    const double wy = std::min(kOutlineMm * s.y, r.height() / 2);
    painter.fillRect(QRectF(r.left(), r.top(), r.width(), wy), o.outline);
    painter.fillRect(QRectF(r.left(), r.bottom() - wy, r.width(), wy), o.outline);
    painter.fillRect(QRectF(r.left(), r.top(), wx, r.height()), o.outline);
    painter.fillRect(QRectF(r.right() - wx, r.top(), wx, r.height()), o.outline);
}

void paintText(QPainter &painter, const Scale &s, const Object &o)
{
    const QRectF box = s.map(o.geometry);
    painter.save();
    // Intersecting keeps a clip the caller may have set; restore() below brings it back for the
    // next object.
    painter.setClipRect(box, Qt::IntersectClip);
    if (o.background.alpha() > 0)
        painter.fillRect(box, o.background);
    painter.setFont(fontFor(o.font));
    painter.setPen(o.textColour);
    // Single line, no mnemonics, no tabs: the text appears as it was given.
    // TextDontClip lets an over-long text run past the inner gaps up to the
    // box edges, where the clip cuts it.
    const int flags = alignment(o.hAlign, o.vAlign) | Qt::TextSingleLine | Qt::TextDontClip;
    if (o.kind == Kind::Text) {
        const QRectF inner = box.adjusted(kGapSideMm * s.x, kGapEndMm * s.y, -kGapSideMm * s.x, -kGapEndMm * s.y);
        painter.drawText(inner, flags, o.text);
    } else {
        // A memo gives each line a slot of fixed height and has no gap above or below, so the
        // pieces of a memo cut between lines keep the same line positions. With 5 mm lines the
        // third starts 10 mm below the box top. The vertical alignment works inside the slot.
        const double slot = o.lineHeightMm * s.y;
        const QStringList lines = o.text.isEmpty() ? QStringList() : o.text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QRectF line(box.left() + kGapSideMm * s.x, box.top() + i * slot,
                              box.width() - 2 * kGapSideMm * s.x, slot);
            painter.drawText(line, flags, lines.at(i));
        }
    }
    painter.restore();
}

void paintPicture(QPainter &painter, const Scale &s, const Object &o)
{
    if (o.picture.isNull())
        return;
    const QRectF box = s.map(o.geometry);
    // The picture keeps its proportions and is centred: one of 200 x 100 in a box 50 mm square is
    // drawn 50 x 25 mm, leaving 12.5 mm above and below.
    QSizeF size = QSizeF(o.picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(box.center());
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, o.picture);
    painter.restore();
}

}

void paintPage(QPainter &painter, const Page &page)
{
    const Scale s = deviceScale(painter.device());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // List order is painting order: a later object covers an earlier one where they overlap.
    for (const Object &o : page.objects) {
        switch (o.kind) {
        case Kind::Rectangle:
            paintRectangle(painter, s, o);
            break;
        case Kind::Text:
        case Kind::Memo:
            paintText(painter, s, o);
            break;
        case Kind::Picture:
            paintPicture(painter, s, o);
            break;
        }
    }
    painter.restore();
}

QImage renderPage(const Prepared &report, int pageIndex, double dpi)
{
    const double perMm = dpi / 25.4;
    // A 297 x 210 mm sheet at 96 dpi gives 1123 x 794 pixels after rounding.
    QImage image(int(std::lround(report.pageSize.width() * perMm)),
                 int(std::lround(report.pageSize.height() * perMm)), QImage::Format_RGB32);
    // The resolution must be set before painting: paintPage reads it from the image to scale
    // positions, and fonts in points depend on it too. 96 dpi become 3780 dots per metre.
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    // An index outside the report gives a blank white sheet, not an error.
    if (pageIndex < 0 || pageIndex >= report.pages.size())
        return image;
    QPainter painter(&image);
    paintPage(painter, report.pages.at(pageIndex));
    return image;
}

void layOut(QPagedPaintDevice &device, const Prepared &report)
{
    // The size is that of the upright paper; the orientation is what turns it. The setters'
    // results are not looked at here, so hasLayout is the way to learn whether the device took
    // them.
    device.setPageSize(QPageSize(report.paper, QPageSize::Millimeter));
    device.setPageOrientation(report.orientation);
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool hasLayout(const QPagedPaintDevice &device, const Prepared &report)
{
    const QPageLayout layout = device.pageLayout();
    // This size is also the upright one, hence the comparison with report.paper and not with
    // pageSize. The half millimetre allows for paper sizes held in whole points: 210 mm become 595
    // points, about 209.9 mm.
    const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
    return layout.orientation() == report.orientation && std::abs(paper.width() - report.paper.width()) < 0.5
        && std::abs(paper.height() - report.paper.height()) < 0.5;
}

void paintPages(QPagedPaintDevice &device, const Prepared &report)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw VelmoraError(QStringLiteral("La stampante non è pronta: impossibile avviare la stampa."));
    for (int i = 0; i < report.pages.size(); ++i) {
        // begin() has already opened the first sheet, so a new one is asked for only between
        // pages: three pages need two calls.
        if (i > 0 && !device.newPage()) {
            painter.end();
            throw VelmoraError(QStringLiteral("La stampante ha rifiutato una nuova pagina."));
        }
        paintPage(painter, report.pages.at(i));
    }
    // Ending explicitly, rather than leaving it to the destructor, lets a failure at the close of
    // the job reach the caller.
    if (!painter.end())
        throw VelmoraError(QStringLiteral("La stampante ha segnalato un errore durante la stampa."));
}

}
