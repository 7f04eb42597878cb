/*
 * Asks for the password and moves on to the start page when it matches the stored one. The OK
 * button and the Enter key both end in cmdOKClick, which reads the store at each attempt and tells
 * a failed read apart from a wrong password. On success, or when the user wants to change the
 * password, the navigator is asked for the next window and this one merely hides, so it can be
 * shown again later. Leaving or closing it ends the program.
 */
#include "access/Password.h"

#include "access/AccessWidgets.h"
#include "password/PasswordStore.h"
#include "program/BuildSettings.h"
#include "app/Navigatore.h"
#include "platform/Errors.h"
#include "text/TextRules.h"
#include "platform_ui/Ui.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace AccessWidgets;

namespace {
const QString kPasswordErrata = QStringLiteral("Attenzione: password errata.");
const QString kErroreLettura = QStringLiteral(
    "Attenzione: si è verificato un errore durante la procedura di lettura della password. "
    "Si consiglia di reinstallare il software.");
}

TfrmPassword::TfrmPassword()
{
    QWidget *panel = setUpAccessWindow(this, QStringLiteral(" Velmora - Autenticazione"));
    // Relies on setUpAccessWindow having given the panel a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(panel->layout());

    shpSfondo = gradientBox(QStringLiteral("shpSfondo"), QColor(0x46, 0x82, 0xB4), Qt::white, panel);
    auto *upper = new QVBoxLayout(shpSfondo);
    upper->setContentsMargins(6, 6, 6, 6);
    const QString initial = TextRules::lowerAscii(TextRules::trimmed(QStringLiteral(VELMORA_INITIAL_PASSWORD)));
    imgLogo = new PadlockBanner(
        QStringLiteral("Password"),
        {QStringLiteral("Proteggi l'accesso al programma scegliendo una password personale "
                        "con il pulsante \"Cambia password\"."),
         QStringLiteral("Password per il primo accesso: %1").arg(initial)},
        shpSfondo);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    upper->addWidget(imgLogo, 0, Qt::AlignHCenter);
    column->addWidget(shpSfondo);

    shpTitolo = gradientBox(QStringLiteral("shpTitolo"), QColor(0xAD, 0xD8, 0xE6), Qt::white, panel);
    auto *entry = new QVBoxLayout(shpTitolo);
    entry->setContentsMargins(16, 12, 16, 14);
    entry->setSpacing(8);
    lblRigo05 = new QLabel(QStringLiteral("Immetti la password e premi OK."), shpTitolo);
    lblRigo05->setFont(labelFont());
    lblRigo05->setStyleSheet(QStringLiteral("color: #1c3a5e; background: transparent;"));
    entry->addWidget(lblRigo05);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    effPassword = highlightFrame(QStringLiteral("effPassword"), shpTitolo);
    txtPassword = passwordEdit(QStringLiteral("txtPassword"), shpTitolo);
    // The stretch of 1 gives the field all the spare width of the row, while OK keeps its own
    // size.
    row->addWidget(new HighlightedField(effPassword, txtPassword, shpTitolo), 1);
    cmdOK = new QPushButton(QStringLiteral("OK"), shpTitolo);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setFont(buttonFont());
    // The height of 36 equals the minimum height that passwordEdit sets, so button and field look
    // alike in the row.
    cmdOK->setMinimumSize(80, 36);
    cmdOK->setEnabled(false);
    row->addWidget(cmdOK, 0, Qt::AlignVCenter);
    entry->addLayout(row);
    column->addWidget(shpTitolo);

    auto *buttons = new QHBoxLayout;
    cmdEsci = new QPushButton(QStringLiteral("Esci"), panel);
    cmdEsci->setObjectName(QStringLiteral("cmdEsci"));
    btnCambiaPassword = new QPushButton(QStringLiteral("Cambia password"), panel);
    btnCambiaPassword->setObjectName(QStringLiteral("btnCambiaPassword"));
    for (QPushButton *b : {cmdEsci, btnCambiaPassword}) {
        b->setFont(buttonFont());
        b->setMinimumSize(130, 32);
        // Enter belongs to the password field, never to a button by default.
        b->setAutoDefault(false);
    }
    // Set apart from the loop above because this button has its own size. Enter reaches the check
    // through the event filter instead.
    cmdOK->setAutoDefault(false);
    buttons->addWidget(cmdEsci);
    buttons->addStretch(1);
    buttons->addWidget(btnCambiaPassword);
    column->addLayout(buttons);

    lblMemory = new QLabel(this);
    lblMemory->setObjectName(QStringLiteral("lblMemory"));
    lblMemory->hide();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 18, 18, 18);
    outer->addWidget(panel);

    // Follows every change of the text, including a paste and the clear() after a wrong password.
    connect(txtPassword, &QLineEdit::textChanged, this, [this] { txtPasswordChange(); });
    txtPassword->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmPassword::cmdOKClick);
    connect(cmdEsci, &QPushButton::clicked, this, &TfrmPassword::cmdEsciClick);
    connect(btnCambiaPassword, &QPushButton::clicked, this, &TfrmPassword::btnCambiaPasswordClick);

    // The hint is complete once the outer layout holds the panel. The width is at least 500; the
    // height is whatever the content asks for.
    setFixedSize(sizeHint().expandedTo(QSize(500, 0)));
}

void TfrmPassword::FormShow()
{
    centreOnScreen(this);
    txtPassword->setFocus();
}

bool TfrmPassword::FormClose()
{
    // The main window closed by the system (no "Esci"): the program ends all the same.
    if (!navigatore().programmaTerminato())
        navigatore().terminaProgramma();
    return true;
}

void TfrmPassword::txtPasswordChange()
{
    cmdOK->setEnabled(!TextRules::isBlank(txtPassword->text()));
}

// Gives Enter the effect of the OK button and passes other keys on to the edit.
bool TfrmPassword::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtPassword) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // cmdOKClick is called directly, without regard to the button being disabled, so
                // the blank test is repeated here. Enter on a blank field does nothing but is
                // still consumed.
                if (!TextRules::isBlank(txtPassword->text()))
                    cmdOKClick();
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            txtPasswordChange();
        }
    }
    return PageWindow::eventFilter(watched, event);
}

// Compares the typed password with the stored one. There is no count of attempts: after an error
// the window simply waits for the next try.
void TfrmPassword::cmdOKClick()
{
    QString stored;
    try {
        // Only the read is inside the try block, so a store that cannot be read gets its own
        // message and ends the attempt before any comparison.
        stored = LeggiPassword();
    } catch (const std::exception &) {
        lblMemory->clear();
        Ui::plain(this, kErroreLettura);
        return;
    }
    // Only the typed side is normalised here; the change window writes passwords already
    // normalised, so the stored side is used as read.
    const QString typed = PasswordStore::normalised(txtPassword->text());
    // An empty store (no file, no key) must never let anybody in.
    const bool match = !typed.isEmpty() && typed == stored;
    lblMemory->clear();
    if (!match) {
        Ui::plain(this, kPasswordErrata);
        // Clearing also disables OK, through textChanged, until something new is typed.
        txtPassword->clear();
        txtPassword->setFocus();
        return;
    }
    // The next window is requested before this one hides, so that the program does not vanish from
    // the screen in between.
    navigatore().mostraAvvio();
    hide();
}

void TfrmPassword::cmdEsciClick()
{
    // Closing can already end the program through FormClose. The call after it makes the ending
    // certain whatever became of the close, so terminaProgramma has to accept being called twice.
    close();
    navigatore().terminaProgramma();
}

void TfrmPassword::btnCambiaPasswordClick()
{
    navigatore().mostraCambiaPassword();
    // Hidden and not closed, since closing would end the program; the change window asks for this
    // one again when it closes.
    hide();
}
