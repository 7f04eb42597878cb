// Renders the workstation and the date picker to PNG files for a visual check:
// helper_workstation_shots <output folder>
#include "app/PageWindows.h"
#include "archive/Archivio.h"
#include "text/LocaleSettings.h"
#include "platform/ProgramFolder.h"
#include "workstation/Biglietti.h"
#include "workstation/Calendario.h"
#include "support/SchedeProva.h"
#include "support/TempProgramFolder.h"
#include "archive/ArchivioFile.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <memory>

// Puts one voucher in the archive "Mensa", opens that archive in the workstation window and grabs
// first the window, then the date picker built on it. The record has to be stored before the
// window opens the archive, and the windows are destroyed last.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // With no argument the pictures go to the current directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    TempProgramFolder folder;
    LocaleSettings::apply();

    const TScheda s = SchedeProva::inOrdine({"Maria Rossi", "Via Garibaldi 12", "Bologna", "3331234567", "17",
                                             "01/09/2024", "31/12/2024", "Maria Rossi", "7,50", "Bar Centrale & Co",
                                             "Non cedibile, non convertibile in denaro, utilizzabile una sola volta.",
                                             "Consegnato a mano", incassatoSi()});
    SchedeProva::accoda(TArchivio::pathFor(QStringLiteral("Mensa")), {s});

    PageWindows::instance().createAll();
    TfrmBiglietti *w = PageWindows::instance().frmBiglietti;
    w->affidaArchivio(std::make_unique<ArchivioFile>(TArchivio::pathFor(QStringLiteral("Mensa")), QStringLiteral("Mensa")));
    w->showPage();
    // A maximized or full-screen window would not keep the size set next.
    w->setWindowState(Qt::WindowNoState);
    w->resize(1600, 1000);
    // Opening shows no record yet; the first step forward shows record 1.
    w->cmdAvantiClick();
    w->txtNum->setFocus();
    // No event loop runs here, so pending layout, focus and paint events are delivered by hand
    // before the grab.
    app.processEvents();
    w->grab().save(out + QStringLiteral("/workstation.png"));

    {
        // The block ends the dialog's life before destroyAll() runs.
        TfrmCalendario dlg(w);
        dlg.lblMemory->setText(QStringLiteral("prezzo"));
        // show() returns at once, where exec() would wait for a user.
        dlg.show();
        app.processEvents();
        dlg.grab().save(out + QStringLiteral("/calendario.png"));
        dlg.close();
    }
    PageWindows::instance().destroyAll();
    return 0;
}
