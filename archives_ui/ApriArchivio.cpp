/*
 * Builds and runs the window that lists the archives of the store in use and lets the user open,
 * delete, back up or transfer one. Buttons do not open an archive themselves: they leave a mode in
 * the hidden label lblMemory, and FormClose reads it to choose the next window. FormShow resets
 * that mode and fills the list, so it must run before each use. Actions work on the selected list
 * item, except the transfer to the server, which offers the folder's archives in a dialog of its
 * own. Transfers do their work in builds with VELMORA_POSTGRES.
 */
#include "archives_ui/ApriArchivio.h"

#include "app/DepositoScelto.h"
#include "app/Guida.h"
#include "app/Navigatore.h"
#include "app/PictureButton.h"
#include "archive/DepositoArchivi.h"
#include "archives_ui/Aspetto.h"
#include "archives_ui/BackupRipristino.h"
#include "archives_ui/DepositoServer.h"
#include "archives_ui/SceltaTrasferimento.h"
#include "archive/DepositoArchiviFile.h"
#include "archive/NomeArchivio.h"
#include "backup/BackupAutomatico.h"
#include "platform/ProgramFolder.h"
#include "search_ui/AvanzamentoLettura.h"

#ifdef VELMORA_POSTGRES
#include "postgres/DepositoArchiviPostgres.h"
#include "postgres/TrasferimentoCartella.h"
#endif
#include "platform/Errors.h"
#include "text/LocaleSettings.h"
#include "text/TextRules.h"
#include "platform_ui/Ui.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QShortcut>

namespace {

const QString kElencoVuoto = QStringLiteral("Attenzione: l'elenco non contiene nessun archivio.");
const QString kSelezionaApri = QStringLiteral(
    "Attenzione: selezionare l'archivio dall'elenco prima di premere il pulsante Apri archivio.");
const QString kSelezionaElimina = QStringLiteral(
    "Attenzione: selezionare dall'elenco l'archivio da eliminare prima di premere il pulsante del cestino.");
const QString kConfermaElimina = QStringLiteral(
    "Si sta per eliminare l'archivio selezionato. Si ricorda che il file eliminato non potrà essere recuperato."
    "\r\n\r\nSi conferma l'eliminazione dell'archivio?");
// The server's name becomes part of the question, so that the user sees which store loses the
// archive. btnEliminaClick uses the fixed text above when that name is empty.
QString confermaEliminaSulServer(const QString &server)
{
    return QStringLiteral("Si sta per eliminare l'archivio selezionato dal server %1. Si ricorda che l'archivio "
                          "eliminato non potr\u00E0 essere recuperato.\r\n\r\nSi conferma l'eliminazione dell'archivio?")
        .arg(server);
}
const QString kEliminato = QStringLiteral("L'archivio è stato eliminato con successo.");
const QString kNonEliminato = QStringLiteral("Impossibile eliminare l'archivio selezionato.\r\n\r\n");
const QString kElencoIlleggibile = QStringLiteral(
    "Impossibile leggere l'elenco degli archivi nella cartella del programma.");

QString elencoIlleggibileSulServer(const QString &server)
{
    return QStringLiteral("Impossibile leggere l'elenco degli archivi sul server %1.").arg(server);
}

// The two modes kept in lblMemory. With "avvio" FormClose goes back to the start window; with
// "password" it goes on to the selected archive.
const QString kAvvio = QStringLiteral("avvio");
const QString kPassword = QStringLiteral("password");

// Entries keep the program's sorted-list order whatever the file system gives.
class VoceArchivio : public QListWidgetItem
{
public:
    // An entry carries two strings: the text shown, which the store composes, and the archive's
    // own name under UserRole. Whatever acts on an archive must take the name, through
    // nomeArchivio, and not the text.
    VoceArchivio(const QString &text, const QString &nome) : QListWidgetItem(text, nullptr, QListWidgetItem::UserType)
    {
        setData(Qt::UserRole, nome);
        QFont font(QStringLiteral("Courier New"));
        font.setPointSize(14);
        setFont(font);
        setForeground(Qt::black);
    }
    // The list has sorting enabled, so it places each added entry by this comparison. It compares
    // the shown texts, not the names under UserRole.
    bool operator<(const QListWidgetItem &other) const override
    {
        return TextRules::lessSorted(text(), other.text());
    }
};

// The moves between the folder and the server.
const QString kSuggerimentoVersoServer =
    QStringLiteral("Trasferisci sul server un archivio della cartella del programma (Alt+S)");
const QString kSuggerimentoVersoCartella =
    QStringLiteral("Trasferisci nella cartella del programma l'archivio selezionato (Alt+C)");
const QString kCartellaVuota = QStringLiteral(
    "Attenzione: la cartella del programma non contiene nessun archivio da trasferire sul server.");
const QString kCartellaIlleggibile = QStringLiteral(
    "Impossibile leggere l'elenco degli archivi nella cartella del programma.");
const QString kSelezionaVersoCartella = QStringLiteral(
    "Attenzione: selezionare dall'elenco l'archivio da trasferire prima di premere il pulsante "
    "Trasferisci nella cartella.");

QString testoConteggio(int n) { return QStringLiteral("Sono stati creati %1 archivi.").arg(n); }

}

// Builds the page from top to bottom, then connects the buttons and the shortcuts. The list stays
// empty and the count at 0 until FormShow reads the store.
TfrmApriArchivio::TfrmApriArchivio()
{
    // FormCreate
    LocaleSettings::apply();
    setWindowTitle(QStringLiteral(" Velmora - Emissione Buoni"));
    setWindowIcon(QIcon(QStringLiteral(":/app/images/icona.svg")));
    setMaximisedPage(true);
    setGradient(QColor(0x42, 0x7A, 0xA8), Qt::white);

    QFrame *panContainer = Aspetto::pannello(this, 980);
    auto *column = new QVBoxLayout(panContainer);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    // The line about transfers joins the other three only if a server store is there when the
    // window is built.
    Aspetto::intestazione(panContainer, column, QStringLiteral("Apertura archivio"),
                          QStringList{QStringLiteral("Selezionare l'archivio dall'elenco e premere il pulsante "
                                          "Apri archivio."),
                           QStringLiteral("L'icona del cestino elimina l'archivio selezionato."),
                           QStringLiteral("Il pulsante Annulla chiude la finestra senza aprire alcun archivio.")}
                              + (DepositoServer::deposito()
                                     ? QStringList{QStringLiteral(
                                           "Trasferisci sul server (Alt+S) copia sul server un archivio della cartella "
                                           "del programma; Trasferisci nella cartella (Alt+C) copia nella cartella "
                                           "l'archivio selezionato.")}
                                     : QStringList()));

    // The list area.
    QFrame *bkgSfondo03 = Aspetto::riquadroBianco(panContainer, QStringLiteral("bkgSfondo03"));
    auto *area = new QVBoxLayout(bkgSfondo03);
    area->setContentsMargins(14, 10, 14, 12);
    area->setSpacing(6);
    auto *tools = new QHBoxLayout;
    btnElimina = new PictureButton(QStringLiteral(":/archives_ui/images/cestino.svg"), QSize(44, 44),
                                   bkgSfondo03);
    btnElimina->setObjectName(QStringLiteral("btnElimina"));
    btnElimina->setHint(QStringLiteral("Elimina l'archivio selezionato"));
    btnElimina->setKeyboardReachable();
    imgGuida = Aspetto::pulsanteGuida(bkgSfondo03);
    tools->addWidget(btnElimina, 0, Qt::AlignTop);
    tools->addStretch(1);
    tools->addWidget(Aspetto::manoInGiu(bkgSfondo03), 0, Qt::AlignBottom);
    tools->addStretch(1);
    tools->addWidget(imgGuida, 0, Qt::AlignTop);
    area->addLayout(tools);

    auto *sfoBonificiEmessi = new QFrame(bkgSfondo03);
    sfoBonificiEmessi->setObjectName(QStringLiteral("sfoBonificiEmessi"));
    // The selector names the object because QListWidget and QLabel are QFrames too: a plain QFrame
    // rule would also reach the children of this frame. The name here must stay equal to the
    // objectName set above.
    sfoBonificiEmessi->setStyleSheet(QStringLiteral(
        "QFrame#sfoBonificiEmessi { background: #FFEBCD; border: 1px solid #e0c9a6; border-radius: 6px; }"));
    auto *frame = new QVBoxLayout(sfoBonificiEmessi);
    frame->setContentsMargins(12, 12, 12, 12);
    lstFiles = new QListWidget(sfoBonificiEmessi);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    // With single selection selectedItems holds one entry at most, which is what selezionato
    // relies on.
    lstFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    // Enabled before any entry is added, so riempiElenco can add the names in whatever order the
    // store gives them.
    lstFiles->setSortingEnabled(true);
    lstFiles->setMinimumHeight(250);
    // Entries stay black when selected too. A style sheet outranks the
    // palette, so the selection colours are set here, beside the rest.
    lstFiles->setStyleSheet(QStringLiteral(
        "QListWidget { background: white; border: 1px solid #d2b48c; border-radius: 4px; padding: 6px;"
        " color: black; selection-background-color: #87CEEB; selection-color: black; }"));
    frame->addWidget(lstFiles);
    area->addWidget(sfoBonificiEmessi, 1);

    lblCreati = new QLabel(testoConteggio(0), bkgSfondo03);
    lblCreati->setObjectName(QStringLiteral("lblCreati"));
    lblCreati->setStyleSheet(QStringLiteral(
        "color: green; font-family: 'Verdana', 'DejaVu Sans'; font-size: 12pt;"));
    area->addWidget(lblCreati, 0, Qt::AlignLeft);
    lblDeposito = new QLabel(DepositoScelto::indicazione(), bkgSfondo03);
    lblDeposito->setObjectName(QStringLiteral("lblDeposito"));
    lblDeposito->setStyleSheet(QStringLiteral(
        "color: #1f4e79; font-family: 'Verdana', 'DejaVu Sans'; font-size: 10pt; font-weight: bold;"));
    // With no text to show, the label is hidden and takes no room in the layout.
    lblDeposito->setVisible(!lblDeposito->text().isEmpty());
    area->addWidget(lblDeposito, 0, Qt::AlignLeft);
    // Both transfer buttons and their labels live in this one widget, so a single setVisible shows
    // or hides them together, and the shortcuts can ask it whether they apply.
    panTrasferimenti = new QWidget(bkgSfondo03);
    panTrasferimenti->setObjectName(QStringLiteral("panTrasferimenti"));
    auto *moves = new QHBoxLayout(panTrasferimenti);
    moves->setContentsMargins(0, 4, 0, 0);
    // Adds a button and its label to the row at once, so the order of the calls is the order on
    // screen. The stretch added between the two calls pushes the second pair to the right edge.
    auto pulsanteTrasferimento = [&](const QString &nome, const QString &immagine, const QString &suggerimento,
                                     const QString &testo) {
        auto *button = new PictureButton(immagine, QSize(40, 40), panTrasferimenti);
        button->setObjectName(nome);
        button->setHint(suggerimento);
        button->setKeyboardReachable();
        auto *label = new QLabel(testo, panTrasferimenti);
        label->setStyleSheet(QStringLiteral("color: #1f4e79; font-family: 'Verdana', 'DejaVu Sans'; font-size: 11pt;"
                                            " font-weight: bold;"));
        label->setToolTip(suggerimento);
        moves->addWidget(button);
        moves->addWidget(label);
        return button;
    };
    btnVersoServer = pulsanteTrasferimento(QStringLiteral("btnVersoServer"),
                                           QStringLiteral(":/archives_ui/images/verso_server.svg"),
                                           kSuggerimentoVersoServer, QStringLiteral("Trasferisci sul server"));
    moves->addStretch(1);
    btnVersoCartella = pulsanteTrasferimento(QStringLiteral("btnVersoCartella"),
                                             QStringLiteral(":/archives_ui/images/verso_cartella.svg"),
                                             kSuggerimentoVersoCartella, QStringLiteral("Trasferisci nella cartella"));
    area->addWidget(panTrasferimenti);
    // Without a server there is nothing to transfer to or from. FormShow asks again each time the
    // window is shown.
    panTrasferimenti->setVisible(DepositoServer::deposito() != nullptr);
    column->addWidget(bkgSfondo03, 1);

    // This label and the next are never shown: they hold the window's state, the archive's name
    // here and the closing mode in lblMemory.
    lblArchivio = new QLabel(panContainer);
    lblArchivio->setObjectName(QStringLiteral("lblArchivio"));
    lblArchivio->hide();
    lblMemory = new QLabel(kAvvio, panContainer);
    lblMemory->setObjectName(QStringLiteral("lblMemory"));
    lblMemory->hide();

    // Bottom band.
    QFrame *bkgSfondo06 = Aspetto::riquadroBianco(panContainer, QStringLiteral("bkgSfondo06"));
    auto *bottom = new QHBoxLayout(bkgSfondo06);
    bottom->setContentsMargins(14, 10, 14, 10);
    btnAnnulla = Aspetto::pulsanteImmagine(QStringLiteral("btnAnnulla"),
                                           QStringLiteral(":/archives_ui/images/btn_annulla.svg"),
                                           QStringLiteral("Torna alla finestra iniziale"), bkgSfondo06);
    btnApri = Aspetto::pulsanteImmagine(QStringLiteral("btnApri"), QStringLiteral(":/archives_ui/images/btn_apri.svg"),
                                        QStringLiteral("Apre l'archivio selezionato"), bkgSfondo06);
    bottom->addWidget(btnAnnulla);
    bottom->addStretch(1);
    // Backups of the selected archive (or of any other) are one click away.
    btnBackup = new PictureButton(QStringLiteral(":/app/images/backup.svg"), QSize(44, 44), bkgSfondo06);
    btnBackup->setObjectName(QStringLiteral("btnBackup"));
    btnBackup->setHint(QStringLiteral("Backup e ripristino"));
    btnBackup->setToolTip(QStringLiteral("Backup e ripristino"));
    btnBackup->setKeyboardReachable();
    auto *lblBackup = new QLabel(QStringLiteral("Backup e ripristino"), bkgSfondo06);
    lblBackup->setStyleSheet(QStringLiteral("color: #1f4e79; font-family: 'Verdana', 'DejaVu Sans'; font-size: 11pt;"
                                            " font-weight: bold;"));
    bottom->addWidget(btnBackup);
    bottom->addWidget(lblBackup);
    bottom->addStretch(1);
    bottom->addWidget(btnApri);
    column->addWidget(bkgSfondo06);

    // The panel sits in the one cell of this grid with AlignCenter, so it stays in the middle of a
    // maximised page instead of stretching over it.
    auto *outer = new QGridLayout(this);
    outer->addWidget(panContainer, 0, 0, Qt::AlignCenter);

    connect(btnApri, &PictureButton::clicked, this, &TfrmApriArchivio::btnApriClick);
    connect(btnElimina, &PictureButton::clicked, this, &TfrmApriArchivio::btnEliminaClick);
    connect(btnAnnulla, &PictureButton::clicked, this, &TfrmApriArchivio::btnAnnullaClick);
    connect(imgGuida, &PictureButton::clicked, this, &TfrmApriArchivio::imgGuidaClick);
    connect(btnBackup, &PictureButton::clicked, this, &TfrmApriArchivio::btnBackupClick);
    connect(btnVersoServer, &PictureButton::clicked, this, &TfrmApriArchivio::btnVersoServerClick);
    connect(btnVersoCartella, &PictureButton::clicked, this, &TfrmApriArchivio::btnVersoCartellaClick);
    // Each shortcut is paired with the button it stands for, and the hints of those buttons and
    // the heading's help text name the same keys. A key changed here must be changed there too.
    const struct { QKeySequence keys; PictureButton *button; } scorciatoie[] = {
        {QKeySequence(Qt::ALT | Qt::Key_S), btnVersoServer},
        {QKeySequence(Qt::ALT | Qt::Key_C), btnVersoCartella},
    };
    for (const auto &s : scorciatoie) {
        auto *shortcut = new QShortcut(s.keys, this);
        // Copied by value into the lambda, which runs long after the table and the loop variable
        // are gone.
        PictureButton *button = s.button;
        // The shortcut belongs to the window, so it also fires while the transfer row is hidden;
        // the visibility test makes it do nothing then. It clicks the button instead of calling
        // the slot, so keyboard and mouse take the same path.
        connect(shortcut, &QShortcut::activated, button, [this, button] {
            if (panTrasferimenti->isVisible())
                button->click();
        });
    }
}

// Reads what the constructor of VoceArchivio stored. The entry must not be null, so callers test
// the result of selezionato first.
QString TfrmApriArchivio::nomeArchivio(const QListWidgetItem *voce) { return voce->data(Qt::UserRole).toString(); }

// Asks for the selection and not for the current item, because in Qt an entry can be current, for
// instance when the list gets the focus, without being selected. Null means that the user has
// picked nothing.
QListWidgetItem *TfrmApriArchivio::selezionato() const
{
    const QList<QListWidgetItem *> items = lstFiles->selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

// Reads the store again and rebuilds the list. When the reading fails, the count keeps its earlier
// text, and the user is told only if reportFailure is set: the refill after a deletion sets it,
// while the first showing, a backup and a transfer do not.
void TfrmApriArchivio::riempiElenco(bool reportFailure)
{
    // This deletes the entries, so a QListWidgetItem pointer taken before the call is dead after
    // it. Callers must read the name they need first.
    lstFiles->clear();
    bool ok = true;
    DepositoArchivi &deposito = DepositoScelto::deposito();
    for (const QString &nome : deposito.nomi(&ok))
        lstFiles->addItem(new VoceArchivio(deposito.voceElenco(nome), nome));
    // Nothing is left selected, so opening or deleting always needs a choice made on the list as
    // it is now.
    lstFiles->clearSelection();
    lstFiles->setCurrentItem(nullptr);
    if (ok)
        lblCreati->setText(testoConteggio(lstFiles->count()));
    else if (reportFailure) {
        // An empty server name means that the message speaks of the program folder.
        const QString server = DepositoServer::nome();
        Ui::error(this, server.isEmpty() ? kElencoIlleggibile : elencoIlleggibileSulServer(server));
    }
}

// Puts the window back to its starting state. The mode must be reset here: left at "password" by
// an earlier opening, it would make Annulla open an archive instead of going back to the start
// window.
void TfrmApriArchivio::FormShow()
{
    lblMemory->setText(kAvvio);
    panTrasferimenti->setVisible(DepositoServer::deposito() != nullptr);
    riempiElenco(false);
    // The keyboard starts in the list: arrows pick an archive, Tab reaches the buttons.
    lstFiles->setFocus();
}

// An empty list and a missing choice get different warnings, and both leave the window open with
// the mode unchanged.
void TfrmApriArchivio::btnApriClick()
{
    if (lstFiles->count() == 0) {
        Ui::warning(this, kElencoVuoto);
        return;
    }
    QListWidgetItem *item = selezionato();
    if (!item) {
        Ui::warning(this, kSelezionaApri);
        return;
    }
    lblArchivio->setText(nomeArchivio(item));
    // Set before close(), because FormClose decides by this mode where to go. Were it still
    // "avvio", the start window would appear instead of the archive.
    lblMemory->setText(kPassword);
    close();
}

// Deletes the selected archive from the store in use, after an explicit Yes. Success and an
// IoError both end in the same place: mode and name reset, list read again.
void TfrmApriArchivio::btnEliminaClick()
{
    if (lstFiles->count() == 0) {
        Ui::warning(this, kElencoVuoto);
        return;
    }
    QListWidgetItem *item = selezionato();
    if (!item) {
        Ui::warning(this, kSelezionaElimina);
        return;
    }
    // Decides the wording of the question only; the deletion itself goes to the store that
    // DepositoScelto gives.
    const QString server = DepositoServer::nome();
    if (Ui::confirmIrreversible(this, server.isEmpty() ? kConfermaElimina : confermaEliminaSulServer(server))
        != Ui::Answer::Yes)
        return;
    lblArchivio->setText(nomeArchivio(item));
    try {
        DepositoScelto::deposito().elimina(nomeArchivio(item));
        Ui::information(this, kEliminato);
    } catch (const IoError &e) {
        Ui::error(this, kNonEliminato + e.message());
    }
    lblMemory->setText(kAvvio);
    lblArchivio->clear();
    // Failure is reported here, since an unreadable list would otherwise look like one emptied by
    // the deletion. The item pointer is no longer valid after this.
    riempiElenco(true);
}

// The mode is still "avvio" from FormShow, so closing leads back to the start window.
void TfrmApriArchivio::btnAnnullaClick() { close(); }

// Unlike the other actions on an archive, this one needs no selection: with none it passes an
// empty name.
void TfrmApriArchivio::btnBackupClick()
{
    QListWidgetItem *item = selezionato();
    ApriBackup(this, item ? nomeArchivio(item) : QString());
    // A restore or an import may have brought an archive back.
    riempiElenco(false);
}

// Copies an archive of the folder to the server, replacing the one of the same name if the user
// agrees. The source is chosen in a dialog, so the selection in the list plays no part. Each early
// return happens before anything is backed up or transferred.
void TfrmApriArchivio::btnVersoServerClick()
{
#ifdef VELMORA_POSTGRES
    DepositoArchiviPostgres *server = DepositoServer::deposito();
    if (!server)
        return;
    const QString dove = server->hostDatabase();
    bool ok = true;
    // Asks the file store directly, because the list on screen shows the store in use, which may
    // be the server.
    const QStringList file = DepositoArchiviFile().nomi(&ok);
    if (!ok) {
        Ui::error(this, kCartellaIlleggibile);
        return;
    }
    if (file.isEmpty()) {
        Ui::warning(this, kCartellaVuota);
        return;
    }
    // The same flag serves both readings: it is tested right after each, so an unreadable server
    // list is never taken for one without archives.
    const QStringList sulServer = server->nomi(&ok);
    if (!ok) {
        Ui::error(this, elencoIlleggibileSulServer(dove));
        return;
    }
    // The dialog gets both lists, so it can tell whether the chosen name is already on the server.
    TfrmSceltaTrasferimento scelta(this, dove, file, sulServer);
    // An accepted dialog with no name chosen counts as a cancellation.
    if (Ui::exec(&scelta) != QDialog::Accepted || scelta.scelto().isEmpty())
        return;
    const QString nome = scelta.scelto();
    // Decides three things below: whether to ask, whether to make a backup first, and whether the
    // transfer may replace.
    const bool sostituisci = scelta.sceltoSulServer();
    // Run again on an archive the server has, nothing is added: the user
    // decides whether the folder's replaces the server's.
    if (sostituisci
        && Ui::confirmIrreversible(
               this, QStringLiteral("Sul server %1 esiste gi\u00E0 un archivio %2.\r\n\r\nSostituirlo con l'archivio "
                                    "della cartella del programma? Prima della sostituzione viene salvato un backup "
                                    "dell'archivio sul server.\r\n\r\nRispondendo No l'archivio sul server resta "
                                    "com'\u00E8.")
                         .arg(dove, nome))
               != Ui::Answer::Yes)
        return;
    // Composed before the try block, because the handler below needs it and cannot see names
    // declared inside the block.
    const QString fallito = QStringLiteral("Impossibile trasferire l'archivio %1 sul server %2.\r\n\r\n").arg(nome, dove);
    // When replacing, the backup comes first and in the same block: if it throws, the transfer is
    // skipped and the server's archive has not been replaced.
    try {
        if (sostituisci)
            server->salvaBackup(nome, BackupAutomatico::conservati());
        // Created after the backup, so it covers the transfer alone. An exception destroys it
        // before a handler runs, so the messages for a cancelled or failed transfer appear with
        // the progress already gone.
        AvanzamentoLettura avanzamento(this, QStringLiteral("Trasferimento dell'archivio %1 sul server in corso...").arg(nome));
        // The lambda hands the progress's answer back to the transfer at each call. The number
        // returned is the count of records shown to the user.
        const int schede = TrasferimentoCartella::versoServer(
            *server, nome, [&](int fatte, int totale) { return avanzamento(fatte, totale); }, sostituisci);
        Ui::information(this, QStringLiteral("L'archivio %1 \u00E8 stato trasferito sul server %2 (%3 schede).")
                                   .arg(nome, dove)
                                   .arg(schede));
    } catch (const TrasferimentoAnnullato &) {
        // A cancellation is the user's own choice, so it is told as information and not as an
        // error.
        Ui::information(this, QStringLiteral("Trasferimento annullato: sul server non \u00E8 stato scritto nulla."));
    } catch (const VelmoraError &e) {
        Ui::error(this, fallito + e.message());
    }
    // Reached after success, cancellation and failure alike, so the list follows the store
    // whatever happened. A failed reading is not reported, as the user has just had a message.
    riempiElenco(false);
#endif
}

// Copies the selected archive from the server to a file in the program folder. Here the source is
// the entry selected in the list, so an empty list and a missing choice are caught first, as when
// opening.
void TfrmApriArchivio::btnVersoCartellaClick()
{
#ifdef VELMORA_POSTGRES
    DepositoArchiviPostgres *server = DepositoServer::deposito();
    if (!server)
        return;
    if (lstFiles->count() == 0) {
        Ui::warning(this, kElencoVuoto);
        return;
    }
    QListWidgetItem *item = selezionato();
    if (!item) {
        Ui::warning(this, kSelezionaVersoCartella);
        return;
    }
    const QString nome = nomeArchivio(item);
    // As a file the archive meets the folder's rule on names.
    if (const QString troppoLungo = NomeArchivio::avvisoTroppoLungo(nome, ProgramFolder::path()); !troppoLungo.isEmpty()) {
        Ui::warning(this, troppoLungo);
        return;
    }
    // The file name as the user is to see it, used in the question and in the final message. The
    // stores and the transfer work with nome.
    const QString file = TrasferimentoCartella::fileMostrato(nome);
    // Looked up in the folder under the archive's own name. As in the other direction, the answer
    // governs the question, the backup and the replacement.
    const bool sostituisci = DepositoArchiviFile().esiste(nome);
    if (sostituisci
        && Ui::confirmIrreversible(
               this, QStringLiteral("Nella cartella del programma esiste gi\u00E0 il file %1.\r\n\r\nSostituirlo con "
                                    "l'archivio del server? Prima della sostituzione viene salvato un backup del file."
                                    "\r\n\r\nRispondendo No il file resta com'\u00E8.")
                         .arg(file))
               != Ui::Answer::Yes)
        return;
    const QString fallito =
        QStringLiteral("Impossibile trasferire l'archivio %1 nella cartella del programma.\r\n\r\n").arg(nome);
    // The existing file is backed up before the transfer starts, and an exception from the backup
    // leaves the block before versoCartella is called.
    try {
        if (sostituisci)
            DepositoArchiviFile().salvaBackup(nome, BackupAutomatico::conservati());
        AvanzamentoLettura avanzamento(this,
                                       QStringLiteral("Trasferimento dell'archivio %1 nella cartella in corso...").arg(nome));
        const int schede = TrasferimentoCartella::versoCartella(
            *server, nome, [&](int fatte, int totale) { return avanzamento(fatte, totale); }, sostituisci);
        Ui::information(this, QStringLiteral("L'archivio %1 \u00E8 stato trasferito nella cartella del programma "
                                             "(file %2, %3 schede).")
                                   .arg(nome, file)
                                   .arg(schede));
    } catch (const TrasferimentoAnnullato &) {
        Ui::information(this, QStringLiteral("Trasferimento annullato: nella cartella non \u00E8 stato scritto nulla."));
    } catch (const VelmoraError &e) {
        Ui::error(this, fallito + e.message());
    }
#endif
}

void TfrmApriArchivio::imgGuidaClick() { ApriGuida(this, HelpTopic::GestioneArchivi); }

// Chooses the next window by the mode in lblMemory. True means that a window was asked for; any
// mode other than the two known ones goes nowhere and gives false.
bool TfrmApriArchivio::FormClose()
{
    const QString mode = TextRules::trimmed(lblMemory->text());
    if (mode == kAvvio) {
        navigatore().mostraAvvio();
        return true;
    }
    if (mode == kPassword) {
        // The selection is read again instead of taking the name left in lblArchivio, so the
        // archive opened is the one selected at the moment of closing.
        QListWidgetItem *item = selezionato();
        if (!item) {
            // The choice is gone; going back to the start is the only safe road.
            lblMemory->setText(kAvvio);
            navigatore().mostraAvvio();
            return true;
        }
        // Brings the label in line with the archive about to open, in case the selection changed
        // after btnApriClick wrote it.
        lblArchivio->setText(nomeArchivio(item));
        navigatore().apriPostazione(nomeArchivio(item));
        return true;
    }
    return false;
}
