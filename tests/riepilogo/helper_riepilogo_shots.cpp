// Shows the summary of values, its expiring list, the unpaid summary with
// lines selected and the workstation's status line on screen, and saves the
// screen after each; then the two summaries of an archive that cannot be
// read, with their printed pages: helper_riepilogo_shots <output folder>
// Run under a real display (Xvfb) to look at sizes and scale.
#include "app/PageWindows.h"
#include "archive/Archivio.h"
#include "platform/FaultInjection.h"
#include "text/LocaleSettings.h"
#include "platform/ProgramFolder.h"
#include "platform_ui/ReportPrinting.h"
#include "riepilogo_ui/FinestraRiepilogoValori.h"
#include "search_ui/ListaSchede.h"
#include "search_ui/RiepDaPagare.h"
#include "support/ScriptedUi.h"
#include "workstation/Biglietti.h"
#include "support/SchedeProva.h"
#include "support/TempProgramFolder.h"
#include "archive/ArchivioFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <memory>

namespace {

// The wait runs the event loop, so a window just shown or changed gets painted before the picture
// is taken. Window id 0 means the whole primary screen, so other open windows show in it too.
void scatta(const QString &path)
{
    QTest::qWait(400);
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
}

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    TempProgramFolder folder;
    LocaleSettings::apply();

    const char *luoghi[] = {"Mensa aziendale", "Bar e ristoranti convenzionati", "Esercizi convenzionati della zona",
                            "Trattoria Da Gino"};
    const char *valori[] = {"7,50", "5,29", "8,00", "10,00", "6,50"};
    const QDate oggi = QDate::currentDate();
    QList<TScheda> schede;
    for (int i = 0; i < 240; ++i) {
        // Start dates spread over a year back from today, and each voucher lasts 60 to 149 days,
        // so expired and running ones are mixed. For i = 25 the start is one month and five days
        // ago and the end 85 days later, with value 7,50, the fourth place and "No"; every third
        // voucher is cashed.
        const QDate dal = oggi.addMonths(-(i % 12)).addDays(-(i % 20));
        const QString dipendente = QStringLiteral("Dipendente %1").arg(i % 37, 2, 10, QLatin1Char('0'));
        schede.append(SchedeProva::scheda(
            {{TScheda::Dipendente, dipendente},
             {TScheda::Numero, QString::number(i + 1)},
             {TScheda::InizioValidita, dal.toString(QStringLiteral("dd/MM/yyyy"))},
             {TScheda::FineValidita, dal.addDays(60 + i % 90).toString(QStringLiteral("dd/MM/yyyy"))},
             {TScheda::Beneficiario, dipendente},
             {TScheda::Valore, QString::fromUtf8(valori[i % 5])},
             {TScheda::Luogo, QString::fromUtf8(luoghi[(i * 7) % 4])},
             {TScheda::Incassato, i % 3 ? QStringLiteral("No") : QString::fromUtf8("S\u00EC")}}));
    }
    SchedeProva::accoda(TArchivio::pathFor(QStringLiteral("Mensa")), schede);

    PageWindows::instance().createAll();
    TfrmBiglietti *w = PageWindows::instance().frmBiglietti;
    // The workstation takes over the archive object through the unique_ptr; the window itself
    // still belongs to PageWindows.
    w->affidaArchivio(std::make_unique<ArchivioFile>(TArchivio::pathFor(QStringLiteral("Mensa")), QStringLiteral("Mensa")));
    w->showPage();
    scatta(out + QStringLiteral("/postazione.png"));

    {
        // The dialog has w as parent but lives on the stack, so its block must end before w is
        // destroyed, or Qt would delete it a second time.
        TfrmRiepilogoValori dlg(w, *w);
        dlg.show();
        scatta(out + QStringLiteral("/riepilogo.png"));
        {
            // The printed page, as a PDF beside the pictures.
            ScriptedUi ui;
            // Path and printer override are set before the click, which prints at once.
            ui.printPdfPath = out + QStringLiteral("/riepilogo.pdf");
            Report::setPrinterInstalledOverride(true);
            dlg.btnStampaClick();
        }
        // Ticked after printing, so the PDF above holds the summary and not the expiring list.
        dlg.chkScadenze->setChecked(true);
        scatta(out + QStringLiteral("/scadenze.png"));
        dlg.close();
    }
    {
        TfrmRiepDaPagare dlg(w, *w);
        dlg.show();
        QItemSelectionModel *sel = dlg.lstRecords->selectionModel();
        // Select adds to the rows already chosen, which leaves a run of three and a separate
        // fourth line.
        for (int row : {0, 1, 2, 5})
            sel->select(dlg.lstRecords->model()->index(row, 0), QItemSelectionModel::Select);
        scatta(out + QStringLiteral("/nonincassati.png"));
        dlg.close();
    }
    {
        // Every read of the archive fails from here on.
        ScriptedUi ui;
        Report::setPrinterInstalledOverride(true);
        // Armed before either window is built, so whatever they read while being constructed or
        // shown already fails.
        FaultInjection::arm(QString::fromLatin1(FaultInjection::ArchiveRead));
        TfrmRiepDaPagare dlg(w, *w);
        dlg.show();
        scatta(out + QStringLiteral("/nonincassati_illeggibile.png"));
        ui.printPdfPath = out + QStringLiteral("/nonincassati_illeggibile.pdf");
        dlg.btnStampaClick();
        dlg.close();
        TfrmRiepilogoValori riepilogo(w, *w);
        riepilogo.show();
        scatta(out + QStringLiteral("/riepilogo_illeggibile.png"));
        // The same ScriptedUi serves both windows; without a new path the second page would go to
        // the first one's file.
        ui.printPdfPath = out + QStringLiteral("/riepilogo_illeggibile.pdf");
        riepilogo.btnStampaClick();
        riepilogo.chkScadenze->setChecked(true);
        scatta(out + QStringLiteral("/scadenze_illeggibile.png"));
        riepilogo.close();
        FaultInjection::disarm();
    }
    // The windows must go while the QApplication still exists.
    PageWindows::instance().destroyAll();
    return 0;
}
