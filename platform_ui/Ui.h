#pragma once
#include <QString>
#include <QUrl>
#include <functional>

class QDialog;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;

// The one seam through which the program shows message boxes, runs modal
// dialogs, file dialogs, the print dialog and the print preview, and asks the
// desktop to open a link or a file. Tests install a Handler that answers
// without blocking and records what was shown.
namespace Ui {

enum class BoxKind { Warning, Information, Error, Confirmation, Plain };
enum class Answer { Ok, Cancel, Yes, No };

using PagePainter = std::function<void(QPrinter *)>;
// Runs the print dialog on the printer and prints; false when cancelled.
using PagePrinter = std::function<bool(QPrinter *)>;

class Handler
{
public:
    virtual ~Handler() = default;
    // preset is the answer of the button that has the focus, the one Enter presses.
    virtual Answer messageBox(QWidget *parent, BoxKind kind, const QString &text, Answer preset) = 0;
    virtual int execDialog(QDialog *dialog) = 0;
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &filter) = 0;
    // Returns true when the user confirmed printing; printer is set up by the dialog.
    virtual bool printDialog(QWidget *parent, QPrinter *printer) = 0;
    // Shows pages painted by paint until closed; its print command calls
    // print, and the preview closes once something was printed.
    virtual void printPreview(QWidget *parent, QPrinter *printer, const QString &title,
                              const PagePainter &paint, const PagePrinter &print) = 0;
    virtual void openUrl(const QUrl &url) = 0;
    // A folder picked by the user; empty when cancelled. A handler that does
    // not know it answers as if cancelled.
    virtual QString existingFolder(QWidget *, const QString &) { return QString(); }
};

// nullptr restores the real, interactive behaviour.
void setHandler(Handler *handler);
Handler *handler();

// Warnings, information and error boxes show OK and Cancel; the answer is
// seldom used. Confirmations show Yes and No. Plain boxes show OK alone.
Answer warning(QWidget *parent, const QString &text);
Answer information(QWidget *parent, const QString &text);
Answer error(QWidget *parent, const QString &text);
Answer confirm(QWidget *parent, const QString &text);
// A confirmation of a step that cannot be undone: No is the default button,
// so that Enter pressed out of habit keeps things as they are.
Answer confirmIrreversible(QWidget *parent, const QString &text);
void plain(QWidget *parent, const QString &text);

int exec(QDialog *dialog);
QString openFileName(QWidget *parent, const QString &title, const QString &filter);
bool printDialog(QWidget *parent, QPrinter *printer);
void printPreview(QWidget *parent, QPrinter *printer, const QString &title, const PagePainter &paint,
                  const PagePrinter &print);
void openUrl(const QUrl &url);
QString existingFolder(QWidget *parent, const QString &title);

// Trims the desktop print preview to print, zoom, full screen and close,
// at 100 % zoom.
void configurePreview(QPrintPreviewDialog *dialog);

// The text as a message box shows it: any mix of CR and LF becomes line breaks.
QString displayText(const QString &text);
}
