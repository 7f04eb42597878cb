#pragma once
#include "platform/ReportTemplate.h"

#include <optional>

class QWidget;

// Printing and previewing laid-out pages through the print dialog and the
// preview of the Ui seam, on the system's default printer.
namespace Report {

// Whether the system has at least one printer.
bool printerInstalled();
// Tests decide whether a printer is installed; nullopt asks the system again.
void setPrinterInstalledOverride(std::optional<bool> installed);

// The notice given when the system has no printer; the dialog is still
// offered so the document can be printed to a PDF file.
QString noPrinterNotice();

// Shows the print dialog with the default printer chosen, then prints.
// Returns false when the user cancelled; a printer failure throws VelmoraError.
bool printWithDialog(QWidget *parent, const Prepared &report);

// Shows the pages in the preview, titled with the report's title, until the
// user closes it; printing from there goes through the same dialog.
void preview(QWidget *parent, const Prepared &report);

}
