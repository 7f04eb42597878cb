/*
 * Sends a prepared report to the print dialog or to the on-screen preview. Both routes build a
 * high-resolution printer, point it at the system's default and configure it for the report before
 * any dialog sees it. Painting then happens once the print dialog is accepted, or whenever the
 * preview asks for it.
 */
#include "platform/ReportPrinting.h"

#include "platform/Errors.h"
#include "platform/ReportRenderer.h"
#include "platform/Ui.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <exception>

namespace Report {

namespace {

std::optional<bool> &installedOverride()
{
    static std::optional<bool> value;
    return value;
}

void chooseDefaultPrinter(QPrinter &printer)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull())
        printer.setPrinterName(info.printerName());
}

}

bool printerInstalled()
{
    // This tests whether an override is set, not its value: one holding false still answers for
    // the system.
    if (installedOverride())
        return *installedOverride();
    return !QPrinterInfo::availablePrinters().isEmpty();
}

void setPrinterInstalledOverride(std::optional<bool> installed) { installedOverride() = installed; }

QString noPrinterNotice()
{
    return QStringLiteral("Nessuna stampante installata.\n"
                          "Per salvare il documento come file PDF scegliere la stampa su file "
                          "nella finestra di stampa.");
}

bool printWithDialog(QWidget *parent, const Prepared &report)
{
    if (!printerInstalled())
        Ui::information(parent, noPrinterNotice());
    QPrinter printer(QPrinter::HighResolution);
    chooseDefaultPrinter(printer);
    configurePrinter(printer, report);
    if (!Ui::printDialog(parent, &printer))
        return false;
    paint(printer, report);
    return true;
}

void preview(QWidget *parent, const Prepared &report)
{
    QPrinter printer(QPrinter::HighResolution);
    chooseDefaultPrinter(printer);
    configurePrinter(printer, report);
    // The preview calls back from inside its own event handling: carry a
    // failure out and raise it once the preview is closed.
    std::exception_ptr failure;
    // The lambda refers to report and failure by reference, so it must not be called once this
    // function has returned.
    Ui::printPreview(parent, &printer, report.title, [&report, &failure](QPrinter *target) {
        try {
            paint(*target, report);
        } catch (...) {
            // The preview may ask for painting more than once; the first failure is the one kept.
            if (!failure)
                failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
}

}
