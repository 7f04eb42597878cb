#pragma once
#include "report/ReportTemplate.h"

#include <QImage>

class QPainter;
class QPaintDevice;
class QPagedPaintDevice;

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

// Paper and orientation of the report, no margins (positions from the
// paper's edge) on any paged device: printer or PDF writer.
void layOut(QPagedPaintDevice &device, const Prepared &report);
// Whether the device is set up for the report's paper and orientation.
bool hasLayout(const QPagedPaintDevice &device, const Prepared &report);
// Paints every sheet on the device as it is laid out; a device that cannot
// start, take a new sheet or finish throws VelmoraError.
void paintPages(QPagedPaintDevice &device, const Prepared &report);

}
