/*
 * Builds and drives the panel that the list windows have in common: a derived constructor calls
 * creaPannelloElenco(), which creates the widgets the other methods use, and then connects
 * btnStampa itself. The find box works through TrovaInElenco(), while a double-click or Enter on a
 * line goes through RichiamaScheda(), which reads the record by its position and shows it on the
 * workstation before closing. When the window ends, done() runs FormClose(), which empties the
 * list.
 */
#include "search_ui/FinestraElenco.h"

#include "app/PictureButton.h"
#include "app/Postazione.h"
#include "archive/ArchivioSchede.h"
#include "text/TextRules.h"
#include "platform_ui/Ui.h"
#include "search/ElencoSchede.h"
#include "search_ui/ListaSchede.h"
#include "platform_ui/FasciaBlu.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// A push button in a dialog is autoDefault from the start; switching that off as well as default
// keeps QDialog from making it the button Enter presses.
QPushButton *creaPulsante(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumSize(120, 32);
    QFont font(QStringLiteral("Verdana"), 10);
    font.setBold(true);
    button->setFont(font);
    return button;
}

// The layout comes back without a parent: the caller has to add it to another layout, which then
// owns it. Stretch 1 on the middle item, widget or blank, takes the spare width and pushes destra
// to the right edge.
QHBoxLayout *rigaPulsanti(QPushButton *sinistra, QWidget *centro, const QList<QPushButton *> &destra)
{
    auto *riga = new QHBoxLayout;
    riga->addWidget(sinistra);
    if (centro)
        riga->addWidget(centro, 1);
    else
        riga->addStretch(1);
    for (QPushButton *button : destra)
        riga->addWidget(button);
    return riga;
}

TfrmElencoSchede::TfrmElencoSchede(QWidget *owner, Postazione &postazione_)
    : DialogWindow(owner), postazione(postazione_)
{
}

QStringList TfrmElencoSchede::RigheElenco() const { return lstRecords->elenco()->righe(); }

void TfrmElencoSchede::creaPannelloElenco(const QString &banner, const QString &hint, QWidget *centre)
{
    panContainer = new QWidget(this);
    panContainer->setObjectName(QStringLiteral("panContainer"));
    auto *column = new QVBoxLayout(panContainer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *imgBanner = FasciaBlu::titolo(banner, 48, 18, panContainer);
    column->addWidget(imgBanner);

    auto *imgIstruzioni = new QLabel(
        QStringLiteral("Digitare una o pi\u00F9 parole consecutive contenute nella voce cercata e premere "
                       "\u00ABTrova\u00BB. Fare di nuovo clic su \u00ABTrova\u00BB per passare alla voce "
                       "successiva che contiene le stesse parole."),
        panContainer);
    imgIstruzioni->setWordWrap(true);
    imgIstruzioni->setStyleSheet(QStringLiteral(
        "QLabel { background: #eef4fb; color: #1f3f66; font-family: 'Verdana'; font-size: 10pt;"
        " border: 1px solid #9fbfdf; border-radius: 6px; padding: 6px 10px; }"));
    column->addWidget(imgIstruzioni);

    // Find box: magnifier, text, button.
    auto *shpTrova = new QFrame(panContainer);
    shpTrova->setObjectName(QStringLiteral("shpTrova"));
    shpTrova->setStyleSheet(QStringLiteral("QFrame#shpTrova { background: white; border-radius: 6px; }"));
    auto *findRow = new QHBoxLayout(shpTrova);
    findRow->setContentsMargins(10, 6, 10, 6);
    auto *icoLente = new QLabel(shpTrova);
    icoLente->setPixmap(renderPicture(QStringLiteral(":/search_ui/images/lente.svg"), QSize(32, 32)));
    icoLente->setFixedSize(32, 32);
    txtTrova = new QLineEdit(shpTrova);
    QFont findFont(QStringLiteral("Verdana"), 12);
    findFont.setBold(true);
    txtTrova->setFont(findFont);
    // Has Enter move on to btnTrova through eventFilter() instead of reaching the dialog.
    txtTrova->installEventFilter(this);
    btnTrova = creaPulsante(QStringLiteral("Trova"), shpTrova);
    // Enter on the focused button runs the find, as the find box's Enter
    // leads the user there; it is not the window's default button, so Enter
    // elsewhere (on the list) does not find again.
    btnTrova->installEventFilter(this);
    findRow->addWidget(icoLente);
    findRow->addWidget(txtTrova, 1);
    findRow->addWidget(btnTrova);
    column->addWidget(shpTrova);

    lstRecords = new ListaSchede(panContainer);
    // Enter on a selected line recalls it, as a double-click does.
    lstRecords->installEventFilter(this);
    column->addWidget(lstRecords, 1);

    auto *lblDoppioClic = new QLabel(hint, panContainer);
    lblDoppioClic->setAlignment(Qt::AlignCenter);
    lblDoppioClic->setStyleSheet(QStringLiteral(
        "QLabel { color: #dc143c; font-family: 'Verdana'; font-size: 10pt; font-weight: bold; }"));
    column->addWidget(lblDoppioClic);

    btnChiudi = creaPulsante(QStringLiteral("Chiudi"), panContainer);
    btnStampa = creaPulsante(QStringLiteral("Stampa"), panContainer);
    column->addLayout(rigaPulsanti(btnChiudi, centre, {btnStampa}));

    // btnStampa stays unconnected here, since what is printed depends on the derived window's
    // TitoloStampa() and RigheStampa().
    connect(btnTrova, &QPushButton::clicked, this, &TfrmElencoSchede::btnTrovaClick);
    connect(btnChiudi, &QPushButton::clicked, this, &TfrmElencoSchede::btnChiudiClick);
    connect(lstRecords, &ListaSchede::doppioClic, this, &TfrmElencoSchede::lstRecordsDblClick);
}

void TfrmElencoSchede::btnTrovaClick() { TrovaInElenco(); }

void TfrmElencoSchede::lstRecordsDblClick() { RichiamaScheda(); }

void TfrmElencoSchede::btnChiudiClick() { close(); }

void TfrmElencoSchede::TrovaInElenco()
{
    // The search gets the selected row, or -1 without a selection, along with the find text and
    // the previous one, so that repeating it can move on to the next match. A negative result is
    // reported as an empty list.
    const int row = TrovaRiga(*lstRecords->elenco(), lstRecords->selectedRow(), txtTrova->text(),
                              UltimaRicerca);
    if (row < 0) {
        Ui::plain(this, QStringLiteral("Ricerca non applicabile: la lista non contiene nessuna voce."));
        return;
    }
    lstRecords->selectRow(row);
}

void TfrmElencoSchede::RichiamaScheda()
{
    // With no line selected or puoRichiamare() false, nothing is recalled, but close() below still
    // runs.
    const int row = lstRecords->selectedRow();
    if (row >= 0 && puoRichiamare()) {
        // The line's own record, by position: lines alike in text may stand
        // for different vouchers.
        const int posizione = lstRecords->elenco()->posizione(row);
        try {
            ArchivioSchede &archivio = postazione.archivio();
            TScheda scheda;
            {
                AperturaArchivio aperto(archivio);
                scheda = archivio.leggiScheda(posizione);
                aperto.chiudi();
            }
            // Shown once the archive is closed again: the workstation opens
            // it itself for what it does with the record.
            postazione.MostraScheda(scheda, posizione);
        } catch (...) {
            // A recall that cannot read just closes the list.
        }
    }
    close();
}

void TfrmElencoSchede::FormClose() { lstRecords->elenco()->clear(); }

// QDialog sends Esc, reject() and the closing of a visible window through done(), so the list is
// emptied on each of these ways out. RichiamaScheda() therefore takes what it needs from the list
// before it calls close().
void TfrmElencoSchede::done(int result)
{
    FormClose();
    DialogWindow::done(result);
}

// Receives the events of lstRecords, txtTrova and btnTrova before they do. Returning true swallows
// the key; the rest goes on to DialogWindow. A derived override must pass on what it does not
// handle, or Enter stops working here.
bool TfrmElencoSchede::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstRecords && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // With nothing selected Enter is left to the list, whereas a double-click then closes the
        // window.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && lstRecords->selectedRow() >= 0) {
            RichiamaScheda();
            return true;
        }
    }
    if ((watched == txtTrova || watched == btnTrova) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the find box moves the focus to the button and a second Enter runs the
            // find; further ones, now on the button, look for the next match.
            if (watched == txtTrova)
                btnTrova->setFocus(Qt::TabFocusReason);
            else
                btnTrova->click();
            return true;
        }
    }
    return DialogWindow::eventFilter(watched, event);
}
