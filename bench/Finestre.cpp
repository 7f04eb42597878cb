/*
 * Times three commands of the workstation window, each of which opens a dialog. A measurement
 * first registers a handler through onDialog, then calls the window's click method; the handler
 * works while the dialog is open and leaves its time in a local variable of the measurement. For
 * the two lists, an application-wide event filter reports the first paint. The windows, the script
 * and the filter live in g_ambiente, so prepara has to run first.
 */
#include "bench/Finestre.h"

#include "app/PictureButton.h"
#include "archive/ArchivioFile.h"
#include "export_ui/ExpBiglietti.h"
#include "export/RecordsModel.h"
#include "export/SpreadsheetWriter.h"
#include "search_ui/ListaSchede.h"
#include "search_ui/TrovaBiglietti.h"
#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "workstation/Biglietti.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <stdexcept>

namespace Finestre {

namespace {

// Notes the first paint of a list window's list once it has lines.
class PrimaPittura : public QObject
{
public:
    bool vista = false;
    int righe = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Paint events go to the viewport, not to the list, hence the step to the parent;
        // comparing with viewport() rules out the list's other children. An empty list never
        // counts as painted, so a search without results waits until the time limit.
        if (!vista && event->type() == QEvent::Paint) {
            auto *lista = qobject_cast<ListaSchede *>(watched->parent());
            if (lista && lista->viewport() == watched && lista->model() && lista->model()->rowCount() > 0) {
                vista = true;
                righe = lista->model()->rowCount();
            }
        }
        // The filter sees the event ahead of the widget, which must still receive it to paint.
        return false;
    }
};

struct Ambiente
{
    PageWindowsFixture finestre;
    ScriptedUi ui;
    PrimaPittura pittura;
};

std::unique_ptr<Ambiente> g_ambiente;

TfrmBiglietti *postazione()
{
    if (!g_ambiente)
        throw std::runtime_error("windows not prepared");
    return g_ambiente->finestre.windows().frmBiglietti;
}

// Runs events until the list is painted (the paint itself included).
void finoAllaPittura()
{
    const QDeadlineTimer limite(120000);
    while (!g_ambiente->pittura.vista) {
        if (limite.hasExpired())
            throw std::runtime_error("the list was never painted");
        // The flag is set just before the widget paints, but the loop looks at it only after this
        // call returns, with the painting done.
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

}

void prepara(const Contesto &c)
{
    g_ambiente = std::make_unique<Ambiente>();
    qApp->installEventFilter(&g_ambiente->pittura);
    postazione()->affidaArchivio(std::make_unique<ArchivioFile>(c.archivio, c.nome));
}

Risultato riepilogo(const Contesto &)
{
    TfrmBiglietti *w = postazione();
    g_ambiente->pittura.vista = false;
    // Stays -1 if the handler never runs.
    double ms = -1;
    QElapsedTimer timer;
    g_ambiente->ui.onDialog([&](QDialog *) {
        finoAllaPittura();
        ms = timer.nsecsElapsed() / 1e6;
    });
    // Started before the click, so all the work of opening the dialog counts.
    timer.start();
    w->cmdNonPagatiClick();
    Risultato r;
    r.righe = g_ambiente->pittura.righe;
    r.ms = ms;
    return r;
}

Risultato tutte(const Contesto &)
{
    TfrmBiglietti *w = postazione();
    g_ambiente->pittura.vista = false;
    double ms = -1;
    g_ambiente->ui.onDialog([&](QDialog *d) {
        auto *search = static_cast<TfrmTrovaBiglietti *>(d);
        // Started only here: opening the search window is left out of the time.
        QElapsedTimer timer;
        timer.start();
        search->btnCerca->click();
        finoAllaPittura();
        ms = timer.nsecsElapsed() / 1e6;
    });
    w->cmdTrovaClick();
    Risultato r;
    r.righe = g_ambiente->pittura.righe;
    r.ms = ms;
    return r;
}

Risultato esporta(const Contesto &c)
{
    TfrmBiglietti *w = postazione();
    const QString file = c.cartella + SpreadsheetWriter::fileName();
    // With the previous pass's file gone, the check after the click shows that this pass wrote
    // one.
    QFile::remove(file);
    double ms = -1;
    int righe = 0;
    g_ambiente->ui.onDialog([&](QDialog *d) {
        auto *dialog = static_cast<TfrmExpBiglietti *>(d);
        righe = dialog->records->rowCount();
        // Yes to the export, no to opening the file afterwards.
        g_ambiente->ui.answer(Ui::Answer::Yes);
        // Both answers are given before the click, because click() returns only after its handler
        // has run.
        g_ambiente->ui.answer(Ui::Answer::No);
        QElapsedTimer timer;
        timer.start();
        dialog->cmdEsporta->click();
        ms = timer.nsecsElapsed() / 1e6;
    });
    w->cmdExcelClick();
    if (!QFileInfo::exists(file))
        throw std::runtime_error("the export wrote no file");
    Risultato r;
    r.righe = righe;
    r.ms = ms;
    return r;
}

}
