// Prints one record of an archive as the Linux program prints it: the voucher
// print window, its data taken from the record as the workstation shows it,
// the fonts loaded from the program folder, and the print dialog answered
// with a PDF file. The Windows run compares the words of this page with the
// page velmora.exe printed under Wine for the same record.
//   helper_voucher_pdf <program folder> <archive file> <record, from 1> <out.pdf>
#include "archive/ArchivioFile.h"
#include "platform/Errors.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramFonts.h"
#include "text/TextRules.h"
#include "printing_ui/StampaBiglietto.h"
#include "support/FakePostazione.h"
#include "support/ScriptedUi.h"
#include "workstation/LogoView.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fputs("usage: helper_voucher_pdf <program folder> <archive file> <record> <out.pdf>\n", stderr);
        return 2;
    }
    try {
        ProgramFolder::setOverride(args.at(1));
        if (ProgramFonts::load(ProgramFolder::path() + QStringLiteral("fonts")).isEmpty()) {
            std::fputs("helper_voucher_pdf: no fonts in the program folder\n", stderr);
            return 1;
        }
        FakePostazione postazione;
        // The caller names the archive by its file.
        postazione.affidaArchivio(std::make_unique<ArchivioFile>(args.at(2)));
        postazione.posizioneCorrente = args.at(3).toInt();
        ArchivioFile archivio(args.at(2));
        archivio.apri();
        const TScheda s = archivio.leggiScheda(postazione.posizioneCorrente);
        archivio.chiudi();
        // The fields the workstation's card puts on the sheet, as bigliettoCorrente() reads them.
        DatiBiglietto &d = postazione.biglietto;
        d.logo = blankLogoImage();
        d.numero = TextRules::trimmed(s[TScheda::Numero]);
        d.inizioValidita = TextRules::trimmed(s[TScheda::InizioValidita]);
        d.valore = TextRules::trimmed(s[TScheda::Valore]);
        d.luogo = TextRules::trimmed(s[TScheda::Luogo]);
        d.fineValidita = TextRules::trimmed(s[TScheda::FineValidita]);
        d.beneficiario = TextRules::trimmed(s[TScheda::Beneficiario]);
        d.condizioni = TextRules::trimmed(s[TScheda::Condizioni]);
        postazione.schedaAttuale = s;
        ScriptedUi ui;
        ui.printPdfPath = args.at(4);
        TfrmStampaBiglietto w(nullptr, postazione);
        ui.onDialog([&w](QDialog *) { w.btnStampa->click(); });
        Ui::exec(&w);
        // Without a print service the window says so and goes on to the
        // dialog, as under Wine, where the file is named.
        if (!QFileInfo(ui.printPdfPath).isFile() || QFileInfo(ui.printPdfPath).size() == 0) {
            std::fprintf(stderr, "helper_voucher_pdf: no page printed to %s (%s)\n", qPrintable(ui.printPdfPath),
                         qPrintable(ui.lastText()));
            return 1;
        }
    } catch (const VelmoraError &e) {
        std::fprintf(stderr, "helper_voucher_pdf: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
