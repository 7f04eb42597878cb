// Found before Qt's own header by the platform and core libraries only
// (cmake/Libraries.cmake): every Qt Print Support header includes it first.
#error "Core and platform code uses no printer: paint on a QPagedPaintDevice (report/ReportRenderer.h)."
