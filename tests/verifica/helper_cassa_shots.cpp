// Pictures to look at: the cashing window with an expired voucher waiting
// for a decision and a second scan waiting behind it, then after F9.
//   helper_cassa_shots <folder>   (run under xvfb-run, or offscreen)
#include "archive/Archivio.h"
#include "support/FakePostazione.h"
#include "support/SchedeProva.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "verifica/ChiaveVerifica.h"
#include "verifica/CodiceVerifica.h"
#include "verifica_ui/IncassaBuoni.h"
#include "verifica/LetturaScansione.h"
#include "archive/DepositoArchiviFile.h"

#include <QApplication>
#include <QLineEdit>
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
    const QString path = folder.file(QStringLiteral("Mensa aziendale.eur"));
    auto buono = [](const char *dipendente, const char *numero, int giorni) {
        return SchedeProva::scheda(
            {{TScheda::Dipendente, QString::fromUtf8(dipendente)},
             {TScheda::Numero, QString::fromUtf8(numero)},
             {TScheda::InizioValidita, QStringLiteral("01/01/2026")},
             {TScheda::FineValidita, QDate::currentDate().addDays(giorni).toString(QStringLiteral("dd/MM/yyyy"))},
             {TScheda::Valore, QStringLiteral("7,50")},
             {TScheda::Incassato, incassatoNo()}});
    };
    // The first voucher expired three days ago and the second is valid for another 200. The dates
    // are counted from today, so the pictures come out the same way on any day.
    const QList<TScheda> schede{buono("Bianchi Anna Maria", "2026-0411", -3), buono("Rossi Marco", "2026-0412", 200)};
    SchedeProva::accoda(path, schede);
    postazione.affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Mensa aziendale")));
    postazione.nome = QStringLiteral("Mensa aziendale");

    auto qr = [&](int posizione) {
        // Positions in an archive start at 1, indexes in the list at 0.
        const TScheda &s = schede.at(posizione - 1);
        const CodiceVerifica::DatiCodice d{QStringLiteral("Mensa aziendale"), posizione, s[TScheda::Numero],
                                           s[TScheda::Valore], s[TScheda::FineValidita]};
        return Scansione::testoQr(d.archivio, posizione, d.numero,
                                  CodiceVerifica::calcola(ChiaveVerifica::perStampa(), d));
    };
    TfrmIncassaBuoni cassa(nullptr, postazione);
    cassa.show();
    if (!QTest::qWaitForWindowExposed(&cassa))
        return 1;
    // Both scans are sent without a pause, so the second arrives while the expired voucher still
    // waits for F9.
    for (int p : {1, 2}) {
        QTest::keyClicks(cassa.txtLettura, qr(p));
        QTest::keyClick(cassa.txtLettura, Qt::Key_Return);
    }
    QTest::qWait(200);
    cassa.grab().save(out + QStringLiteral("incassa_scaduto_in_attesa.png"));
    QTest::keyClick(cassa.txtLettura, Qt::Key_F9);
    QTest::qWait(200);
    cassa.grab().save(out + QStringLiteral("incassa_dopo_decisione.png"));
    return 0;
}
