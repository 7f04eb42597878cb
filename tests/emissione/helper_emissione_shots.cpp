// Renders the "Emissione multipla" window, filled from a CSV file with a
// problem row, and the workstation's tool bar to PNG files for a visual check:
// helper_emissione_shots <output folder>
#include "app/PageWindows.h"
#include "archive/Archivio.h"
#include "archive/LogoStore.h"
#include "emissione/LetturaCsv.h"
#include "emissione/EmissioneMultipla.h"
#include "emissione_ui/FinestraEmissione.h"
#include "printing/StampaLotto.h"
#include "workstation/LogoView.h"
#include "text/LocaleSettings.h"
#include "platform/ProgramFolder.h"
#include "support/FakePostazione.h"
#include "workstation/Biglietti.h"
#include "core/DatiBuono.h"
#include "support/SchedeProva.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "archive/ArchivioFile.h"
#include "archive/DepositoArchiviFile.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTableWidget>
#include <QThread>
#include <QPushButton>
#include <QFile>
#include <memory>

// Three stages share the archive nome and build on each other: the window is shot with 41 records
// present, a batch of 3 is then added and printed, and the workstation is shot last, over the
// longer archive. Changing the order changes the pictures.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    TempProgramFolder folder;
    LocaleSettings::apply();

    const QString nome = QStringLiteral("Mensa");
    QList<TScheda> emesse;
    for (int i = 0; i < 41; ++i)
        emesse << SchedeProva::scheda({{TScheda::Dipendente, QStringLiteral("Gi\u00E0 emesso %1").arg(i)},
                                       {TScheda::Numero, QString::number(i + 1)}});
    SchedeProva::accoda(TArchivio::pathFor(nome), emesse);
    ScriviDatiBuono(FileDatiBuono(nome), {QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"),
                                          QStringLiteral("7,50"), QStringLiteral("Trattoria Centrale"),
                                          QStringLiteral("Non cedibile, non convertibile in denaro.")});
    QImage logo(200, 200, QImage::Format_RGB32);
    logo.fill(QColor(0x2e, 0x6d, 0xa4));
    {
        // The inner block destroys the painter, which ends the drawing, before the image is saved.
        QPainter p(&logo);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("Arial"), 40, QFont::Bold));
        p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("VM"));
    }
    LogoStore::save(nome, QStringLiteral("1"), logo);

    FakePostazione postazione;
    postazione.affidaArchivio(DepositoArchiviFile().archivio(nome));
    postazione.nome = nome;
    // The Verdi row ends with an empty Beneficiario and is the problem row; a missing Cellulare
    // occurs in three other rows.
    const QByteArray testoCsv =
        "Dipendente;Via;Citt\xC3\xA0;Cellulare;Beneficiario\n"
        "Rossi Mario;Via Po 1;Torino;3331112222;Ditta Esempio S.r.l.\n"
        "Bianchi Anna;Corso Francia 22;Torino;;Ditta Esempio S.r.l.\n"
        "Verdi Giuseppe;Via Roma 5;Milano;3405556666;\n"
        "Neri Laura;Piazza Castello 3;Torino;;Ditta Esempio S.r.l.\n"
        "Esposito Ciro;Via Toledo 100;Napoli;3389990000;Ditta Esempio S.r.l.\n"
        "Russo Francesca;Via Garibaldi 7;Genova;;Ditta Esempio S.r.l.\n";
    const LetturaCsv::Esito csv = LetturaCsv::leggi(testoCsv);
    {
        // Read from the file as the user reads it, so that the file's
        // column button is in use.
        const QString fileCsv = folder.file(QStringLiteral("dipendenti.csv"));
        QFile f(fileCsv);
        // A short write counts as a failure too, so the window is not filled from half a file.
        if (!f.open(QIODevice::WriteOnly) || f.write(testoCsv) != testoCsv.size())
            return 1;
        f.close();
        ScriptedUi ui;
        // Set before the click, because the button asks for a file and this path takes the place
        // of the user's choice.
        ui.fileAnswer = fileCsv;
        TfrmEmissioneMultipla w(nullptr, postazione);
        w.show();
        w.btnDaCsv->click();
        // click() returns after the handler has run, so the rows exist by now. Row indexes start
        // at 0: the second row gets 20 vouchers and the fifth is unticked; with fewer rows item()
        // would return null.
        w.tblDipendenti->item(1, TfrmEmissioneMultipla::ColBuoni)->setData(Qt::EditRole, 20);
        w.tblDipendenti->item(4, TfrmEmissioneMultipla::ColDipendente)->setCheckState(Qt::Unchecked);
        w.btnColonne->setFocus();
        for (int i = 0; i < 10; ++i) {
            app.processEvents();
            QThread::msleep(50);
        }
        w.grab().save(out + QStringLiteral("/emissione.png"));
        app.primaryScreen()->grabWindow(0).save(out + QStringLiteral("/emissione_schermo.png"));
        const QRect schermo = app.primaryScreen()->availableGeometry();
        std::printf("window %dx%d (at least %dx%d), screen %dx%d\n", w.frameGeometry().width(),
                    w.frameGeometry().height(), w.minimumSizeHint().width(), w.minimumSizeHint().height(),
                    schermo.width(), schermo.height());
    }

    // A batch of three, printed into one PDF file as the window prints it.
    {
        // Two rows, despite the name: they get 2 and 1 vouchers, which makes the batch of three.
        QList<RigaDipendente> tre = csv.righe.mid(0, 2);
        // The final 41 is the number of records already in the archive and must match the loop
        // above; the batch then takes positions 42 to 44.
        const PianoEmissione piano({{tre.at(0), 2}, {tre.at(1), 1}},
                                   {QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"), QStringLiteral("7,5"),
                                    QStringLiteral("Trattoria Centrale"), QStringLiteral("Non cedibile."), QString()},
                                   41);
        const EmissioneMultipla::Esito esito =
            EmissioneMultipla::emetti(postazione.archivio(), piano, EmissioneMultipla::logoPredefinito(postazione.archivio()));
        // The count 3 must equal the plan's 2 + 1. The archive is passed by pointer, so it has to
        // live until the PDF is written.
        StampaLotto::Lotto lotto{esito.primaPosizione, 3, blankLogoImage(), &postazione.archivio()};
        StampaLotto::scriviPdf(out + QStringLiteral("/lotto.pdf"), lotto);
    }

    PageWindows::instance().createAll();
    TfrmBiglietti *ws = PageWindows::instance().frmBiglietti;
    // A second ArchivioFile on the same path, handed over with its ownership; it is made after the
    // batch, when the archive holds 41 + 3 = 44 records.
    ws->affidaArchivio(std::make_unique<ArchivioFile>(TArchivio::pathFor(nome), nome));
    ws->showPage();
    // A maximised or full-screen window might not keep the size set next, so that state is cleared
    // first.
    ws->setWindowState(Qt::WindowNoState);
    ws->resize(1366, 768);
    app.processEvents();
    ws->grab().save(out + QStringLiteral("/postazione.png"));
    // The pages go while the application and the temporary folder still exist; those locals are
    // destroyed only on return.
    PageWindows::instance().destroyAll();
    return 0;
}
