/*
 * Routes message boxes, modal dialogs, file dialogs, printing and links through one current
 * handler, looked up again at each call. A handler set by setHandler takes the calls; with none
 * set they go to a desktop one built on Qt's own dialogs. Two helpers do their work without the
 * handler: one trims the print preview's tool bar and zoom, the other evens out line breaks, and
 * the desktop handler uses both. The handler pointer is shared by the whole program and is not
 * owned here.
 */
#include "platform_ui/Ui.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QPrintPreviewWidget>
#include <QSet>
#include <QToolBar>
#include <QWidgetAction>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#ifdef Q_OS_WIN
#include <QPrinterInfo>
#include <QStandardPaths>
#endif

namespace {

// The interactive handler. It keeps no state of its own, so one instance can serve every call.
class DesktopHandler : public Ui::Handler
{
public:
    // Each kind picks its icon, title and buttons. OK with Cancel is the starting set, which
    // Confirmation replaces with Yes and No and Plain with OK alone.
    Ui::Answer messageBox(QWidget *parent, Ui::BoxKind kind, const QString &text, Ui::Answer preset) override
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title = QStringLiteral("Velmora");
        QMessageBox::StandardButtons buttons = QMessageBox::Ok | QMessageBox::Cancel;
        switch (kind) {
        case Ui::BoxKind::Warning:
            icon = QMessageBox::Warning;
            title = QStringLiteral("Attenzione");
            break;
        case Ui::BoxKind::Information:
            icon = QMessageBox::Information;
            title = QStringLiteral("Informazione");
            break;
        case Ui::BoxKind::Error:
            icon = QMessageBox::Critical;
            title = QStringLiteral("Errore");
            break;
        case Ui::BoxKind::Confirmation:
            icon = QMessageBox::Question;
            title = QStringLiteral("Conferma");
            buttons = QMessageBox::Yes | QMessageBox::No;
            break;
        case Ui::BoxKind::Plain:
            buttons = QMessageBox::Ok;
            break;
        }
        QMessageBox box(icon, title, Ui::displayText(text), buttons, parent);
        // Plain text keeps Qt from reading markup into a message that happens to contain angle
        // brackets, such as a file name or an error text.
        box.setTextFormat(Qt::PlainText);
        // Only confirmations honour preset; for the other kinds it is ignored and Qt picks the
        // default button.
        if (kind == Ui::BoxKind::Confirmation)
            box.setDefaultButton(preset == Ui::Answer::No ? QMessageBox::No : QMessageBox::Yes);
        // OK falls to the default branch. A confirmation that ends with anything but Yes can never
        // come back as agreement: an unexpected code there counts as No.
        switch (box.exec()) {
        case QMessageBox::Yes: return Ui::Answer::Yes;
        case QMessageBox::No: return Ui::Answer::No;
        case QMessageBox::Cancel: return Ui::Answer::Cancel;
        default: return kind == Ui::BoxKind::Confirmation ? Ui::Answer::No : Ui::Answer::Ok;
        }
    }

    int execDialog(QDialog *dialog) override { return dialog->exec(); }

    QString openFileName(QWidget *parent, const QString &title, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, title, QString(), filter);
    }

    bool printDialog(QWidget *parent, QPrinter *printer) override
    {
#ifdef Q_OS_WIN
        // Windows' own print dialog lists printers only, and with none it
        // does not open: the PDF file is then named in a file dialog.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            // The proposed name comes from the job's title, so docName must be set before this
            // call: a title "Elenco" proposes Elenco.pdf in the documents folder.
            const QString proposed = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                + QLatin1Char('/') + printer->docName() + QStringLiteral(".pdf");
            const QString file = QFileDialog::getSaveFileName(parent, QStringLiteral("Salva come file PDF"), proposed,
                                                              QStringLiteral("Documento PDF (*.pdf)"));
            if (file.isEmpty())
                return false;
            // The format is set explicitly, so a name typed without .pdf still gives a PDF, and
            // callers that test outputFormat take their file branch.
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(file);
            return true;
        }
#endif
        // The dialog works on the caller's printer, which holds the user's choices once it is
        // accepted.
        QPrintDialog dialog(printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }

    // Runs the preview modally. The connections hold paint and print by reference, which is sound
    // because exec returns before the caller's arguments go away.
    void printPreview(QWidget *parent, QPrinter *printer, const QString &title,
                      const Ui::PagePainter &paint, const Ui::PagePrinter &print) override
    {
        QPrintPreviewDialog dialog(printer, parent);
        // The print command, the tool bar's last, takes the program's own way
        // to the printer.
        if (auto *toolBar = dialog.findChild<QToolBar *>(); toolBar && !toolBar->actions().isEmpty()) {
            // This must come before configurePreview, which appends its own commands: after it,
            // the last action would be the close button.
            QAction *command = toolBar->actions().last();
            // Drops the dialog's own print slot; otherwise one click would print twice, once by
            // each way.
            QObject::disconnect(command, &QAction::triggered, nullptr, nullptr);
            // A false from print, as when the user cancels, leaves the preview open; true closes
            // it.
            QObject::connect(command, &QAction::triggered, &dialog, [&dialog, &print, printer] {
                if (print(printer))
                    dialog.accept();
            });
        }
        Ui::configurePreview(&dialog);
        dialog.setWindowTitle(title);
        // Qt asks for the pages again whenever the preview is regenerated, so paint may run more
        // than once for one dialog.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&paint](QPrinter *p) { paint(p); });
        dialog.exec();
    }

    void openUrl(const QUrl &url) override { QDesktopServices::openUrl(url); }

    QString existingFolder(QWidget *parent, const QString &title) override
    {
        return QFileDialog::getExistingDirectory(parent, title);
    }
};

// Built at the first call that finds no handler installed, then kept until the program ends.
DesktopHandler &desktop()
{
    static DesktopHandler handler;
    return handler;
}

// Returns a reference to the pointer itself, so that setHandler can assign through it; null stands
// for the desktop handler.
Ui::Handler *&installed()
{
    static Ui::Handler *handler = nullptr;
    return handler;
}

}

namespace Ui {

// Only the pointer is stored: the caller keeps ownership and must set another handler, or nullptr,
// before destroying this one.
void setHandler(Handler *handler) { installed() = handler; }

Handler *handler() { return installed() ? installed() : &desktop(); }

Answer warning(QWidget *parent, const QString &text)
{
    return handler()->messageBox(parent, BoxKind::Warning, text, Answer::Ok);
}

Answer information(QWidget *parent, const QString &text)
{
    return handler()->messageBox(parent, BoxKind::Information, text, Answer::Ok);
}

Answer error(QWidget *parent, const QString &text)
{
    return handler()->messageBox(parent, BoxKind::Error, text, Answer::Ok);
}

Answer confirm(QWidget *parent, const QString &text)
{
    return handler()->messageBox(parent, BoxKind::Confirmation, text, Answer::Yes);
}

// Differs from confirm only in the preset answer, which moves the default button to No.
Answer confirmIrreversible(QWidget *parent, const QString &text)
{
    return handler()->messageBox(parent, BoxKind::Confirmation, text, Answer::No);
}

void plain(QWidget *parent, const QString &text) { handler()->messageBox(parent, BoxKind::Plain, text, Answer::Ok); }

int exec(QDialog *dialog) { return handler()->execDialog(dialog); }

QString openFileName(QWidget *parent, const QString &title, const QString &filter)
{
    return handler()->openFileName(parent, title, filter);
}

bool printDialog(QWidget *parent, QPrinter *printer) { return handler()->printDialog(parent, printer); }

void printPreview(QWidget *parent, QPrinter *printer, const QString &title, const PagePainter &paint,
                  const PagePrinter &print)
{
    handler()->printPreview(parent, printer, title, paint, print);
}

void openUrl(const QUrl &url) { handler()->openUrl(url); }

QString existingFolder(QWidget *parent, const QString &title) { return handler()->existingFolder(parent, title); }

// Must run once per dialog, since each run appends another separator and pair of commands. The
// tool bar and the page view are looked up separately, so a dialog lacking one still gets the
// other set up.
void configurePreview(QPrintPreviewDialog *dialog)
{
    auto *toolBar = dialog->findChild<QToolBar *>();
    if (toolBar) {
        // Print, zoom, full screen and close only: the page cannot be turned
        // or set up from here.
        QSet<QAction *> keep;
        // A copy taken before anything is added, so the hiding below touches only Qt's own
        // actions.
        const QList<QAction *> actions = toolBar->actions();
        for (QAction *action : actions) {
            const QString name = action->objectName();
            if (name == QLatin1String("fitWidthAction") || name == QLatin1String("fitPageAction"))
                keep.insert(action);
            // The zoom box has no name to go by: it is recognised as the widget action that
            // carries a combo box.
            if (auto *widgetAction = qobject_cast<QWidgetAction *>(action))
                if (qobject_cast<QComboBox *>(widgetAction->defaultWidget()))
                    keep.insert(action);
        }
        // Zoom out and in follow the zoom box; print is the last command.
        for (int i = 0; i + 2 < actions.size(); ++i) {
            // The fit actions are in keep too, but the cast passes only the zoom box. With the box
            // at index 3, actions 4 and 5 are kept; the loop bound keeps i + 2 inside the list.
            if (keep.contains(actions.at(i)) && qobject_cast<QWidgetAction *>(actions.at(i))) {
                keep.insert(actions.at(i + 1));
                keep.insert(actions.at(i + 2));
            }
        }
        if (!actions.isEmpty())
            keep.insert(actions.last());
        // Actions are hidden, not removed, because the dialog still owns them and may go on using
        // them.
        for (QAction *action : actions)
            action->setVisible(keep.contains(action));
        // Added after the hiding pass, so the new commands stay visible.
        toolBar->addSeparator();
        QAction *fullScreen = toolBar->addAction(QIcon::fromTheme(QStringLiteral("view-fullscreen")),
                                                 QStringLiteral("Schermo intero"));
        fullScreen->setObjectName(QStringLiteral("fullScreenAction"));
        fullScreen->setCheckable(true);
        QObject::connect(fullScreen, &QAction::toggled, dialog, [dialog](bool on) {
            // Only the full-screen bit changes, so a maximised window is still maximised when full
            // screen is switched off.
            dialog->setWindowState(on ? (dialog->windowState() | Qt::WindowFullScreen)
                                      : (dialog->windowState() & ~Qt::WindowFullScreen));
        });
        QAction *close = toolBar->addAction(QIcon::fromTheme(QStringLiteral("window-close")),
                                            QStringLiteral("Chiudi"));
        close->setObjectName(QStringLiteral("closeAction"));
        // Ends the dialog's exec, giving control back to printPreview.
        QObject::connect(close, &QAction::triggered, dialog, &QDialog::reject);
    }
    if (auto *view = dialog->findChild<QPrintPreviewWidget *>()) {
        // Custom mode stops the view from refitting the page on a resize, which would override the
        // factor of 1.0.
        view->setZoomMode(QPrintPreviewWidget::CustomZoom);
        view->setZoomFactor(1.0);
    }
    // The dialog opens fitting the page, with that button pressed; at a zoom
    // of its own no fit button is pressed, as when the user picks a zoom.
    if (toolBar) {
        for (QAction *action : toolBar->actions()) {
            const QString name = action->objectName();
            if (name != QLatin1String("fitWidthAction") && name != QLatin1String("fitPageAction"))
                continue;
            // An exclusive group is meant to keep one action checked, so exclusivity goes off
            // before both fit actions are unchecked.
            if (QActionGroup *group = action->actionGroup())
                group->setExclusive(false);
            // setChecked emits toggled but not triggered, so clearing the button does not count as
            // a click on it.
            action->setChecked(false);
        }
    }
}

// Works in one pass: "a\r\nb" becomes "a\nb", a lone CR becomes one LF, and other characters are
// copied unchanged.
QString displayText(const QString &text)
{
    QString out;
    // The result is never longer than the input, since each break character gives at most one LF.
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // A CR LF or LF CR pair is one line break.
            if (i + 1 < text.size()) {
                const QChar next = text.at(i + 1);
                // Only two different characters make a pair. "\n\n" stays two breaks, so blank
                // lines survive, and "\r\n\r\n" also gives two, the skip moving past each pair's
                // second half.
                if ((next == QLatin1Char('\r') || next == QLatin1Char('\n')) && next != c)
                    ++i;
            }
            out += QLatin1Char('\n');
        } else {
            out += c;
        }
    }
    return out;
}

}
