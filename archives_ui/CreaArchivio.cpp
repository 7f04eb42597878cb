/*
 * Shows the page that creates a new archive: the user types a name, it is checked, and the store
 * in use creates the archive. Typing is filtered twice, by the event filter for keys and by the
 * field's validator, and btnApplicaClick checks the whole name again before going to the store.
 * The messages depend on whether the store is the program folder or a server, which an empty or
 * filled server name tells apart. Both buttons can end in close(), and FormClose brings back the
 * start window.
 */
#include "archives_ui/CreaArchivio.h"

#include "app/DepositoScelto.h"
#include "app/Guida.h"
#include "app/Navigatore.h"
#include "app/PictureButton.h"
#include "archive/DepositoArchivi.h"
#include "archives_ui/Aspetto.h"
#include "archives_ui/DepositoServer.h"
#include "archive/NomeArchivio.h"
#include "platform/ProgramFolder.h"
#include "platform/Errors.h"
#include "text/LocaleSettings.h"
#include "text/TextRules.h"
#include "platform_ui/Ui.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kNomeMancante = QStringLiteral(
    "Attenzione: per creare un nuovo archivio è necessario indicare il suo nome.");
const QString kNomeUsato = QStringLiteral(
    "Attenzione: il nome dell'archivio indicato è già stato utilizzato in precedenza.\r\n\r\n"
    "Inserire un nome diverso oppure, se si desidera gestire i buoni pasto relativi a un archivio già creato, "
    "premere il pulsante Emissione buoni.");
const QString kCreato = QStringLiteral(
    "Il file relativo al nuovo archivio è stato creato con successo.\r\n\r\n"
    "E' ora possibile visualizzarlo nell'elenco degli archivi esistenti premendo il pulsante Emissione buoni.");
// Ends in a blank line because the reason is appended to it, either from the name check or from
// the exception. The server variant below follows the same shape.
const QString kNonCreato = QStringLiteral("Impossibile creare il file del nuovo archivio.\r\n\r\n");
// On a server there is no file: the messages name the server.
QString creatoSulServer(const QString &server)
{
    return QStringLiteral("Il nuovo archivio \u00E8 stato creato con successo sul server %1.\r\n\r\n"
                          "E' ora possibile visualizzarlo nell'elenco degli archivi esistenti premendo il pulsante "
                          "Emissione buoni.")
        .arg(server);
}
QString nonCreatoSulServer(const QString &server)
{
    return QStringLiteral("Impossibile creare il nuovo archivio sul server %1.\r\n\r\n").arg(server);
}

}

TfrmCreaArchivio::TfrmCreaArchivio()
{
    // FormCreate
    LocaleSettings::apply();
    setWindowTitle(QStringLiteral(" Velmora - Creazione nuovo archivio"));
    setWindowIcon(QIcon(QStringLiteral(":/app/images/icona.svg")));
    setMaximisedPage(true);
    setGradient(QColor(0x42, 0x7A, 0xA8), Qt::white);

    QFrame *panContainer = Aspetto::pannello(this, 980);
    auto *column = new QVBoxLayout(panContainer);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    Aspetto::intestazione(panContainer, column, QStringLiteral("Creazione nuovo archivio"),
                          {QStringLiteral("Digitare nel riquadro sottostante il nome del nuovo archivio "
                                          "e fare clic sul pulsante Applica e chiudi."),
                           QStringLiteral("Il nome sarà visualizzato nell'elenco degli archivi che si apre "
                                          "con il pulsante Emissione buoni."),
                           QStringLiteral("Il pulsante Annulla chiude la finestra senza creare alcun archivio.")});

    // Working area: the photograph at the left, the name field at the right.
    QFrame *bkgSfondo03 = Aspetto::riquadroBianco(panContainer, QStringLiteral("bkgSfondo03"));
    auto *work = new QHBoxLayout(bkgSfondo03);
    work->setContentsMargins(14, 14, 14, 14);
    work->setSpacing(14);
    auto *icoIcona02 = new QLabel(bkgSfondo03);
    icoIcona02->setObjectName(QStringLiteral("icoIcona02"));
    icoIcona02->setPixmap(renderPicture(QStringLiteral(":/archives_ui/images/ristorante.svg"), QSize(198, 234)));
    work->addWidget(icoIcona02, 0, Qt::AlignVCenter);

    QFrame *bkgSfondo04 = Aspetto::riquadroBianco(bkgSfondo03, QStringLiteral("bkgSfondo04"));
    // Setting a style sheet replaces the one riquadroBianco gave this box, so the white background
    // and the rounding are repeated along with the new border.
    bkgSfondo04->setStyleSheet(QStringLiteral(
        "QFrame#bkgSfondo04 { background: white; border: 1px solid #c9dcee; border-radius: 6px; }"));
    auto *field = new QVBoxLayout(bkgSfondo04);
    field->setContentsMargins(16, 10, 10, 18);
    auto *helpRow = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("Nome del nuovo archivio"), bkgSfondo04);
    caption->setStyleSheet(QStringLiteral(
        "color: #1f4e79; font-family: 'Verdana', 'DejaVu Sans'; font-size: 13pt; font-weight: bold;"));
    imgGuida = Aspetto::pulsanteGuida(bkgSfondo04);
    helpRow->addWidget(caption, 1, Qt::AlignBottom);
    helpRow->addWidget(imgGuida, 0, Qt::AlignTop);
    field->addLayout(helpRow);
    field->addStretch(1);
    field->addWidget(Aspetto::manoInGiu(bkgSfondo04), 0, Qt::AlignHCenter);

    auto *bkgFile = new QFrame(bkgSfondo04);
    bkgFile->setObjectName(QStringLiteral("bkgFile"));
    bkgFile->setStyleSheet(QStringLiteral(
        "QFrame#bkgFile { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #4682B4, stop:1 #ffffff);"
        " border-radius: 6px; }"));
    auto *strip = new QHBoxLayout(bkgFile);
    strip->setContentsMargins(18, 12, 18, 12);
    txtFile = new QLineEdit(bkgFile);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    txtFile->setMaxLength(NomeArchivio::kLunghezzaMassima);
    // The field is the validator's parent and destroys it; setValidator alone would not take
    // ownership.
    txtFile->setValidator(new NomeArchivioValidator(txtFile));
    txtFile->setPlaceholderText(QStringLiteral("es. Mensa aziendale"));
    // The window sees the field's events before the field does, which lets eventFilter drop keys
    // and change the colour on focus.
    txtFile->installEventFilter(this);
    strip->addWidget(txtFile);
    field->addWidget(bkgFile);
    field->addStretch(1);
    work->addWidget(bkgSfondo04, 1);
    column->addWidget(bkgSfondo03);

    // Never shown: it carries the name of the created archive. It is emptied at the start of each
    // attempt and filled only once creation has succeeded.
    lblArchivio = new QLabel(panContainer);
    lblArchivio->setObjectName(QStringLiteral("lblArchivio"));
    lblArchivio->hide();

    // Bottom band.
    QFrame *bkgSfondo05 = Aspetto::riquadroBianco(panContainer, QStringLiteral("bkgSfondo05"));
    auto *bottom = new QHBoxLayout(bkgSfondo05);
    bottom->setContentsMargins(14, 10, 14, 10);
    btnAnnulla = Aspetto::pulsanteImmagine(QStringLiteral("btnAnnulla"),
                                           QStringLiteral(":/archives_ui/images/btn_annulla.svg"),
                                           QStringLiteral("Esce senza creare un archivio"), bkgSfondo05);
    btnApplica = Aspetto::pulsanteImmagine(QStringLiteral("btnApplica"),
                                           QStringLiteral(":/archives_ui/images/btn_applica.svg"),
                                           QStringLiteral("Crea il nuovo archivio"), bkgSfondo05);
    bottom->addWidget(btnAnnulla);
    bottom->addStretch(1);
    bottom->addWidget(btnApplica);
    column->addWidget(bkgSfondo05);

    // Centring in the single grid cell keeps the panel at its own size in the maximised window,
    // with the gradient visible around it.
    auto *outer = new QGridLayout(this);
    outer->addWidget(panContainer, 0, 0, Qt::AlignCenter);

    connect(btnApplica, &PictureButton::clicked, this, &TfrmCreaArchivio::btnApplicaClick);
    connect(btnAnnulla, &PictureButton::clicked, this, &TfrmCreaArchivio::btnAnnullaClick);
    connect(imgGuida, &PictureButton::clicked, this, &TfrmCreaArchivio::imgGuidaClick);

    txtFileApplyStyleLookup();
}

// Rebuilds the field's whole style sheet with the given background, so border and font stay the
// same between the focused and the resting look.
void TfrmCreaArchivio::setFieldLook(const char *fill)
{
    txtFile->setStyleSheet(QStringLiteral(
        "QLineEdit { background-color: %1; border: 2px solid #87CEEB; border-radius: 4px; padding: 4px 8px;"
        " color: black; font-family: 'Verdana', 'DejaVu Sans'; font-size: 16pt; font-weight: bold; }")
                               .arg(QLatin1String(fill)));
}

void TfrmCreaArchivio::txtFileApplyStyleLookup() { setFieldLook("#F0F8FF"); }

// Yellow marks the field as having the focus; txtFileExit puts the resting colour back.
void TfrmCreaArchivio::txtFileEnter() { setFieldLook("#FFFF00"); }

void TfrmCreaArchivio::txtFileExit() { setFieldLook("#F0F8FF"); }

// Returns true when the key must go no further. One refused character in the key's text is enough
// to drop the whole event, while keys without text, such as the arrows, skip the loop and reach
// the field. Pasted text does not arrive here character by character, so the validator and the
// check in btnApplicaClick have to cover it.
bool TfrmCreaArchivio::txtFileKeyDown(QKeyEvent *event)
{
    // Enter neither creates the archive nor moves on: only the button does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return true;
    // Control characters are left to the edit (Tab moves on, Backspace
    // deletes); the validator keeps any that would land in the name out.
    for (QChar c : event->text())
        if (NomeArchivio::caratteriRifiutati().contains(c))
            return true;
    return false;
}

bool TfrmCreaArchivio::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtFile) {
        switch (event->type()) {
        case QEvent::KeyPress:
            // The cast holds because a KeyPress event is always a QKeyEvent. Only this case can
            // stop an event.
            if (txtFileKeyDown(static_cast<QKeyEvent *>(event)))
                return true;
            break;
        case QEvent::FocusIn:
            // The focus cases change the colour and then let the event continue, since the field
            // needs it to start or stop its cursor.
            txtFileEnter();
            break;
        case QEvent::FocusOut:
            txtFileExit();
            break;
        default:
            break;
        }
    }
    return PageWindow::eventFilter(watched, event);
}

void TfrmCreaArchivio::FormShow()
{
    // Each showing starts with an empty field, so a name from an earlier visit does not reappear.
    txtFile->clear();
    txtFile->setFocus();
}

// Checks run from cheapest to dearest: empty name, invalid name, path length, then the store. Each
// failure shows its message and leaves the window open with the text still in the field.
void TfrmCreaArchivio::btnApplicaClick()
{
    lblArchivio->clear();
    // Outer spaces are not part of the name: "  Mensa " becomes "Mensa", and a field of spaces
    // counts as empty.
    const QString nome = TextRules::trimmed(txtFile->text());
    if (nome.isEmpty()) {
        Ui::warning(this, kNomeMancante);
        txtFile->setFocus();
        return;
    }
    const QString server = DepositoServer::nome();
    // Chosen before the checks because two failures share it, an invalid name and an IoError from
    // the store.
    const QString nonCreato = server.isEmpty() ? kNonCreato : nonCreatoSulServer(server);
    const QString motivo = NomeArchivio::motivoNonValido(nome);
    // An empty reason means the name is valid; otherwise the reason is shown after the opening
    // sentence.
    if (!motivo.isEmpty()) {
        Ui::error(this, nonCreato + motivo);
        txtFile->setFocus();
        return;
    }
    // The limit of the folder's paths means nothing to a server, which
    // takes any name the field holds.
    const QString troppoLungo = server.isEmpty() ? NomeArchivio::avvisoTroppoLungo(nome, ProgramFolder::path()) : QString();
    if (!troppoLungo.isEmpty()) {
        Ui::warning(this, troppoLungo);
        txtFile->setFocus();
        return;
    }
    DepositoArchivi &deposito = DepositoScelto::deposito();
    try {
        // Asked before creating, so that a name already in use gets its own advice instead of a
        // general failure. Both calls share the try, so an IoError from either ends in the same
        // message.
        if (deposito.esiste(nome)) {
            Ui::warning(this, kNomeUsato);
            return;
        }
        deposito.crea(nome);
        // Reached only if crea did not throw, so a filled label means the archive exists.
        lblArchivio->setText(nome);
    } catch (const IoError &e) {
        // The name stays in the field so the user can correct it.
        Ui::error(this, nonCreato + e.message());
        txtFile->setFocus();
        return;
    }
    // The message comes before close(), so the user reads it on this page rather than over the
    // start window.
    Ui::information(this, server.isEmpty() ? kCreato : creatoSulServer(server));
    close();
}

void TfrmCreaArchivio::btnAnnullaClick() { close(); }

void TfrmCreaArchivio::imgGuidaClick() { ApriGuida(this, HelpTopic::GestioneArchivi); }

bool TfrmCreaArchivio::FormClose()
{
    // The return to the start window lives here rather than in the buttons, so creating and
    // cancelling share it.
    navigatore().mostraAvvio();
    return true;
}
