/*
 * Holds a report as a template and lays it out on sheets. A template has objects fixed to the
 * sheet and bands that follow one another; callers fill it in by object or band name, then
 * prepare() copies it into pages. Bands flow down between the margins, and cutBand divides one
 * that does not fit if it may be split. The template itself is left unchanged, so it can be
 * prepared again.
 */
#include "report/ReportTemplate.h"

#include "platform/Errors.h"

#include <cmath>

namespace Report {

namespace {

// Lengths closer than this are equal; keeps rounding of unit conversions
// from pushing a band that fits exactly onto the next sheet.
constexpr double kEpsilon = 1e-6;

// An object of a kind at mm, the rest as an Object starts.
Object placed(const QString &name, Kind kind, const QRectF &mm)
{
    Object o;
    o.name = name;
    o.kind = kind;
    o.geometry = mm;
    return o;
}

// Splitting an empty text would give one empty line; here it counts as no lines at all.
QStringList memoLines(const Object &memo)
{
    if (memo.text.isEmpty())
        return {};
    return memo.text.split(QLatin1Char('\n'));
}

// The two parts of a divided band. A cut at 0, also the default, tells prepare() that nothing
// could be taken off.
struct Cut {
    QList<Object> here;
    QList<Object> rest; // geometry relative to the start of the remainder
    double at = 0;      // where the band is cut, from its top
};

// Cuts a band at most `room` mm below its top, splitting memos between lines
// and moving other objects that cross the cut whole to the remainder.
Cut cutBand(const Band &band, double room, bool mustProgress)
{
    // The first pass only moves the cut upwards from the room available. A memo starting at 5 mm
    // with 4 mm lines and 22 mm of room fits four lines, so the cut goes to 21 mm.
    double at = room;
    for (const Object &o : band.objects) {
        if (o.geometry.bottom() <= room + kEpsilon)
            continue;
        if (o.kind == Kind::Memo && o.lineHeightMm > 0) {
            int fit = int(std::floor((room - o.geometry.top()) / o.lineHeightMm + kEpsilon));
            fit = std::max(fit, 0);
            // On a fresh sheet one line is counted even if it does not fit; otherwise a memo at
            // the band's top would pull the cut to 0 and the band would pass for indivisible.
            if (mustProgress && fit == 0 && !memoLines(o).isEmpty())
                fit = 1;
            at = std::min(at, std::max(o.geometry.top(), 0.0) + fit * o.lineHeightMm);
        } else if (o.geometry.top() < room - kEpsilon) {
            if (!(mustProgress && o.geometry.top() <= kEpsilon))
                at = std::min(at, o.geometry.top());
        }
    }
    // An object starting above the band's top would otherwise give a negative cut.
    at = std::max(at, 0.0);

    Cut cut;
    cut.at = at;
    for (const Object &o : band.objects) {
        if (o.geometry.bottom() <= at + kEpsilon) {
            cut.here.append(o);
        } else if (o.kind == Kind::Memo && o.lineHeightMm > 0 && o.geometry.top() < at - kEpsilon) {
            const QStringList lines = memoLines(o);
            // Counted again from the final cut, which another object may have pulled higher than
            // this memo needed. Rounding absorbs floating-point residue, and the clamp keeps the
            // count within the existing lines.
            const int fit = std::clamp(int(std::round((at - o.geometry.top()) / o.lineHeightMm)), 0,
                                       int(lines.size()));
            Object head = o;
            head.text = lines.mid(0, fit).join(QLatin1Char('\n'));
            head.geometry.setHeight(fit * o.lineHeightMm);
            cut.here.append(head);
            Object tail = o;
            tail.text = lines.mid(fit).join(QLatin1Char('\n'));
            // The tail starts at the top of the remainder and is just as high as its remaining
            // lines.
            tail.geometry = QRectF(o.geometry.left(), 0, o.geometry.width(), (lines.size() - fit) * o.lineHeightMm);
            cut.rest.append(tail);
        } else {
            Object moved = o;
            // With the cut at 21 mm, an object at 30 mm starts 9 mm into the remainder.
            moved.geometry.moveTop(o.geometry.top() - at);
            cut.rest.append(moved);
        }
    }
    return cut;
}

void place(Page &page, const QList<Object> &objects, double left, double top)
{
    // Taken by value: the shift applies to the page's copy, not to the caller's object.
    for (Object o : objects) {
        o.geometry.translate(left, top);
        page.objects.append(o);
    }
}

}

Template::Template(const QString &name, const QString &title) : m_name(name), m_title(title) {}

QSizeF Template::pageSize() const
{
    return m_orientation == QPageLayout::Landscape ? m_paper.transposed() : m_paper;
}

// The reference is good only until the list changes: a further add or a remove may move the
// elements. The same holds for addBand and for what find returns.
Object &Template::add(const Object &object)
{
    m_objects.append(object);
    return m_objects.last();
}

Band &Template::addBand(const Band &band)
{
    m_bands.append(band);
    return m_bands.last();
}

// The sheet's own objects come first, then those of the bands in order; with duplicate names the
// first match wins.
Object *Template::find(const QString &name)
{
    for (Object &o : m_objects)
        if (o.name == name)
            return &o;
    for (Band &b : m_bands)
        for (Object &o : b.objects)
            if (o.name == name)
                return &o;
    return nullptr;
}

Object &Template::object(const QString &name)
{
    if (Object *o = find(name))
        return *o;
    throw VelmoraError(QStringLiteral("Oggetto \"%1\" non trovato nel modello di stampa \"%2\".").arg(name, m_name));
}

const Object &Template::object(const QString &name) const
{
    // Shares the lookup of the other overload; the caller still gets only a const reference.
    return const_cast<Template *>(this)->object(name);
}

Band &Template::band(const QString &name)
{
    for (Band &b : m_bands)
        if (b.name == name)
            return b;
    throw VelmoraError(QStringLiteral("Banda \"%1\" non trovata nel modello di stampa \"%2\".").arg(name, m_name));
}

bool Template::contains(const QString &name) const
{
    return const_cast<Template *>(this)->find(name) != nullptr;
}

// Takes out the first match only, in the same order as find; a namesake further on stays.
bool Template::remove(const QString &name)
{
    for (int i = 0; i < m_objects.size(); ++i)
        if (m_objects[i].name == name) {
            m_objects.removeAt(i);
            return true;
        }
    for (Band &b : m_bands)
        for (int i = 0; i < b.objects.size(); ++i)
            if (b.objects[i].name == name) {
                b.objects.removeAt(i);
                return true;
            }
    return false;
}

void Template::setText(const QString &name, const QString &text) { object(name).text = text; }

void Template::setLines(const QString &name, const QStringList &lines)
{
    // The newline is what memoLines and the renderer split at, so an entry that contains one
    // counts as two lines. An empty list and a list of one empty string both end up as no lines.
    object(name).text = lines.join(QLatin1Char('\n'));
}

void Template::setPicture(const QString &name, const QImage &picture) { object(name).picture = picture; }

// A band takes precedence over an object of the same name; if neither exists, object() throws.
// Changing a band's height leaves its objects where they are.
void Template::setHeightMm(const QString &name, double heightMm)
{
    for (Band &b : m_bands)
        if (b.name == name) {
            b.heightMm = heightMm;
            return;
        }
    object(name).geometry.setHeight(heightMm);
}

Object rectangle(const QString &name, const QRectF &mm, const QColor &fill, const QColor &outline)
{
    Object o = placed(name, Kind::Rectangle, mm);
    o.fill = fill;
    o.outline = outline;
    return o;
}

FontSpec font(const QString &family, double points, bool bold)
{
    FontSpec f;
    f.family = family;
    f.pointSize = points;
    f.bold = bold;
    return f;
}

Object textBox(const QString &name, const QRectF &mm, const FontSpec &font, const QColor &colour,
               HAlign h, VAlign v, const QString &text)
{
    Object o = placed(name, Kind::Text, mm);
    o.font = font;
    o.textColour = colour;
    o.hAlign = h;
    o.vAlign = v;
    o.text = text;
    return o;
}

Object pictureBox(const QString &name, const QRectF &mm)
{
    return placed(name, Kind::Picture, mm);
}

Prepared prepare(const Template &report)
{
    Prepared out;
    out.title = report.title();
    out.paper = report.paper();
    out.pageSize = report.pageSize();
    out.orientation = report.orientation();

    const double margin = report.marginMm();
    const double top = margin;
    const double bottom = out.pageSize.height() - margin;

    out.pages.append(Page{});
    // Fixed objects are measured from the sheet's corner, not from the margin, and go on the first
    // sheet only.
    place(out.pages.last(), report.objects(), 0, 0);

    double y = top;
    auto newPage = [&]() {
        out.pages.append(Page{});
        y = top;
    };

    // On a 297 x 210 mm sheet with 10 mm margins, bands run from 10 to 200 mm. After a band of 120
    // mm, one of 100 mm finds 70 mm left and, if it cannot be split, starts on the next sheet.
    for (const Band &original : report.bands()) {
        Band band = original;
        while (true) {
            const double room = bottom - y;
            if (band.heightMm <= room + kEpsilon) {
                place(out.pages.last(), band.objects, margin, y);
                y += band.heightMm;
                break;
            }
            // At the top of a sheet, moving on would gain no room; this is what stops the loop
            // from adding sheets forever.
            const bool atTop = y <= top + kEpsilon;
            const Cut cut = band.canSplit ? cutBand(band, room, atTop) : Cut();
            if (cut.at <= kEpsilon) {
                if (!atTop) {
                    newPage();
                    continue;
                }
                // Taller than a whole sheet and not to be cut, or nothing
                // can be cut off: print what fits, lose the rest, rather
                // than loop.
                place(out.pages.last(), band.objects, margin, y);
                // Marks the sheet as full, so a following band with any real height begins on a
                // new one.
                y = bottom;
                break;
            }
            place(out.pages.last(), cut.here, margin, y);
            band.objects = cut.rest;
            // Each cut takes more than kEpsilon off the height, so the loop ends. A divisible band
            // of 400 mm cut at 190 mm twice leaves 20 mm for the third sheet.
            band.heightMm = std::max(0.0, band.heightMm - cut.at);
            newPage();
        }
    }
    return out;
}

}
