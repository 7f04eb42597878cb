// Renders the export, help, information and splash windows to PNG files in
// the folder given, for looking at them without a screen:
//   QT_QPA_PLATFORM=offscreen helper_screenshots <folder>
#include "app/Guida.h"
#include "app/Info.h"
#include "app/Splash.h"
#include "archive/Archivio.h"
#include "export_ui/ExpBiglietti.h"
#include "text/LocaleSettings.h"
#include "platform/ProgramFolder.h"
#include "support/FakePostazione.h"
#include "support/SchedeProva.h"
#include "archive/DepositoArchiviFile.h"

#include <QApplication>
#include <QDir>
#include <QLabel>

// The order of the steps matters: the program folder is redirected first, then the sample archive
// is written, then the fake workstation opens it for the export window. A wrong number of
// arguments returns 2 before any folder is made.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out + QStringLiteral("/programma"));
    ProgramFolder::setOverride(out + QStringLiteral("/programma"));
    LocaleSettings::apply();

    const QString archive = TArchivio::pathFor(QStringLiteral("Mensa"));
    // A second run into the same folder finds the archive of the last one. Removing it lets every
    // run start from the same three records.
    QFile::remove(archive);
    const char *rows[][13] = {
        {"Mario Rossi", "Via Roma 1", "Forlì", "3331234567", "0001", "01/03/2024", "31/03/2024", "Mario Rossi",
         "8,00", "Trattoria Da Gino", "No alcolici", "pane < 2 & vino > 1", "Sì"},
        {"Anna Bianchi", "Corso Italia 22", "Milano", "3479876543", "0002", "01/03/2024", "31/03/2024",
         "Luca Bianchi", "10,50", "Bar Centrale", "Solo pranzo", "", "No"},
        {"Piero Verdi", "Via Verdi 3", "Bologna", "3201112223", "0003", "01/04/2024", "30/04/2024", "Piero Verdi",
         "7,00", "Mensa aziendale", "Un pasto al giorno", "consegnato a mano", "No"},
    };
    QList<TScheda> records;
    for (const auto &row : rows)
        records.append(SchedeProva::inOrdine(QStringList(std::begin(row), std::end(row))));
    SchedeProva::accoda(archive, records);
    FakePostazione postazione;
    postazione.affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Mensa")));

    // Events are processed between show() and grab(), so the picture is taken after the window has
    // handled its show and layout events. The PNG format comes from the suffix of the name.
    auto shoot = [&out](QWidget *w, const char *name) {
        w->show();
        QApplication::processEvents();
        w->grab().save(out + QLatin1Char('/') + QLatin1String(name));
        w->hide();
    };
    {
        // Each window has a block of its own and is destroyed before the next one is built.
        TfrmExpBiglietti w(nullptr, postazione);
        shoot(&w, "export.png");
    }
    {
        TfrmGuida w(nullptr);
        // A help window made directly has no topic chosen for it, so title and text are put in by
        // hand.
        w.lblTitolo->setText(HelpTopics::title(HelpTopic::UnoSguardo));
        w.setTestoGuida(HelpTopics::text(HelpTopic::UnoSguardo));
        shoot(&w, "guida.png");
    }
    {
        TfrmInfo w(nullptr);
        shoot(&w, "info.png");
    }
    {
        TfrmSplash w(nullptr);
        shoot(&w, "splash.png");
    }
    return 0;
}
