#include "platform_ui/ReportPrinting.h"

#include "platform/Errors.h"
#include "platform/DocumentoControllato.h"
#include "platform/PrintQueue.h"
#include "report/ReportRenderer.h"
#include "platform_ui/Ui.h"

#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSet>
#include <QTemporaryDir>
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

// The choices the print dialog made for the queue (pages, sheets per side,
// the printer's own settings) as name/value pairs. Qt keeps them under a
// property of its print engine that has no public name.
const auto kQueueOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

PrintQueue::Options jobOptions(QPrinter &printer, const Prepared &report)
{
    PrintQueue::Options options;
    const auto add = [&options](const QByteArray &name, const QByteArray &value) {
        options.append(qMakePair(name, value));
    };
    // What the dialog chose for the queue, except what would change the sheet.
    static const QSet<QByteArray> sheet = {"media", "PageSize", "PageRegion", "orientation-requested", "landscape",
                                           "print-scaling", "fit-to-page", "scaling", "copies", "Collate", "sides"};
    const QStringList chosen = printer.printEngine()->property(kQueueOptions).toStringList();
    for (int i = 0; i + 1 < chosen.size(); i += 2)
        if (!sheet.contains(chosen.at(i).toUtf8()))
            add(chosen.at(i).toUtf8(), chosen.at(i + 1).toUtf8());
    // The PDF's pages already carry paper and orientation: A4, printed as
    // they are, whatever the queue's own defaults, and never shrunk to the
    // printable area, so that everything keeps its designed place.
    add("media", QPageSize(report.paper, QPageSize::Millimeter).key().toUtf8());
    add("orientation-requested", "3");
    add("print-scaling", "none");
    if (printer.copyCount() > 1) {
        add("copies", QByteArray::number(printer.copyCount()));
        if (printer.collateCopies())
            add("Collate", "True");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        add("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        add("sides", report.orientation == QPageLayout::Landscape ? "two-sided-short-edge" : "two-sided-long-edge");
        break;
    case QPrinter::DuplexLongSide:
        add("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        add("sides", "two-sided-short-edge");
        break;
    }
    return options;
}

// Prints on what the dialog chose. A file is written by the printing library
// itself; a queue gets the sheets as a PDF job of our own, so that a queue
// that is gone, stopped or refusing, and a job the service turns down or
// fails, all end in an error instead of silence.
// A queue's job written by writePdf into a temporary file, then followed
// until it is printed; false when writePdf was cancelled. A job still in the
// queue when the wait ends is said to be so.
bool submitToQueue(QWidget *parent, QPrinter &chosen, const Prepared &report,
                   const std::function<bool(const QString &)> &writePdf)
{
    const PrintQueue queue(chosen.printerName());
    queue.checkReady();
    QTemporaryDir folder;
    if (!folder.isValid())
        throw VelmoraError(QStringLiteral("Impossibile preparare la stampa: cartella temporanea non disponibile."));
    const QString file = folder.filePath(QStringLiteral("stampa.pdf"));
    if (!writePdf(file))
        return false;
    const int job = queue.submitPdf(file, report.title, jobOptions(chosen, report));
    const PrintQueue::JobEnd end = queue.follow(job);
    if (end.outcome == PrintQueue::Outcome::Failed)
        throw PrintJobFailed(QStringLiteral("La stampa su \"%1\" non è stata eseguita: %2").arg(queue.name(), end.reason));
    if (end.outcome == PrintQueue::Outcome::Queued)
        Ui::information(parent, QStringLiteral("La stampa su \"%1\" è ancora in coda: non risulta ancora stampata.")
                                    .arg(queue.name()));
    return true;
}

QColor inGrey(const QColor &colour)
{
    const int grey = qGray(colour.rgb());
    return QColor(grey, grey, grey, colour.alpha());
}

// The pages as the printer's PDF engine painted them when the dialog chose
// grey: every colour and every picture turned to its grey.
Prepared inGrey(Prepared report)
{
    for (Page &page : report.pages)
        for (Object &o : page.objects) {
            o.fill = inGrey(o.fill);
            o.outline = inGrey(o.outline);
            o.background = inGrey(o.background);
            o.textColour = inGrey(o.textColour);
            if (!o.picture.isNull()) {
                QImage picture = o.picture.convertToFormat(QImage::Format_ARGB32);
                for (int y = 0; y < picture.height(); ++y) {
                    auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
                    for (int x = 0; x < picture.width(); ++x)
                        line[x] = qRgba(qGray(line[x]), qGray(line[x]), qGray(line[x]), qAlpha(line[x]));
                }
                o.picture = picture;
            }
        }
    return report;
}

// The PDF file the dialog chose, written as every file of the program is: a
// new file beside it, renamed over it once complete, so that a failure
// leaves the file of before as it was. The pages are the ones the printer
// would have written, with its title, resolution, PDF version and colours.
void writePdfFile(const QPrinter &chosen, const Prepared &report)
{
    const QString path = chosen.outputFileName();
    QString error;
    const auto esito = DocumentoControllato::scrivi(
        path,
        [&](QIODevice &device) {
            QPdfWriter writer(&device);
            writer.setTitle(chosen.docName());
            writer.setCreator(chosen.creator());
            writer.setPdfVersion(chosen.pdfVersion());
            writer.setResolution(chosen.resolution());
            layOut(writer, report);
            if (!hasLayout(static_cast<const QPagedPaintDevice &>(writer), report))
                throw VelmoraError(QStringLiteral("La stampante non accetta il formato A4 del documento."));
            paintPages(writer, chosen.colorMode() == QPrinter::GrayScale ? inGrey(report) : report);
            return true;
        },
        &error);
    if (esito == DocumentoControllato::Esito::Fallito)
        throw IoError(QStringLiteral("Impossibile scrivere il file PDF %1: %2").arg(QDir::toNativeSeparators(path), error));
}

void output(QWidget *parent, QPrinter &chosen, const Prepared &report)
{
    if (chosen.outputFormat() == QPrinter::PdfFormat) {
        configurePrinter(chosen, report);
        writePdfFile(chosen, report);
        return;
    }
#ifdef Q_OS_WIN
    // The spooler takes the pages from Qt's print engine, which reports a
    // refused job through the printer's state (checked by paint).
    PrintQueue(chosen.printerName()).checkReady();
    paint(chosen, report);
    return;
#endif
    submitToQueue(parent, chosen, report, [&report](const QString &file) {
        QPrinter sheets(QPrinter::HighResolution);
        sheets.setOutputFormat(QPrinter::PdfFormat);
        sheets.setOutputFileName(file);
        paint(sheets, report);
        return true;
    });
}

// Before the print dialog: with no queue to print on, the user learns why
// and that a PDF file can still be written.
void tellWhenNoQueue(QWidget *parent)
{
    if (printerInstalled())
        return;
    const bool silent = !installedOverride() && !PrintQueue::serviceAnswers();
    Ui::information(parent, silent ? noServiceNotice() : noPrinterNotice());
}

}

void configurePrinter(QPrinter &printer, const Prepared &report)
{
    printer.setDocName(report.title);
    printer.setCopyCount(1);
    // Positions are measured from the paper's edge: the printer's own margins
    // only clip. Full-page mode first, so that the layout is not refused for
    // margins that lie inside the printer's unprintable border.
    printer.setFullPage(true);
    layOut(printer, report);
}

bool hasLayout(const QPrinter &printer, const Prepared &report)
{
    return hasLayout(static_cast<const QPagedPaintDevice &>(printer), report) && printer.fullPage();
}

void paint(QPrinter &printer, const Prepared &report)
{
    configurePrinter(printer, report);
    if (!hasLayout(printer, report))
        throw VelmoraError(QStringLiteral("La stampante non accetta il formato A4 del documento."));
    paintPages(printer, report);
    if (printer.printerState() == QPrinter::Error)
        throw VelmoraError(QStringLiteral("La stampante ha segnalato un errore durante la stampa."));
}

bool printerInstalled()
{
    if (installedOverride())
        return *installedOverride();
    return !QPrinterInfo::availablePrinters().isEmpty();
}

void setPrinterInstalledOverride(std::optional<bool> installed) { installedOverride() = installed; }

namespace {
// Windows' print dialog has no printing to a file: the file is named next.
QString pdfHint()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Per salvare il documento come file PDF scegliere il nome del file "
                          "nella finestra che segue.");
#else
    return QStringLiteral("Per salvare il documento come file PDF scegliere la stampa su file "
                          "nella finestra di stampa.");
#endif
}
}

QString noPrinterNotice() { return QStringLiteral("Nessuna stampante installata.\n") + pdfHint(); }

QString noServiceNotice() { return QStringLiteral("Il servizio di stampa non risponde.\n") + pdfHint(); }

bool printWithDialog(QWidget *parent, const Prepared &report)
{
    tellWhenNoQueue(parent);
    QPrinter printer(QPrinter::HighResolution);
    chooseDefaultPrinter(printer);
    configurePrinter(printer, report);
    if (!Ui::printDialog(parent, &printer))
        return false;
    output(parent, printer, report);
    return true;
}

bool printPdfWithDialog(QWidget *parent, const Prepared &layout,
                        const std::function<bool(const QString &pdf)> &writePdf)
{
    tellWhenNoQueue(parent);
    QPrinter printer(QPrinter::HighResolution);
    chooseDefaultPrinter(printer);
    configurePrinter(printer, layout);
    if (!Ui::printDialog(parent, &printer))
        return false;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return writePdf(printer.outputFileName());
    return submitToQueue(parent, printer, layout, writePdf);
}

void preview(QWidget *parent, const Prepared &report)
{
    QPrinter printer(QPrinter::HighResolution);
    chooseDefaultPrinter(printer);
    configurePrinter(printer, report);
    // The preview calls back from inside its own event handling: carry a
    // failure out and raise it once the preview is closed.
    std::exception_ptr failure;
    const auto keep = [&failure] {
        if (!failure)
            failure = std::current_exception();
    };
    Ui::printPreview(
        parent, &printer, report.title,
        [&report, &keep](QPrinter *target) {
            try {
                paint(*target, report);
            } catch (...) {
                keep();
            }
        },
        // Printing from the preview takes the same way as the print window.
        [parent, &report, &keep](QPrinter *target) {
            try {
                if (!Ui::printDialog(parent, target))
                    return false;
                output(parent, *target, report);
            } catch (...) {
                keep();
            }
            return true;
        });
    if (failure)
        std::rethrow_exception(failure);
}

}
