/*
 * Helpers for looking at printed output from the tests. PageProbe renders one page of a report to
 * an image and answers questions about colours and ink in millimetres, converting with one factor
 * taken from the resolution. The free functions run the Poppler command-line tools on a PDF file
 * and return their text or the page count.
 */
#pragma once
#include "report/ReportRenderer.h"

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QStandardPaths>
#include <QString>
#include <cmath>
#include <cstdlib>

// Reads a rendered sheet back in millimetres.
struct PageProbe {
    QImage image;
    // Pixels per millimetre: at 254 dpi, 254 / 25.4 gives 10.
    double perMm = 1;

    PageProbe(const Report::Prepared &report, int page, double dpi)
        : image(Report::renderPage(report, page, dpi)), perMm(dpi / 25.4) {}

    // The pixel that holds the point: at 10 pixels per mm, 12.34 mm is pixel 123. The point has to
    // lie on the sheet.
    QColor at(double xMm, double yMm) const
    {
        return image.pixelColor(int(std::floor(xMm * perMm)), int(std::floor(yMm * perMm)));
    }

    static bool close(const QColor &a, const QColor &b, int tolerance = 12)
    {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
            && std::abs(a.blue() - b.blue()) <= tolerance;
    }
    // A channel may be up to 40 below white, so a grey of 215 is still paper and 214 is ink. Faint
    // edges of smoothed text are thus left out.
    static bool isInk(const QColor &c) { return !close(c, Qt::white, 40); }

    // Ink inside an area given in mm.
    bool hasInk(const QRectF &mm) const { return inkBounds(mm).isValid(); }

    // The smallest area, in mm, that holds all ink within mm.
    QRectF inkBounds(const QRectF &mm) const
    {
        // The bounds start inside out; right stays -1 when no ink is found.
        int left = image.width(), top = image.height(), right = -1, bottom = -1;
        const int x0 = std::max(0, int(std::floor(mm.left() * perMm)));
        const int y0 = std::max(0, int(std::floor(mm.top() * perMm)));
        // Rounded outwards and cut to the image, so pixels that the area only touches are searched
        // too; x1 and y1 are exclusive.
        const int x1 = std::min(image.width(), int(std::ceil(mm.right() * perMm)));
        const int y1 = std::min(image.height(), int(std::ceil(mm.bottom() * perMm)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (isInk(image.pixelColor(x, y))) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right < 0)
            return QRectF();
        // The 1 adds the width of the last pixel, so a single inked pixel still gives a valid
        // area.
        return QRectF(left / perMm, top / perMm, (right + 1 - left) / perMm, (bottom + 1 - top) / perMm);
    }

    // Whether every pixel outside the area (in mm) is white.
    bool blankOutside(const QRectF &mm) const
    {
        // The extra pixel makes up for rounding position and width apart. At 10 pixels per mm,
        // left 1.29 and width 1.02 give 12 and 11, which ends at pixel 22, while the area reaches
        // into pixel 23.
        const QRect keep(int(std::floor(mm.left() * perMm)), int(std::floor(mm.top() * perMm)),
                         int(std::ceil(mm.width() * perMm)) + 1, int(std::ceil(mm.height() * perMm)) + 1);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!keep.contains(x, y) && image.pixel(x, y) != qRgb(255, 255, 255))
                    return false;
        return true;
    }
};

// Runs one of the PDF tools; empty when the tool is missing.
inline QString runPdfTool(const QString &tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return QString();
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Returns -1 when no "Pages:" line is found, which includes a missing tool.
inline int pdfPageCount(const QString &path)
{
    const QString info = runPdfTool(QStringLiteral("pdfinfo"), {path});
    for (const QString &line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

inline QString pdfText(const QString &path)
{
    // The final "-" sends the text to standard output, where runPdfTool() collects it.
    return runPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

// Lets a caller tell a missing tool from a document without text, as runPdfTool() returns an empty
// string for both.
inline bool pdfToolsPresent()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}
