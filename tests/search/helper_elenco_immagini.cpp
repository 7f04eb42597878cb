// Saves pictures of the search and summary windows, for looking at them:
// helper_elenco_immagini <folder>  (run with QT_QPA_PLATFORM=offscreen).
#include "archive/Archivio.h"
#include "text/LocaleSettings.h"
#include "platform/ProgramFolder.h"
#include "search_ui/ListaSchede.h"
#include "search_ui/RiepDaPagare.h"
#include "search_ui/TrovaBiglietti.h"
#include "support/FakePostazione.h"
#include "support/SchedeProva.h"
#include "support/TempProgramFolder.h"
#include "archive/DepositoArchiviFile.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

// Fills an archive with 18 vouchers, opens the two windows on it in turn and saves two pictures of
// each in the folder given, or in the current one. Pending events are processed before each grab,
// so that the changes just made are laid out. The folder must exist, since saving a picture does
// not create it.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    TempProgramFolder dir;
    LocaleSettings::apply();

    const char *names[] = {"Rossi Anna", "Bianchi Marco", "Verdi Luca", "Esposito Giuseppina Maria Teresa",
                           "Romano Chiara", "Colombo Davide", "Ricci Francesca", "Marino Alessandro",
                           "Greco Sofia", "Bruno Lorenzo", "Gallo Martina", "Conti Matteo", "De Luca Giulia",
                           "Mancini Andrea", "Costa Elena", "Giordano Simone", "Rizzo Sara", "Lombardi Paolo"};
    QList<TScheda> schede;
    for (const char *name : names) {
        // Taken before the append, so it runs from 0 and sets all the fields that vary: 13 gives
        // month 02, number 113, value 7,50 (13 % 3 is 1) and not cashed (13 % 4 is 1).
        const int i = int(schede.size());
        // The months start again after December; the end date's day 28 exists in each of them.
        const QString mese = QString::number(1 + i % 12).rightJustified(2, QLatin1Char('0'));
        schede.append(SchedeProva::scheda(
            {{TScheda::Dipendente, QString::fromUtf8(name)},
             {TScheda::Cellulare, QStringLiteral("33%1").arg(40012345 + i * 1111, 8, 10, QLatin1Char('0'))},
             {TScheda::Numero, QString::number(100 + i)},
             {TScheda::InizioValidita, QStringLiteral("01/%1/2024").arg(mese)},
             {TScheda::FineValidita, QStringLiteral("28/%1/2024").arg(mese)},
             {TScheda::Beneficiario, i % 2 ? QStringLiteral("Mensa aziendale") : QStringLiteral("Bar Sport")},
             {TScheda::Valore, i % 3 ? QStringLiteral("7,50") : QStringLiteral("10,00")},
             {TScheda::Incassato, i % 4 == 0 ? QStringLiteral("S\u00EC") : QStringLiteral("No")}}));
    }
    const QString path = TArchivio::pathFor(QStringLiteral("Mensa"));
    SchedeProva::scriviArchivio(path, schede);

    // Declared outside the two blocks so that it outlives the windows it is handed to.
    FakePostazione postazione;
    postazione.affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Mensa")));
    postazione.nome = QStringLiteral("Mensa");
    {
        TfrmTrovaBiglietti search(nullptr, postazione);
        search.show();
        // The focus given to a field below shows only in an active window.
        QApplication::setActiveWindow(&search);
        app.processEvents();
        search.txtAcquirente->setText(QStringLiteral("ross"));
        search.txtVia->setFocus();
        // Shown by hand for the picture, since no search is running, and hidden again before the
        // real one.
        search.lblAttendere->show();
        app.processEvents();
        search.grab().save(out + QStringLiteral("/trova_filtri.png"));
        search.lblAttendere->hide();
        // Emptied so that the name typed for the first picture does not narrow the search.
        search.txtAcquirente->clear();
        search.btnCercaClick();
        search.txtTrova->setText(QStringLiteral("mensa"));
        search.btnTrovaClick();
        // The text sought is in nine of the records, so the second press still has matches to go
        // on to.
        search.btnTrovaClick();
        app.processEvents();
        search.grab().save(out + QStringLiteral("/trova_risultati.png"));
    }
    {
        TfrmRiepDaPagare summary(nullptr, postazione);
        summary.show();
        app.processEvents();
        summary.grab().save(out + QStringLiteral("/riepilogo.png"));
        // The bar's range is known once the list is laid out, hence the events processed above.
        QScrollBar *bar = summary.lstRecords->horizontalScrollBar();
        bar->setValue(bar->maximum());
        app.processEvents();
        summary.grab().save(out + QStringLiteral("/riepilogo_destra.png"));
    }
    return 0;
}
