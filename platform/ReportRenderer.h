#pragma once
#include "platform/ReportTemplate.h"

#include <QImage>

class QPainter;
class QPaintDevice;
class QPrinter;

// The one way laid-out pages reach a device: printer, PDF file, preview or
// image all go through paintPage, so what the preview shows is what the
// printer gets. Positions are converted from millimetres with the device's
// own resolution and fonts are resolved against it, so a point is a point on
// paper and in images alike.
namespace Report {

// Paints one sheet; the painter's origin is the sheet's top-left corner.
void paintPage(QPainter &painter, const Page &page);

// The sheet as an image at the given resolution, on white.
QImage renderPage(const Prepared &report, int pageIndex, double dpi);

// Paper, orientation, full page (positions from the paper's edge), the
// job's title; the printer's own margins only clip.
void configurePrinter(QPrinter &printer, const Prepared &report);
// Whether the printer is set up for the report's paper and orientation.
bool hasLayout(const QPrinter &printer, const Prepared &report);

// Sets the printer up for the report and paints every sheet; a printer that
// cannot take the report's paper, or refuses, throws VelmoraError.
void paint(QPrinter &printer, const Prepared &report);

}
