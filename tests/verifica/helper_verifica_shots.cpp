// Pictures to look at: the cashing window after a good and after a refused
// scan, and the voucher sheet printed to PDF with the code off and on.
//   helper_verifica_shots <folder>   (run under xvfb-run, or offscreen)
#include "archive/Archivio.h"
#include "platform_ui/ReportPrinting.h"
#include "printing_ui/StampaBiglietto.h"
#include "support/FakePostazione.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "verifica/ChiaveVerifica.h"
#include "verifica/CodiceVerifica.h"
#include "verifica_ui/IncassaBuoni.h"
#include "verifica/LetturaScansione.h"
#include "workstation/LogoView.h"
#include "support/SchedeProva.h"
#include "archive/DepositoArchiviFile.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    TempProgramFolder folder;
    FakePostazione postazione;
    ScriptedUi ui;
    Report::setPrinterInstalledOverride(true);
    const QString path = folder.file(QStringLiteral("Mensa aziendale.eur"));
    const TScheda s = SchedeProva::scheda(
        {{TScheda::Dipendente, QStringLiteral("Bianchi Anna Maria")},
         {TScheda::Numero, QStringLiteral("2026-0412")},
         {TScheda::InizioValidita, QStringLiteral("01/01/2026")},
         {TScheda::FineValidita, QDate::currentDate().addDays(200).toString(QStringLiteral("dd/MM/yyyy"))},
         {TScheda::Beneficiario, QStringLiteral("Bianchi Anna Maria")},
         {TScheda::Valore, QStringLiteral("7,50")},
         {TScheda::Luogo, QStringLiteral("Esercizi convenzionati della zona")},
         {TScheda::Condizioni, QStringLiteral("Non cumulabile, non convertibile in denaro.")},
         {TScheda::Incassato, incassatoNo()}});
    // All 41 records are alike, number included, so the number alone does not say which voucher is
    // meant. The code does, because the position, here 41, is part of what it is computed from.
    SchedeProva::accoda(path, QList<TScheda>(41, s));
    // The card of record 41, as the workstation hands it over.
    postazione.affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Mensa aziendale")));
    postazione.nome = QStringLiteral("Mensa aziendale");
    postazione.schedaAttuale = s;
    postazione.posizioneCorrente = 41;
    postazione.biglietto = {blankLogoImage(),          s[TScheda::Numero],       s[TScheda::InizioValidita],
                            s[TScheda::Valore],        s[TScheda::Luogo],        s[TScheda::FineValidita],
                            s[TScheda::Beneficiario], s[TScheda::Condizioni]};

    // The configuration file is rewritten and closed before the print window is built, so the
    // window starts with the setting of this pass.
    for (bool on : {false, true}) {
        QFile cfg(folder.file(QStringLiteral("Velmora.cfg")));
        cfg.open(QIODevice::WriteOnly | QIODevice::Truncate);
        cfg.write(on ? "[Impostazioni]\nCodiceVerifica=1\n" : "[Impostazioni]\nCodiceVerifica=0\n");
        cfg.close();
        ui.printPdfPath = out + (on ? QStringLiteral("buono_codice.pdf") : QStringLiteral("buono_senza.pdf"));
        TfrmStampaBiglietto stampa(nullptr, postazione);
        // The click is registered before exec, which does not return until the dialog closes; code
        // after it would come too late to press the button.
        ui.onDialog([&](QDialog *) { QTest::mouseClick(stampa.btnStampa, Qt::LeftButton); });
        Ui::exec(&stampa);
    }

    CodiceVerifica::DatiCodice d{QStringLiteral("Mensa aziendale"), 41, s[TScheda::Numero], s[TScheda::Valore],
                                 s[TScheda::FineValidita]};
    const QString codice = CodiceVerifica::calcola(ChiaveVerifica::perVerifica(), d);
    TfrmIncassaBuoni cassa(nullptr, postazione);
    cassa.show();
    if (!QTest::qWaitForWindowExposed(&cassa))
        return 1;
    QTest::keyClicks(cassa.txtLettura, Scansione::testoQr(d.archivio, 41, d.numero, codice));
    QTest::keyClick(cassa.txtLettura, Qt::Key_Return);
    QTest::qWait(200);
    cassa.grab().save(out + QStringLiteral("incassa_valido.png"));
    // This is the voucher just cashed, now given as number and code typed by hand, so the second
    // picture shows the refusal.
    QTest::keyClicks(cassa.txtLettura, QStringLiteral("2026-0412 ") + codice);
    QTest::keyClick(cassa.txtLettura, Qt::Key_Return);
    QTest::qWait(200);
    cassa.grab().save(out + QStringLiteral("incassa_gia.png"));
    return 0;
}
