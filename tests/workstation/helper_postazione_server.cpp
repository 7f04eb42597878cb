// One copy of the program at its workstation, its archives on a database
// server (the program folder's Velmora.cfg names it), for the test that runs
// two at once. Its windows are the program's own, driven as the user drives
// them: the archive list opens "Mensa", the card is filled and saved, "Incassa
// buoni" is typed into. It does what stdin says, one line at a time, and says
// on stdout what the program told it:
//   proponi: New, and the card filled in with its mark: "proposta <number>".
//   inserisci: Save of that card. A number taken meanwhile is asked about
//     and answered No, then New again: "doppione <number>" for each
//     question, then "inserita <number> <position>".
//   nuova: proponi and inserisci at once.
//   carica: shows record 1 ("caricata").
//   salva <token>: adds the token to the note of the card shown and saves:
//     "salvata <token>", or "rifiutata <token> <the note shown then>" when
//     the program refused it with its message of a record changed by another
//     workstation (answered Yes: the card shows the record as it is now).
//   modifica <token>: carica and salva at once.
//   giro <n> <prefix>: n times nuova and modifica <prefix><i>, without
//     waiting for a line, then "girato".
//   cassa: opens "Incassa buoni" ("aperta"); until "chiudi" ("chiusa"), each
//     "incassa <number> <code>" is typed with Enter: "incassato <number>",
//     "pagato <number>" when the window says it was cashed already, or
//     "modificato <number>" when it says another workstation changed the
//     record meanwhile (the voucher is then typed again, as the window asks).
//   fine: ends.
// Anything else the program says: "inatteso <what>", and the helper ends 1.
//   helper_postazione_server <program folder> <mark>
#include "app/DepositoScelto.h"
#include "app/PageWindows.h"
#include "archive/Scheda.h"
#include "archives_ui/ApriArchivio.h"
#include "archives_ui/ArchiviTest.h"
#include "core/RegoleScheda.h"
#include "platform/ProgramFolder.h"
#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "verifica_ui/IncassaBuoni.h"
#include "workstation/Biglietti.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {
void dice(const QString &riga)
{
    QString una = riga;
    una.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    std::fputs(qPrintable(una + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

[[noreturn]] void inatteso(const QString &cosa)
{
    dice(QStringLiteral("inatteso ") + cosa);
    std::exit(1);
}

QString leggiRiga()
{
    std::string riga;
    if (!std::getline(std::cin, riga))
        return QStringLiteral("fine");
    return QString::fromStdString(riga);
}

QString data(int giorni) { return QDate::currentDate().addDays(giorni).toString(QStringLiteral("dd/MM/yyyy")); }
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("usage: helper_postazione_server <program folder> <mark>\n", stderr);
        return 2;
    }
    ProgramFolder::setOverride(args.at(1));
    const QString marca = args.at(2);
    ScriptedUi ui;
    PageWindowsFixture pages;
    PageWindows &p = pages.windows();
    if (DepositoScelto::indicazione().isEmpty())
        inatteso(QStringLiteral("the program folder names no server"));

    // The archive list opens the archive, as the user does.
    p.mostraApriArchivio();
    ArchiviTest::clickEntry(p.frmApriArchivio->lstFiles, QStringLiteral("Mensa"));
    ArchiviTest::click(p.frmApriArchivio->btnApri);
    TfrmBiglietti *w = p.frmBiglietti;
    if (!w->isVisible() || w->archivio().nome() != QStringLiteral("Mensa"))
        inatteso(QStringLiteral("the workstation did not open Mensa: ") + ui.lastText());
    if (!ui.boxes.isEmpty())
        inatteso(ui.lastText());
    dice(QStringLiteral("pronta"));

    const QString kSalvata = RegoleScheda::messaggioSalvata(RegoleScheda::Esito::Modificata);
    const QString kInserita = RegoleScheda::messaggioSalvata(RegoleScheda::Esito::Inserita);
    int nuove = 0;
    const auto carica = [&] {
        ui.boxes.clear();
        ArchiviTest::click(w->cmdPrimo);
        if (!ui.boxes.isEmpty() || w->lblPosizione->text() != QStringLiteral("1"))
            inatteso(QStringLiteral("record 1 not shown: ") + ui.lastText());
    };
    const auto salva = [&](const QString &token) {
        w->txtNote->setText(w->txtNote->text() + QLatin1Char(' ') + token);
        ui.boxes.clear();
        ArchiviTest::click(w->cmdSalva);
        if (ui.boxes.size() == 1 && ui.lastText() == kSalvata)
            dice(QStringLiteral("salvata ") + token);
        else if (ui.boxes.size() == 1 && ui.boxes.first().kind == Ui::BoxKind::Confirmation
                 && ui.lastText() == RegoleScheda::messaggioSchedaModificata(1))
            dice(QStringLiteral("rifiutata ") + token + QLatin1Char(' ') + w->txtNote->text());
        else
            inatteso(QStringLiteral("save of ") + token + QStringLiteral(": ") + ui.lastText());
    };

    // New, and the card filled in: "proposta <number>".
    const auto proponi = [&] {
        ++nuove;
        ui.boxes.clear();
        ArchiviTest::click(w->cmdNuovo);
        TScheda s;
        s[TScheda::Dipendente] = QStringLiteral("%1 %2").arg(marca).arg(nuove);
        s[TScheda::Via] = QStringLiteral("Via Roma 1");
        s[TScheda::Citta] = QStringLiteral("Torino");
        s[TScheda::Cellulare] = QStringLiteral("3330000000");
        s[TScheda::Numero] = w->txtNum->text();
        s[TScheda::InizioValidita] = data(-10);
        s[TScheda::FineValidita] = data(365);
        s[TScheda::Beneficiario] = QStringLiteral("Ristorante %1").arg(marca);
        s[TScheda::Valore] = QStringLiteral("7,50");
        s[TScheda::Luogo] = QStringLiteral("Bar %1").arg(marca);
        s[TScheda::Condizioni] = QStringLiteral("Pranzo");
        s[TScheda::Note] = marca;
        for (int f = 0; f < RegoleScheda::kCampiTesto; ++f)
            w->edit(f)->setText(s[f]);
        if (!ui.boxes.isEmpty() || s[TScheda::Numero].isEmpty())
            inatteso(QStringLiteral("New: ") + ui.lastText());
        dice(QStringLiteral("proposta ") + s[TScheda::Numero]);
    };
    // Save of the new card; a number taken meanwhile: New again.
    const auto inserisci = [&] {
        for (int tentativo = 0;; ++tentativo) {
            if (tentativo == 200)
                inatteso(QStringLiteral("200 numbers taken in a row"));
            const QString numero = w->txtNum->text();
            ui.boxes.clear();
            ui.answers.clear();
            // The question about a number taken: No.
            ui.answer(Ui::Answer::No);
            ArchiviTest::click(w->cmdSalva);
            ui.answers.clear();
            if (ui.boxes.size() == 1 && ui.lastText() == kInserita) {
                dice(QStringLiteral("inserita %1 %2").arg(numero, w->lblPosizione->text()));
                return;
            }
            if (ui.boxes.size() == 1 && ui.boxes.first().kind == Ui::BoxKind::Confirmation
                && ui.lastText().startsWith(
                    QStringLiteral("Attenzione: il numero di buono pasto %1 \u00E8 gi\u00E0 assegnato").arg(numero))) {
                dice(QStringLiteral("doppione ") + numero);
                // New again, the card as it was but for the number.
                ui.boxes.clear();
                const TScheda scheda = w->schedaCorrente();
                ArchiviTest::click(w->cmdNuovo);
                const QString altro = w->txtNum->text();
                for (int f = 0; f < RegoleScheda::kCampiTesto; ++f)
                    w->edit(f)->setText(f == TScheda::Numero ? altro : scheda[f]);
                if (!ui.boxes.isEmpty())
                    inatteso(QStringLiteral("New: ") + ui.lastText());
                continue;
            }
            inatteso(QStringLiteral("new card ") + numero + QStringLiteral(": ") + ui.lastText());
        }
    };

    for (;;) {
        const QString riga = leggiRiga();
        const QStringList parti = riga.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString comando = parti.value(0);
        if (comando == QLatin1String("fine")) {
            break;
        } else if (comando == QLatin1String("proponi")) {
            proponi();
        } else if (comando == QLatin1String("inserisci")) {
            inserisci();
        } else if (comando == QLatin1String("nuova")) {
            proponi();
            inserisci();
        } else if (comando == QLatin1String("giro") && parti.size() == 3) {
            for (int i = 1; i <= parti.at(1).toInt(); ++i) {
                proponi();
                inserisci();
                carica();
                salva(parti.at(2) + QString::number(i));
            }
            dice(QStringLiteral("girato"));
        } else if (comando == QLatin1String("carica")) {
            carica();
            dice(QStringLiteral("caricata"));
        } else if (comando == QLatin1String("salva") && parti.size() == 2) {
            salva(parti.at(1));
        } else if (comando == QLatin1String("modifica") && parti.size() == 2) {
            carica();
            salva(parti.at(1));
        } else if (comando == QLatin1String("cassa")) {
            bool chiusa = false;
            ui.onDialog([&](QDialog *d) {
                auto *cassa = qobject_cast<TfrmIncassaBuoni *>(d);
                if (!cassa)
                    inatteso(QStringLiteral("not the cashing window: ") + d->windowTitle());
                if (!cassa->lblEsito->text().isEmpty())
                    inatteso(QStringLiteral("cashing window at its opening: ") + cassa->lblEsito->text());
                dice(QStringLiteral("aperta"));
                for (;;) {
                    const QStringList c = leggiRiga().split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    if (c.value(0) == QLatin1String("chiudi"))
                        break;
                    if (c.value(0) != QLatin1String("incassa") || c.size() != 3)
                        inatteso(QStringLiteral("command in the cashing window: ") + c.join(QLatin1Char(' ')));
                    const QString numero = c.at(1);
                    for (int tentativo = 0;; ++tentativo) {
                        if (tentativo == 200)
                            inatteso(QStringLiteral("voucher %1 changed 200 times in a row").arg(numero));
                        QTest::keyClicks(cassa->txtLettura, numero + QLatin1Char(' ') + c.at(2));
                        QTest::keyClick(cassa->txtLettura, Qt::Key_Return);
                        const QString esito = cassa->lblEsito->text();
                        if (cassa->esitoPositivo()
                            && esito.startsWith(QStringLiteral("Buono pasto n. %1 incassato").arg(numero))) {
                            dice(QStringLiteral("incassato ") + numero);
                        } else if (esito.startsWith(QStringLiteral("Attenzione: il buono pasto n. %1 risulta gi\u00E0 incassato")
                                                        .arg(numero))) {
                            dice(QStringLiteral("pagato ") + numero);
                        } else if (esito.contains(QStringLiteral("modificata da un'altra postazione nel frattempo"))) {
                            dice(QStringLiteral("modificato ") + numero);
                            continue;
                        } else {
                            inatteso(QStringLiteral("voucher %1: %2").arg(numero, esito));
                        }
                        break;
                    }
                }
                QTest::mouseClick(cassa->btnChiudi, Qt::LeftButton);
                chiusa = !cassa->isVisible();
            });
            ui.boxes.clear();
            ArchiviTest::click(w->cmdIncassa);
            if (!chiusa || !ui.boxes.isEmpty())
                inatteso(QStringLiteral("the cashing window did not close: ") + ui.lastText());
            dice(QStringLiteral("chiusa"));
        } else {
            inatteso(QStringLiteral("command: ") + riga);
        }
    }
    ui.boxes.clear();
    ArchiviTest::click(w->cmdEsci);
    if (!ui.boxes.isEmpty())
        inatteso(QStringLiteral("leaving the workstation: ") + ui.lastText());
    return 0;
}
