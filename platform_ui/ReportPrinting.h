#pragma once
#include "report/ReportTemplate.h"

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

// Printing and previewing laid-out pages through the print dialog and the
// preview of the Ui seam, on the system's default printer.
namespace Report {

// Paper, orientation, full page (positions from the paper's edge), the
// job's title; the printer's own margins only clip.
void configurePrinter(QPrinter &printer, const Prepared &report);
// Whether the printer is set up for the report's paper and orientation.
bool hasLayout(const QPrinter &printer, const Prepared &report);

// Sets the printer up for the report and paints every sheet; a printer that
// cannot take the report's paper, or refuses, throws VelmoraError.
void paint(QPrinter &printer, const Prepared &report);

// Whether the system has at least one printer.
bool printerInstalled();
// Tests decide whether a printer is installed; nullopt asks the system again.
void setPrinterInstalledOverride(std::optional<bool> installed);

// The notice given when the system has no printer; the dialog is still
// offered so the document can be printed to a PDF file.
QString noPrinterNotice();
// The notice given instead when the print service does not answer.
QString noServiceNotice();

// Shows the print dialog with the default printer chosen, then prints.
// Returns false when the user cancelled; a printer failure throws VelmoraError.
// A PDF file is replaced only once it is wholly written: one that cannot be
// written throws IoError and the file of before stays as it was.
bool printWithDialog(QWidget *parent, const Prepared &report);

// Shows the print dialog for sheets laid out as layout, then has writePdf
// write them as a PDF file: the file the dialog chose, or one handed to the
// chosen queue as a single job. Returns false when the dialog or writePdf
// was cancelled (no job is sent); a failure throws VelmoraError.
bool printPdfWithDialog(QWidget *parent, const Prepared &layout,
                        const std::function<bool(const QString &pdf)> &writePdf);

// Shows the pages in the preview, titled with the report's title, until the
// user closes it; printing from there goes through the same dialog.
void preview(QWidget *parent, const Prepared &report);

}
