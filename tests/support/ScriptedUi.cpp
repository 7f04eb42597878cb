/*
 * Takes the place of the Ui handler and answers its requests at once from what the test prepared.
 * Box answers and dialog scripts are queues used up one per request, while the file, folder and
 * print answers are plain fields that stay in force until changed. Requests are recorded in public
 * members for the test to inspect afterwards.
 */
#include "support/ScriptedUi.h"

#include <QApplication>
#include <QDir>
#include <QDialog>
#include <QPainter>
#include <QPrinter>
#include <QTest>

ScriptedUi::ScriptedUi() { Ui::setHandler(this); }

// Clears the handler instead of restoring an earlier one, so the lifetimes of two such objects
// must not overlap.
ScriptedUi::~ScriptedUi() { Ui::setHandler(nullptr); }

Ui::Answer ScriptedUi::messageBox(QWidget *, Ui::BoxKind kind, const QString &text, Ui::Answer preset)
{
    boxes.append({kind, text, preset});
    // The hook runs after the box is recorded but before an answer is taken, so it can still queue
    // the answer for this very box.
    if (boxHook)
        boxHook(boxes.last());
    if (!answers.isEmpty())
        return answers.dequeue();
    return kind == Ui::BoxKind::Confirmation ? Ui::Answer::Yes : Ui::Answer::Ok;
}

int ScriptedUi::execDialog(QDialog *dialog)
{
    dialogTitles.append(dialog->windowTitle());
    // Rejected is the starting result, so a script that never accepts the dialog leaves it
    // rejected.
    dialog->setResult(QDialog::Rejected);
    dialog->show();
    QApplication::processEvents();
    if (!dialogScripts.isEmpty()) {
        // Taken off the queue before it runs, so a dialog opened from within the script gets the
        // next one.
        auto script = dialogScripts.dequeue();
        script(dialog);
    }
    // Lets events the script posted take effect before the result is read.
    QApplication::processEvents();
    const int result = dialog->result();
    // A dialog the script accepted or rejected is already hidden; one still open is closed here
    // with the result it has.
    if (dialog->isVisible())
        dialog->done(result);
    return result;
}

QString ScriptedUi::openFileName(QWidget *, const QString &title, const QString &filter)
{
    fileTitle = title;
    fileFilter = filter;
    return fileAnswer;
}

bool ScriptedUi::printDialog(QWidget *, QPrinter *printer)
{
    // Cancelled dialogs count too.
    ++printDialogs;
    if (!printAnswer)
        return false;
    // The PDF path takes precedence over a printer name; with neither set, the printer stays as
    // the caller prepared it.
    if (!printPdfPath.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printPdfPath);
    } else if (!printPrinterName.isEmpty()) {
        printer->setOutputFormat(QPrinter::NativeFormat);
        printer->setPrinterName(printPrinterName);
    }
    if (afterPrintDialog)
        afterPrintDialog(printer);
    return true;
}

void ScriptedUi::printPreview(QWidget *, QPrinter *printer, const QString &title,
                              const Ui::PagePainter &paint, const Ui::PagePrinter &print)
{
    ++previews;
    previewTitle = title;
    previewLayout = printer->pageLayout();
    previewFullPage = printer->fullPage();
    // The pages the preview would show go to a file; printing from the
    // preview then starts from the preview's own printer, as on the desktop.
    QPrinter shown(QPrinter::HighResolution);
    shown.setOutputFormat(QPrinter::PdfFormat);
    shown.setOutputFileName(previewPdfPath.isEmpty()
                                ? QDir::tempPath() + QStringLiteral("/velmora-preview-test.pdf")
                                : previewPdfPath);
    paint(&shown);
    if (printFromPreview)
        print(printer);
}

void ScriptedUi::openUrl(const QUrl &url) { openedUrls.append(url); }

QString ScriptedUi::existingFolder(QWidget *, const QString &title)
{
    folderTitle = title;
    return folderAnswer;
}
