/*
 * Replaces the stored password after checking the old one and a new one typed twice. The
 * constructor builds the three fields and ties their changes to the OK button, which is enabled
 * while none of them is blank. The OK handler tests the old password, then the confirmation, then
 * what the store can hold, and writes after all three have passed. A failed test reports itself,
 * clears the fields concerned and leaves the window open. Closing leads back to the login window
 * unless the program is ending.
 */
#include "access/CambiaPassword.h"

#include "access/AccessWidgets.h"
#include "password/PasswordStore.h"
#include "app/Navigatore.h"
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
const QString kVecchiaErrata = QStringLiteral("Attenzione: vecchia password errata.");
const QString kNonConfermata = QStringLiteral(
    "Attenzione: la nuova password non è stata confermata correttamente. "
    "E' necessario reinserire entrambi i valori.");
const QString kCompletata = QStringLiteral("Modifica della password completata con successo.");
const QString kErroreModifica = QStringLiteral(
    "Attenzione: si è verificato un errore durante la procedura di modifica della password. "
    "Si consiglia di reinstallare il software.");
const QString kTroppoLunga = QStringLiteral(
    "Attenzione: la nuova password è troppo lunga. Può contenere al massimo 255 caratteri. "
    "La password non è stata modificata.");
const QString kCaratteriNonAmmessi = QStringLiteral(
    "Attenzione: la nuova password contiene caratteri che non possono essere memorizzati "
    "(sono ammesse solo le lettere, le cifre e i simboli dell'alfabeto latino, "
    "comprese le lettere accentate). La password non è stata modificata.");
}

TfrmCambiaPassword::TfrmCambiaPassword()
{
    QWidget *panel = setUpAccessWindow(this, QStringLiteral(" Cambia password"));
    // The cast holds because setUpAccessWindow gives the panel a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(panel->layout());

    shpSfondo = gradientBox(QStringLiteral("shpSfondo"), QColor(0x46, 0x82, 0xB4), Qt::white, panel);
    auto *upper = new QVBoxLayout(shpSfondo);
    upper->setContentsMargins(6, 6, 6, 16);
    upper->setSpacing(6);
    imgLogo = new PadlockBanner(
        QStringLiteral("Cambia password"),
        {QStringLiteral("Compila i campi qui sotto e premi OK per sostituire la password di accesso.")},
        shpSfondo);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    upper->addWidget(imgLogo, 0, Qt::AlignHCenter);

    auto *fields = new QVBoxLayout;
    fields->setContentsMargins(16, 0, 16, 0);
    fields->setSpacing(4);
    // Builds one caption with its field and fills the three members through references, so they
    // are valid for the connections made further down. HighlightedField becomes the parent of the
    // frame and the edit; shpSfondo is just their first one.
    auto addField = [&](QLabel *&label, const QString &caption, QFrame *&highlight, const QString &effName,
                        QLineEdit *&edit, const QString &editName) {
        label = new QLabel(caption, shpSfondo);
        label->setFont(labelFont());
        label->setStyleSheet(QStringLiteral("color: #1c3a5e; background: transparent;"));
        highlight = highlightFrame(effName, shpSfondo);
        edit = passwordEdit(editName, shpSfondo);
        fields->addWidget(label);
        fields->addWidget(new HighlightedField(highlight, edit, shpSfondo));
        fields->addSpacing(6);
    };
    addField(lblRigo05, QStringLiteral("Vecchia password:"), effPasswordOld, QStringLiteral("effPasswordOld"),
             txtPasswordOld, QStringLiteral("txtPasswordOld"));
    addField(lblRigo06, QStringLiteral("Nuova password:"), effPasswordNew, QStringLiteral("effPasswordNew"),
             txtPasswordNew, QStringLiteral("txtPasswordNew"));
    addField(lblRigo07, QStringLiteral("Conferma nuova password:"), effConferma, QStringLiteral("effConferma"),
             txtConferma, QStringLiteral("txtConferma"));
    upper->addLayout(fields);
    column->addWidget(shpSfondo);

    auto *buttons = new QHBoxLayout;
    cmdEsci = new QPushButton(QStringLiteral("Chiudi"), panel);
    cmdEsci->setObjectName(QStringLiteral("cmdEsci"));
    cmdOK = new QPushButton(QStringLiteral("OK"), panel);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // The fields start empty, so OK starts disabled; updateOK takes over from the first change.
    cmdOK->setEnabled(false);
    for (QPushButton *b : {cmdEsci, cmdOK}) {
        b->setFont(buttonFont());
        b->setMinimumSize(130, 32);
        // Enter moves between the fields; it never presses a button.
        b->setAutoDefault(false);
    }
    buttons->addWidget(cmdEsci);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    column->addLayout(buttons);

    lblMemory = new QLabel(this);
    lblMemory->setObjectName(QStringLiteral("lblMemory"));
    lblMemory->hide();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 18, 18, 18);
    outer->addWidget(panel);

    for (QLineEdit *edit : {txtPasswordOld, txtPasswordNew, txtConferma}) {
        // textChanged also covers pasting and clear(), which no key event would report. The event
        // filter is there mainly for Enter.
        connect(edit, &QLineEdit::textChanged, this, [this] { updateOK(); });
        edit->installEventFilter(this);
    }
    connect(cmdOK, &QPushButton::clicked, this, &TfrmCambiaPassword::cmdOKClick);
    connect(cmdEsci, &QPushButton::clicked, this, &TfrmCambiaPassword::cmdEsciClick);

    // Comes after the outer layout is filled, since the hint is computed from it. The larger value
    // wins in each direction: a hint of 490 by 420 gives 500 by 420.
    setFixedSize(sizeHint().expandedTo(QSize(500, 0)));
}

void TfrmCambiaPassword::FormShow()
{
    // Removes what an earlier visit may have left. Clearing a filled field emits textChanged, so
    // OK becomes disabled again as well.
    txtPasswordOld->clear();
    txtPasswordNew->clear();
    txtConferma->clear();
    lblMemory->clear();
    centreOnScreen(this);
    txtPasswordOld->setFocus();
}

bool TfrmCambiaPassword::FormClose()
{
    // The program is ending: nothing to come back to.
    if (navigatore().programmaTerminato())
        return true;
    // The login window hid itself when it opened this one, so it has to be brought back here.
    navigatore().mostraAccesso();
    return true;
}

void TfrmCambiaPassword::updateOK()
{
    // Looks just for missing text. Whether the old password is right and the new ones agree is
    // told after OK, not while typing.
    cmdOK->setEnabled(!TextRules::isBlank(txtPasswordOld->text()) && !TextRules::isBlank(txtPasswordNew->text())
                      && !TextRules::isBlank(txtConferma->text()));
}

bool TfrmCambiaPassword::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtPasswordOld || watched == txtPasswordNew || watched == txtConferma) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Key_Return is the main key, Key_Enter the one on the numeric keypad.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter walks the three fields in a ring; only OK runs the change.
                if (watched == txtPasswordOld)
                    txtPasswordNew->setFocus();
                else if (watched == txtPasswordNew)
                    txtConferma->setFocus();
                else
                    txtPasswordOld->setFocus();
                // The key is consumed here, so neither the edit nor the window acts on it as well.
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            updateOK();
        }
    }
    return PageWindow::eventFilter(watched, event);
}

// Checks and stores the change. Each check that fails returns before ScriviPassword, so the stored
// password stays as it was.
void TfrmCambiaPassword::cmdOKClick()
{
    try {
        // Read anew at each attempt, so the comparison uses what the store holds now.
        const QString stored = LeggiPassword();
        // The login window normalises typed text the same way, so what opens the program is also
        // accepted here as the old password.
        const QString old = PasswordStore::normalised(txtPasswordOld->text());
        // With no password stored nobody can prove to know it.
        if (old.isEmpty() || old != stored) {
            Ui::plain(this, kVecchiaErrata);
            txtPasswordOld->clear();
            txtPasswordOld->setFocus();
            return;
        }
        // These two are compared after trimming but before normalising, so a difference that
        // normalising might remove still counts as a failed confirmation.
        const QString newPassword = TextRules::trimmed(txtPasswordNew->text());
        const QString confirmation = TextRules::trimmed(txtConferma->text());
        // Two empty texts would be equal, so the test for empty is needed too. The disabled button
        // does not replace it, because this slot is public and can be called directly.
        if (newPassword.isEmpty() || newPassword != confirmation) {
            Ui::plain(this, kNonConfermata);
            txtPasswordNew->clear();
            txtConferma->clear();
            txtPasswordNew->setFocus();
            return;
        }
        // The limits are checked on the normalised text because that is exactly what gets written,
        // not the text as typed.
        const QString kept = PasswordStore::normalised(newPassword);
        // The store cannot give such a password back as typed: refusing it
        // now keeps the user from being locked out at the next login.
        const PasswordStore::Limit limit = PasswordStore::checkLimits(kept);
        if (limit != PasswordStore::Limit::Ok) {
            // Every result other than Ok and TooLong gets the message about characters, so a value
            // added to Limit would need its own case here.
            Ui::plain(this, limit == PasswordStore::Limit::TooLong ? kTroppoLunga : kCaratteriNonAmmessi);
            txtPasswordNew->clear();
            txtConferma->clear();
            txtPasswordNew->setFocus();
            return;
        }
        ScriviPassword(kept);
    } catch (const std::exception &) {
        // Failures in reading, checking and writing all arrive here. The window stays open with
        // the fields as typed, so the user can try again.
        Ui::plain(this, kErroreModifica);
        return;
    }
    // Reached when the write did not throw. Closing then goes through FormClose, which returns to
    // the login window.
    Ui::plain(this, kCompletata);
    close();
}

void TfrmCambiaPassword::cmdEsciClick() { close(); }
