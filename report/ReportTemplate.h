#pragma once
#include <QColor>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// A printable page described as named objects with millimetre geometry.
// The program fills the objects by name; Report::prepare lays the template
// out on pages and ReportRenderer paints them on any device.
namespace Report {

// 1/96 inch, the unit in which the page designs were drawn.
constexpr double kUnitMm = 25.4 / 96.0;
inline double unitsToMm(double units) { return units * kUnitMm; }

enum class Kind {
    Rectangle, // fill, outline 1/96 inch inside the edges
    Text,      // one line, cut at the box edges
    Memo,      // several lines, each in its own slot of lineHeightMm
    Picture,   // scaled to fit, centred
};

enum class HAlign { Left, Centre };
enum class VAlign { Centre, Bottom };

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
};

struct Object {
    QString name;
    Kind kind = Kind::Rectangle;
    QRectF geometry; // mm, from the top-left corner of the page or band
    QColor fill = Qt::white;
    QColor outline = Qt::black;
    QColor background = Qt::transparent; // text and memo boxes
    QColor textColour = Qt::black;
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Centre;
    QString text;          // text box: the line; memo: lines joined by '\n'
    double lineHeightMm = 0; // memo only
    QImage picture;
};

struct Band {
    QString name;
    double heightMm = 0;
    bool canSplit = false; // a data band taller than the room left continues on the next page
    QList<Object> objects;
};

class Template
{
public:
    Template() = default;
    Template(const QString &name, const QString &title);

    QString name() const { return m_name; }
    // Shown as the preview's caption and given to the print job.
    QString title() const { return m_title; }

    // Paper size in portrait (width < height) and the orientation it is used in.
    void setPaper(const QSizeF &portraitMm) { m_paper = portraitMm; }
    QSizeF paper() const { return m_paper; }
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    // The page as laid out: paper turned by the orientation.
    QSizeF pageSize() const;
    void setMarginMm(double margin) { m_margin = margin; }
    double marginMm() const { return m_margin; }

    // Objects drawn straight on the page, in drawing order.
    Object &add(const Object &object);
    Band &addBand(const Band &band);

    QList<Object> &objects() { return m_objects; }
    const QList<Object> &objects() const { return m_objects; }
    QList<Band> &bands() { return m_bands; }
    const QList<Band> &bands() const { return m_bands; }

    // Find by name on the page or in a band; a missing name throws VelmoraError.
    Object &object(const QString &name);
    const Object &object(const QString &name) const;
    Band &band(const QString &name);
    bool contains(const QString &name) const;
    bool remove(const QString &name);

    void setText(const QString &name, const QString &text);
    void setLines(const QString &name, const QStringList &lines);
    void setPicture(const QString &name, const QImage &picture);
    void setHeightMm(const QString &name, double heightMm);

private:
    Object *find(const QString &name);
    QString m_name;
    QString m_title;
    QSizeF m_paper = QSizeF(210, 297);
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    double m_margin = 0;
    QList<Object> m_objects;
    QList<Band> m_bands;
};

// Shorthands for building templates.
Object rectangle(const QString &name, const QRectF &mm, const QColor &fill, const QColor &outline);
FontSpec font(const QString &family, double points, bool bold);
Object textBox(const QString &name, const QRectF &mm, const FontSpec &font, const QColor &colour,
               HAlign h, VAlign v, const QString &text);
Object pictureBox(const QString &name, const QRectF &mm);

// A template laid out: every object at its place on its sheet, in mm from
// the sheet's top-left corner.
struct Page {
    QList<Object> objects;
};

struct Prepared {
    QString title;
    QSizeF paper;    // mm, portrait
    QSizeF pageSize; // mm, as oriented
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<Page> pages;
};

// Lays the template out: page objects on the first sheet, then the bands one
// under the other inside the margins; a band that does not fit goes to a new
// sheet, or, when it may split, continues there line by line.
Prepared prepare(const Template &report);

}
