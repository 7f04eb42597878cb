#include "workstation/PulsanteRiepilogoValori.h"

#include "app/DialogWindow.h"
#include "app/PictureButton.h"
#include "app/Postazione.h"
#include "program/ProgramSettings.h"
#include "archive/ArchivioSchede.h"
#include "riepilogo/RiepilogoValori.h"
#include "riepilogo/TabellaRiepilogo.h"
#include "riepilogo_ui/FinestraRiepilogoValori.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QShortcut>

#include <exception>

PictureButton *AggiungiRiepilogoValori(QWidget *workstation, Postazione &postazione)
{
    auto *button = new PictureButton(QStringLiteral(":/riepilogo_ui/images/riepilogo.svg"), QSize(44, 44));
    button->setObjectName(QStringLiteral("cmdRiepilogoValori"));
    const QString hint = QStringLiteral("Visualizza il riepilogo dei valori per luogo e mese e i buoni in scadenza.");
    button->setHint(hint);
    button->setToolTip(hint + QStringLiteral(" (Ctrl+R)"));
    // Beside the unpaid summary, in its white box.
    QFrame *box = workstation->findChild<QFrame *>(QStringLiteral("shpNonPagati"));
    if (box && box->layout()) {
        button->setParent(box);
        box->layout()->addWidget(button);
    } else {
        button->setParent(workstation);
    }
    // The status line follows the mouse over it, as over the other buttons.
    button->setMouseTracking(true);
    button->installEventFilter(workstation);
    QObject::connect(button, &PictureButton::clicked, workstation,
                     [workstation, &postazione] { runDialog<TfrmRiepilogoValori>(workstation, postazione); });
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), workstation);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, &PictureButton::click);
    return button;
}

void AvvisaScadenze(Postazione &postazione, QLabel *panInfo)
{
    const int giorni = ProgramSettings::expiringDays();
    ArchivioSchede &archivio = postazione.archivio();
    // Opening would create a missing archive: it appears with the first save.
    if (!archivio.esiste())
        return;
    try {
        const Scadenze s = RiepilogoArchivio(archivio, QDate::currentDate(), giorni)
                               .scadenze;
        const QString avviso = TabellaRiepilogo::avvisoScadenze(s, giorni);
        if (!avviso.isEmpty())
            panInfo->setText(avviso);
    } catch (const std::exception &) {
        // The workstation tells about an archive it cannot read on its own.
    }
}
