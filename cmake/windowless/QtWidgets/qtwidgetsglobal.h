// Found before Qt's own header by the platform and core libraries only
// (cmake/Libraries.cmake): every Qt Widgets header includes it first.
#error "Core and platform code uses no widgets: move this code to a window, or what it needs out of one."
