#pragma once
#include "platform_ui/Ui.h"

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QQueue>
#include <QString>
#include <QUrl>
#include <functional>

class QDialog;

// Stands in for the user in front of message boxes, dialogs, the print
// dialog and the desktop: answers from a script, records what was shown,
// never blocks. Installs itself on construction, removes itself on destruction.
class ScriptedUi : public Ui::Handler
{
public:
    struct Box {
        Ui::BoxKind kind;
        QString text;
        // The answer of the default button.
        Ui::Answer preset = Ui::Answer::Ok;
    };

    ScriptedUi();
    ~ScriptedUi() override;

    // Answers for the next boxes, in order; without one a box gets OK, and a
    // confirmation Yes.
    void answer(Ui::Answer a) { answers.enqueue(a); }
    // What the next modal dialog does: given the dialog shown non-modally,
    // drives it and returns. The dialog's result is returned to the caller.
    // Without a script the dialog is shown, events run and it is rejected.
    void onDialog(std::function<void(QDialog *)> script) { dialogScripts.enqueue(std::move(script)); }
    void onBox(std::function<void(const Box &)> hook) { boxHook = std::move(hook); }

    Ui::Answer messageBox(QWidget *parent, Ui::BoxKind kind, const QString &text, Ui::Answer preset) override;
    int execDialog(QDialog *dialog) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &filter) override;
    bool printDialog(QWidget *parent, QPrinter *printer) override;
    void printPreview(QWidget *parent, QPrinter *printer, const QString &title,
                      const Ui::PagePainter &paint, const Ui::PagePrinter &print) override;
    void openUrl(const QUrl &url) override;
    QString existingFolder(QWidget *parent, const QString &title) override;

    QString lastText() const { return boxes.isEmpty() ? QString() : boxes.last().text; }

    QList<Box> boxes;
    QQueue<Ui::Answer> answers;
    QQueue<std::function<void(QDialog *)>> dialogScripts;
    std::function<void(const Box &)> boxHook;
    QList<QString> dialogTitles;

    // File dialog: the answer (empty = cancelled) and what it was asked with.
    QString fileAnswer;
    QString fileTitle;
    QString fileFilter;

    // Print dialog: whether the user confirms; when a PDF path is set the
    // printer is pointed at it so that what would be printed can be read back;
    // otherwise, when a printer name is set, that queue is chosen.
    bool printAnswer = true;
    QString printPdfPath;
    QString printPrinterName;
    // Runs once the dialog has been confirmed, before anything is printed.
    std::function<void(QPrinter *)> afterPrintDialog;
    // Whether the user presses the preview's print command after looking.
    bool printFromPreview = false;
    int printDialogs = 0;
    // Preview: where its pages go (a temporary file when empty), and the
    // layout its printer had when it opened.
    QString previewPdfPath;
    int previews = 0;
    QString previewTitle;
    QPageLayout previewLayout;
    bool previewFullPage = false;
    // The page painted for the preview, rendered as an image.
    QImage previewImage;

    QList<QUrl> openedUrls;

    // Folder dialog: the answer (empty = cancelled) and its title.
    QString folderAnswer;
    QString folderTitle;
};
