// Shows "Emissione multipla" with the column step open over it for a
// payroll file, as the user sees them on the screen, and saves the screen
// and the step alone to PNG files for a visual check:
// helper_colonne_shots <output folder> <name>
// (run under a virtual X server of the screen size to look at)
#include "archive/Archivio.h"
#include "emissione/ColonneFile.h"
#include "emissione/LetturaCsv.h"
#include "emissione_ui/FinestraColonne.h"
#include "emissione_ui/FinestraEmissione.h"
#include "text/LocaleSettings.h"
#include "support/FakePostazione.h"
#include "support/SchedeProva.h"
#include "support/TempProgramFolder.h"
#include "core/DatiBuono.h"
#include "archive/DepositoArchiviFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QThread>

#include <cstdio>

// The windows are opened with show(), not exec(), and events are pumped by hand, so the program
// can photograph them and end without a user.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const QString nomeFile = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("colonne");
    // Set up before any archive path is asked for, so the sample files land in the temporary
    // folder; being declared early, it also outlives the windows.
    TempProgramFolder folder;
    LocaleSettings::apply();

    const QString nome = QStringLiteral("Mensa");
    SchedeProva::accoda(TArchivio::pathFor(nome), {SchedeProva::scheda({{TScheda::Numero, QStringLiteral("1")}})});
    ScriviDatiBuono(FileDatiBuono(nome), {QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"),
                                          QStringLiteral("7,50"), QStringLiteral("Trattoria Centrale"),
                                          QStringLiteral("Non cedibile.")});
    FakePostazione postazione;
    postazione.affidaArchivio(DepositoArchiviFile().archivio(nome));
    postazione.nome = nome;

    // None of the nine headings is Beneficiario, so that field is set by hand below. The accented
    // letter is written as UTF-8 bytes; a hex escape runs on as long as hex digits follow, and
    // here the semicolon ends it.
    const TabellaCsv tabella = LetturaCsv::leggiTabella(
        "Matricola;Cognome;Nome;Indirizzo;CAP;Comune;Prov;Telefono;Codice fiscale\n"
        "0012;Rossi;Mario;Via Roma 1;47121;Forl\xC3\xAC;FC;3331234567;RSSMRA80A01D704X\n"
        "0013;Bianchi;Anna Maria;Corso Francia 22;10138;Torino;TO;;BNCNMR85C41L219Z\n"
        "0020;Verdi;Giuseppe;Via Garibaldi 7;16124;Genova;GE;3405556666;VRDGPP70B12D969K\n"
        "0031;Esposito;Ciro;Via Toledo 100;80134;Napoli;NA;3389990000;SPSCRI90E15F839J\n"
        "0044;Russo;Francesca;Piazza Castello 3;20121;Milano;MI;;RSSFNC88H50F205P\n"
        "0045;Neri;Laura;Via Po 12;10123;Torino;TO;3471112233;NRELRA91M55L219Q\n");
    TfrmEmissioneMultipla finestra(nullptr, postazione);
    finestra.show();
    // Declared after finestra, its parent, so it is destroyed first; in the other order the parent
    // would delete an object that lives on the stack.
    TfrmColonneFile colonne(&finestra, tabella, ColonneFile::automatica(tabella.intestazione));
    colonne.show();
    colonne.cmbFonte[ColonneFile::Beneficiario]->setCurrentIndex(colonne.cmbFonte[ColonneFile::Beneficiario]->count() - 1);
    colonne.txtTesto[ColonneFile::Beneficiario]->setText(QStringLiteral("Ditta Esempio S.r.l."));
    colonne.txtTesto[ColonneFile::Beneficiario]->setFocus();
    // Lets the window manager, if any, place the windows.
    for (int i = 0; i < 20; ++i) {
        // Sleeping alone would deliver nothing: pending events are handled before each 50 ms
        // pause, for about a second in all.
        app.processEvents();
        QThread::msleep(50);
    }
    QScreen *schermo = app.primaryScreen();
    // Window 0 means the whole screen, with frames and overlaps as they appear; colonne.grab()
    // renders just the widget, without its frame.
    schermo->grabWindow(0).save(out + QStringLiteral("/") + nomeFile + QStringLiteral("_schermo.png"));
    colonne.grab().save(out + QStringLiteral("/") + nomeFile + QStringLiteral(".png"));
    // The usable area, without the space the desktop reserves for panels; frameGeometry() includes
    // the title bar, so the printed sizes show whether the step fits.
    const QRect area = schermo->availableGeometry();
    std::printf("step %dx%d at %d,%d; screen %dx%d\n", colonne.frameGeometry().width(),
                colonne.frameGeometry().height(), colonne.frameGeometry().x(), colonne.frameGeometry().y(),
                area.width(), area.height());
    return 0;
}
