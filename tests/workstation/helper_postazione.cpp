// One copy of the program at its workstation, for the test that runs two on
// one archive: it overwrites record 1 adding its mark to the note, and saves
// new cards with the number New proposes, a number of times. Every question
// about a record changed meanwhile is answered Yes (reload and try again),
// every question about a number already used No (press New again).
#include "archive/Archivio.h"
#include "platform/ProgramFolder.h"
#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "workstation/Biglietti.h"
#include "archive/ArchivioFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <cstdio>
#include <memory>

namespace {
void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fputs("usage: helper_postazione <program folder> <mark> <rounds>\n", stderr);
        return 2;
    }
    ProgramFolder::setOverride(args.at(1));
    const QString mark = args.at(2);
    const int rounds = args.at(3).toInt();
    ScriptedUi ui;
    ui.onBox([&ui](const ScriptedUi::Box &box) {
        if (box.kind == Ui::BoxKind::Confirmation)
            ui.answer(box.text.contains(QStringLiteral("postazione")) ? Ui::Answer::Yes : Ui::Answer::No);
    });
    PageWindowsFixture pages;
    TfrmBiglietti *w = pages.windows().frmBiglietti;
    w->affidaArchivio(std::make_unique<ArchivioFile>(TArchivio::pathFor(QStringLiteral("Mensa")), QStringLiteral("Mensa")));
    w->showPage();

    for (int i = 1; i <= rounds; ++i) {
        const QString token = QStringLiteral("%1%2;").arg(mark).arg(i);
        for (int attempt = 0;; ++attempt) {
            if (attempt == 200)
                return 3;
            ui.boxes.clear();
            w->cmdPrimoClick();
            w->txtNote->setText(w->txtNote->text() + QLatin1Char(' ') + token);
            w->cmdSalvaClick();
            if (ui.lastText().startsWith(QStringLiteral("Le modifiche"))) {
                say(QStringLiteral("salvata ") + token);
                break;
            }
            if (ui.boxes.isEmpty() || ui.boxes.first().kind != Ui::BoxKind::Confirmation)
                return 4;
            say(QStringLiteral("avvisata ") + token);
        }
        for (int attempt = 0;; ++attempt) {
            if (attempt == 200)
                return 5;
            ui.boxes.clear();
            w->cmdNuovoClick();
            w->txtAcquirente->setText(mark);
            for (QLineEdit *e : {w->txtPrezzo, w->txtSpettatore})
                e->setText(QStringLiteral("01/01/2026"));
            for (QLineEdit *e : {w->txtPosto, w->txtLuogo, w->txtScritta})
                e->setText(mark);
            w->txtEvento->setText(QStringLiteral("7,50"));
            const QString numero = w->txtNum->text();
            w->cmdSalvaClick();
            if (ui.lastText().startsWith(QStringLiteral("La scheda corrente"))) {
                say(QStringLiteral("inserita ") + numero);
                break;
            }
            if (ui.boxes.isEmpty() || ui.boxes.first().kind != Ui::BoxKind::Confirmation)
                return 6;
            say(QStringLiteral("avvisata ") + numero);
        }
    }
    return 0;
}
