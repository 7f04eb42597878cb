/*
 * Runs the backup window: it lists an archive's backups and makes, restores, copies or imports one
 * through the store that DepositoScelto returns. Filling flows one way, from riempiArchivi to the
 * archive box and then to riempiBackup for the list. Each row carries the store's own key for its
 * backup, which backupScelto hands to the restore and copy buttons. Actions that can change what
 * is stored refill the lists from the store, so the window keeps no separate copy of that state.
 */
#include "archives_ui/BackupRipristino.h"

#include "app/Guida.h"
#include "app/PictureButton.h"
#include "app/DepositoScelto.h"
#include "archive/DepositoArchivi.h"
#include "archives_ui/Aspetto.h"
#include "backup/BackupAutomatico.h"
#include "backup/Ripristino.h"
#include "text/TextRules.h"
#include "platform_ui/Ui.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Beside the backup (Qt::UserRole), the name its copy takes.
constexpr int kFileBackup = Qt::UserRole + 1;

const QString kNessunArchivio = QStringLiteral("Attenzione: non c'\u00E8 nessun archivio di cui fare il backup.");
const QString kSelezionaBackup =
    QStringLiteral("Attenzione: selezionare dall'elenco il backup prima di premere il pulsante.");
const QString kConfermaRipristino = QStringLiteral(
    "Si sta per ripristinare l'archivio %1 com'era il %2: l'archivio, i suoi dati predefiniti e i suoi loghi "
    "attuali saranno sostituiti.\r\nPrima del ripristino viene eseguito un backup dello stato attuale."
    "\r\n\r\nSi conferma il ripristino?");

// The questions a restore may ask, put to the user.
Ripristino::Scelte scelteDellUtente(QWidget *parent)
{
    // The callbacks hold the parent pointer, not the widget, so the window must outlive the object
    // returned here. The callers pass it straight into the store call, while the dialog is still
    // alive.
    Ripristino::Scelte scelte;
    scelte.riapplica = [parent](const QList<Ripristino::Incasso> &incassi) {
        // Any answer other than No counts as consent, so the vouchers stay marked as collected
        // unless the user refuses.
        return Ui::confirm(parent,
                           QStringLiteral("Dopo la data del backup sono stati incassati questi buoni pasto, che nel "
                                          "backup risultano non incassati:\r\n\r\n")
                               + Ripristino::elencoIncassi(incassi)
                               + QStringLiteral("\r\n\r\nSi vuole che restino segnati come incassati? Rispondendo "
                                                "No risulteranno non incassati; il registro degli incassi li "
                                                "conserva comunque."))
               != Ui::Answer::No;
    };
    scelte.sostituisciChiave = [parent](const QString &domanda) {
        // The opposite default from the question above: only a plain Yes agrees, and any other
        // answer refuses the replacement.
        return Ui::confirmIrreversible(parent, domanda) == Ui::Answer::Yes;
    };
    return scelte;
}

// The success message, and what the restore did beyond the files.
QString conResoconto(const QString &testo, const Ripristino::Resoconto &resoconto)
{
    const QString altro = Ripristino::messaggio(resoconto);
    // With nothing extra to report the text comes back unchanged, without trailing blank lines.
    return altro.isEmpty() ? testo : testo + QStringLiteral("\r\n\r\n") + altro;
}

// Sizes below 1,048,576 bytes are shown in KB and the rest in MB, with one decimal and the Italian
// comma whatever the system locale: 1536 bytes gives "1,5 KB" and 1,572,864 gives "1,5 MB".
// Dividing as double keeps the fraction that integer division would drop.
QString testoDimensione(qint64 bytes)
{
    const QLocale it(QLocale::Italian, QLocale::Italy);
    if (bytes < 1024 * 1024)
        return it.toString(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    return it.toString(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

PictureButton *pulsanteTesto(const QString &name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new PictureButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setHint(hint);
    b->setAlignment(Qt::AlignCenter);
    // A minimum rather than a fixed size: short captions such as Chiudi get a full-sized button,
    // while longer ones can widen theirs.
    b->setMinimumSize(150, 44);
    b->setStyleSheet(QStringLiteral(
        "QLabel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5b9bd5, stop:1 #2e6da4);"
        " color: white; font-family: 'Verdana', 'DejaVu Sans'; font-size: 11pt; font-weight: bold;"
        " border-radius: 6px; padding: 4px 12px; }"));
    b->setKeyboardReachable();
    return b;
}

}

// Builds the widgets, connects them, finishes any interrupted restore and only then reads the
// archives. The order matters at the end: the lists must show the store as it is after those
// restores, and riempiArchivi needs the combo box, the list and the label to exist.
TfrmBackup::TfrmBackup(QWidget *owner, const QString &scelto)
    : DialogWindow(owner)
{
    setWindowTitle(QStringLiteral(" Backup e ripristino"));
    GuidaConF1(this, HelpTopic::BackupRipristino);
    setWindowIcon(QIcon(QStringLiteral(":/app/images/icona.svg")));
    centreOnOwner(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    Aspetto::intestazione(this, column, QStringLiteral("Backup e ripristino"),
                          {QStringLiteral("Scegliere l'archivio: l'elenco mostra i suoi backup, dal pi\u00F9 recente."),
                           QStringLiteral("Ripristina rimette l'archivio, i dati predefiniti e i loghi del backup "
                                          "selezionato."),
                           QStringLiteral("Copia su\u2026 salva il backup selezionato in un'altra cartella "
                                          "(una chiavetta USB).")});

    QFrame *box = Aspetto::riquadroBianco(this, QStringLiteral("bkgElenco"));
    auto *area = new QVBoxLayout(box);
    area->setContentsMargins(14, 10, 14, 10);
    auto *row = new QHBoxLayout;
    auto *lblArchivio = new QLabel(QStringLiteral("&Archivio:"), box);
    lblArchivio->setStyleSheet(QStringLiteral("font-family: 'Verdana', 'DejaVu Sans'; font-size: 12pt; color: #1f4e79;"));
    cmbArchivio = new QComboBox(box);
    cmbArchivio->setObjectName(QStringLiteral("cmbArchivio"));
    cmbArchivio->setMinimumWidth(360);
    cmbArchivio->setStyleSheet(QStringLiteral("font-family: 'Courier New', 'Liberation Mono'; font-size: 12pt;"));
    // The buddy makes the ampersand in "&Archivio:" work: Alt+A moves the focus to the combo box.
    lblArchivio->setBuddy(cmbArchivio);
    row->addWidget(lblArchivio);
    row->addWidget(cmbArchivio, 1);
    area->addLayout(row);

    lstBackup = new QTreeWidget(box);
    lstBackup->setObjectName(QStringLiteral("lstBackup"));
    lstBackup->setColumnCount(3);
    lstBackup->setHeaderLabels({QStringLiteral("Data"), QStringLiteral("Schede"), QStringLiteral("Dimensione")});
    lstBackup->setRootIsDecorated(false);
    // The handlers take the first selected item as the user's choice, which relies on at most one
    // row being selected.
    lstBackup->setSelectionMode(QAbstractItemView::SingleSelection);
    lstBackup->setMinimumHeight(200);
    lstBackup->setStyleSheet(QStringLiteral(
        "QTreeWidget { background: #FFEBCD; font-family: 'Courier New', 'Liberation Mono'; font-size: 12pt;"
        " color: black; selection-background-color: #87CEEB; selection-color: black; }"));
    lstBackup->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lstBackup->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    lstBackup->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    area->addWidget(lstBackup, 1);
    lblConservati = new QLabel(box);
    lblConservati->setObjectName(QStringLiteral("lblConservati"));
    lblConservati->setStyleSheet(QStringLiteral("color: green; font-family: 'Verdana', 'DejaVu Sans'; font-size: 10pt;"));
    area->addWidget(lblConservati);
    column->addWidget(box, 1);

    QFrame *bottom = Aspetto::riquadroBianco(this, QStringLiteral("bkgPulsanti"));
    auto *buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(12, 10, 12, 10);
    buttons->setSpacing(10);
    cmdBackup = pulsanteTesto(QStringLiteral("cmdBackup"), QStringLiteral("Esegui backup ora"),
                              QStringLiteral("Esegue subito un backup dell'archivio scelto"), bottom);
    cmdRipristina = pulsanteTesto(QStringLiteral("cmdRipristina"), QStringLiteral("Ripristina"),
                                  QStringLiteral("Rimette l'archivio com'era nel backup selezionato"), bottom);
    cmdCopia = pulsanteTesto(QStringLiteral("cmdCopia"), QStringLiteral("Copia su\u2026"),
                             QStringLiteral("Copia il backup selezionato in un'altra cartella"), bottom);
    cmdImporta = pulsanteTesto(QStringLiteral("cmdImporta"), QStringLiteral("Importa backup\u2026"),
                               QStringLiteral("Ripristina un backup scelto da qualsiasi cartella"), bottom);
    cmdChiudi = pulsanteTesto(QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"),
                              QStringLiteral("Chiude la finestra"), bottom);
    for (PictureButton *b : {cmdBackup, cmdRipristina, cmdCopia, cmdImporta})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cmdChiudi);
    column->addWidget(bottom);

    setTabOrder(cmbArchivio, lstBackup);
    setTabOrder(lstBackup, cmdBackup);
    setTabOrder(cmdBackup, cmdRipristina);
    setTabOrder(cmdRipristina, cmdCopia);
    setTabOrder(cmdCopia, cmdImporta);
    setTabOrder(cmdImporta, cmdChiudi);

    // Choosing another archive reloads its backups. The slot takes no argument, so Qt drops the
    // index and riempiBackup reads the name from the combo box.
    connect(cmbArchivio, &QComboBox::currentIndexChanged, this, &TfrmBackup::riempiBackup);
    connect(cmdBackup, &PictureButton::clicked, this, &TfrmBackup::cmdBackupClick);
    connect(cmdRipristina, &PictureButton::clicked, this, &TfrmBackup::cmdRipristinaClick);
    connect(cmdCopia, &PictureButton::clicked, this, &TfrmBackup::cmdCopiaClick);
    connect(cmdImporta, &PictureButton::clicked, this, &TfrmBackup::cmdImportaClick);
    connect(cmdChiudi, &PictureButton::clicked, this, &QDialog::reject);

    // A restore cut off at the last run is finished before anything is listed.
    const Ripristino::Interrotti interrotti = DepositoScelto::deposito().completaRipristiniInterrotti();
    // At most one box appears. Damaged restores take precedence over completed ones, and when both
    // lists are empty the window opens without a message.
    if (!interrotti.danneggiati.isEmpty())
        Ui::warning(this, Ripristino::messaggio(interrotti));
    else if (!interrotti.completati.isEmpty())
        Ui::information(this, Ripristino::messaggio(interrotti));
    riempiArchivi(TextRules::trimmed(scelto));
    resize(920, 600);
    cmbArchivio->setFocus();
}

// Empty when the combo box has no current entry, which happens when there are no archives and no
// backups. Callers test for that before going to the store.
QString TfrmBackup::archivio() const { return cmbArchivio->currentText(); }

// Returns the key riempiBackup stored in column 0 of the row, not the text on screen. An empty
// string means no row is selected, and the restore and copy handlers answer it with a warning.
QString TfrmBackup::backupScelto() const
{
    const QList<QTreeWidgetItem *> items = lstBackup->selectedItems();
    return items.isEmpty() ? QString() : items.first()->data(0, Qt::UserRole).toString();
}

// Rebuilds the archive box and selects the wanted name if it is still there, then loads its
// backups. Called on opening, after a restore attempt and after a successful import.
void TfrmBackup::riempiArchivi(const QString &scelto)
{
    // The archives of the store, and those deleted since that still have backups.
    QStringList nomi = DepositoScelto::deposito().nomi();
    // The check keeps names unique: with Mensa in the store and backups for Mensa and Bar, only
    // Bar is added.
    for (const QString &nome : DepositoScelto::deposito().archiviConBackup())
        if (!nomi.contains(nome))
            nomi << nome;
    // Sorting comes before indexOf below, so the position found there is also the position in the
    // combo box.
    std::sort(nomi.begin(), nomi.end(), [](const QString &a, const QString &b) { return TextRules::lessSorted(a, b); });
    // Clearing and filling the combo box changes its index and would call riempiBackup for passing
    // selections. Signals stay blocked to the end of the method, which is why riempiBackup is
    // called by hand.
    const QSignalBlocker block(cmbArchivio);
    cmbArchivio->clear();
    cmbArchivio->addItems(nomi);
    const int at = nomi.indexOf(scelto);
    // For the names Bar and Mensa, asking for Mensa selects index 1, while an unknown or empty
    // name gives -1 from indexOf and falls back to 0. With no names the index stays -1 and
    // archivio() is empty.
    cmbArchivio->setCurrentIndex(at >= 0 ? at : (nomi.isEmpty() ? -1 : 0));
    riempiBackup();
}

// Reloads the list for the current archive. Clearing deletes the old rows, so no item pointer may
// be kept across this call; the handlers copy the texts they need beforehand.
void TfrmBackup::riempiBackup()
{
    lstBackup->clear();
    const QString nome = archivio();
    // Without an archive name the store is not asked, and the list stays empty with a count of 0.
    const QList<VoceBackup> backups = nome.isEmpty() ? QList<VoceBackup>() : DepositoScelto::deposito().elencoBackup(nome);
    for (const VoceBackup &b : backups) {
        // A negative record count marks a backup whose records could not be counted. Its row is
        // still listed, with "danneggiato" in place of the number.
        auto *item = new QTreeWidgetItem({b.quando.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                                          b.schede >= 0 ? QString::number(b.schede) : QStringLiteral("danneggiato"),
                                          testoDimensione(b.dimensione)});
        // The key that identifies the backup to the store is kept apart from the file name, which
        // is only shown to the user when a copy would replace a file.
        item->setData(0, Qt::UserRole, b.backup);
        item->setData(0, kFileBackup, b.file);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        lstBackup->addTopLevelItem(item);
    }
    // The first row is selected at once, so Ripristina and Copia have a target without a further
    // click. With no rows they find an empty selection and warn.
    if (lstBackup->topLevelItemCount() > 0)
        lstBackup->setCurrentItem(lstBackup->topLevelItem(0));
    lblConservati->setText(QStringLiteral("Backup conservati: %1 (si conservano gli ultimi %2).")
                               .arg(backups.size())
                               .arg(BackupAutomatico::conservati()));
}

void TfrmBackup::cmdBackupClick()
{
    const QString nome = archivio();
    try {
        // The name alone is not enough, because the box also lists deleted archives that still
        // have backups. Those can be restored but have nothing to back up. The test sits inside
        // the try so that an IoError while asking the store is reported too.
        if (nome.isEmpty() || !DepositoScelto::deposito().esiste(nome)) {
            Ui::warning(this, kNessunArchivio);
            return;
        }
        // The store receives the same retention number that the label under the list shows.
        DepositoScelto::deposito().salvaBackup(nome, BackupAutomatico::conservati());
        Ui::information(this, QStringLiteral("Il backup dell'archivio %1 \u00E8 stato eseguito con successo.").arg(nome));
    } catch (const IoError &e) {
        Ui::error(this, QStringLiteral("Impossibile eseguire il backup dell'archivio %1.\r\n\r\n").arg(nome) + e.message());
    }
    // Runs after success and after failure alike, so the list shows what the store really holds.
    riempiBackup();
}

void TfrmBackup::cmdRipristinaClick()
{
    const QString zip = backupScelto();
    if (zip.isEmpty()) {
        Ui::warning(this, kSelezionaBackup);
        return;
    }
    const QString nome = archivio();
    // A non-empty key means a row is selected, so first() has an item. The date is copied as text
    // now because the refill at the end deletes the rows.
    const QString quando = lstBackup->selectedItems().first()->text(0);
    // Both values go into one arg call, which fills them in a single pass. With chained calls, an
    // archive name containing "%2" would itself be replaced by the date.
    if (Ui::confirmIrreversible(this, kConfermaRipristino.arg(nome, quando)) != Ui::Answer::Yes)
        return;
    // Filled in by the restore and read only on success, when conResoconto adds it to the message.
    Ripristino::Resoconto resoconto;
    try {
        DepositoScelto::deposito().ripristinaBackup(zip, nome, BackupAutomatico::conservati(), scelteDellUtente(this),
                                                    &resoconto);
        Ui::information(this, conResoconto(QStringLiteral("L'archivio %1 \u00E8 stato ripristinato con successo.")
                                               .arg(nome),
                                           resoconto));
    } catch (const IoError &e) {
        Ui::error(this, QStringLiteral("Impossibile ripristinare l'archivio %1.\r\n\r\n").arg(nome) + e.message());
    }
    // The archive list is rebuilt as well as the backups, because a restore can bring back an
    // archive that was listed only for its backups. It also runs after an error, since the store
    // may already have changed by then.
    riempiArchivi(nome);
}

void TfrmBackup::cmdCopiaClick()
{
    const QString zip = backupScelto();
    if (zip.isEmpty()) {
        Ui::warning(this, kSelezionaBackup);
        return;
    }
    const QString cartella = Ui::existingFolder(this, QStringLiteral("Copia il backup nella cartella"));
    // An empty path means the folder choice was cancelled, so the handler ends without a message.
    if (cartella.isEmpty())
        return;
    DepositoArchivi &deposito = DepositoScelto::deposito();
    // The question is asked only when the target folder already has that file, and it comes before
    // the copy because copying would replace it. The message uses the stored file name, as the key
    // need not be a readable name.
    if (deposito.copiaBackupPresente(zip, cartella)
        && Ui::confirm(this, QStringLiteral("Nella cartella scelta c'\u00E8 gi\u00E0 il file %1.\r\n\r\nSi conferma "
                                            "la sostituzione?")
                                 .arg(lstBackup->selectedItems().first()->data(0, kFileBackup).toString()))
               == Ui::Answer::No)
        return;
    QString error;
    // The copy is read back as a restore would read it.
    switch (deposito.copiaBackup(zip, cartella, &error)) {
    case DepositoArchivi::CopiaBackup::NonFatta:
        Ui::error(this, QStringLiteral("Impossibile copiare il backup.\r\n\r\n") + error);
        return;
    // Kept apart from a copy that was never made: here a file was written, failed the reading
    // check and was removed, and the user is told so.
    case DepositoArchivi::CopiaBackup::Illeggibile:
        Ui::error(this, QStringLiteral("La copia del backup non \u00E8 leggibile ed \u00E8 stata eliminata.\r\n\r\n") + error);
        return;
    // The one outcome that leaves the switch and reaches the success message; the other two
    // return.
    case DepositoArchivi::CopiaBackup::Fatta:
        break;
    }
    Ui::information(this, QStringLiteral("Il backup \u00E8 stato copiato in %1.").arg(QDir::toNativeSeparators(cartella)));
}

void TfrmBackup::cmdImportaClick()
{
    // The backup comes from a file the user picks, so neither the archive box nor the selected row
    // plays a part.
    const QString zip = Ui::openFileName(this, QStringLiteral("Importa backup"),
                                         QStringLiteral("Backup di Velmora (*.zip)"));
    if (zip.isEmpty())
        return;
    // Declared outside the try because the success message and the refill use it afterwards. The
    // store decides the archive name and returns it.
    QString nome;
    Ripristino::Resoconto resoconto;
    try {
        nome = DepositoScelto::deposito().importaBackup(zip, BackupAutomatico::conservati(), scelteDellUtente(this),
                                                        &resoconto);
    } catch (const IoError &e) {
        Ui::error(this, QStringLiteral("Impossibile importare il backup.\r\n\r\n") + e.message());
        // Unlike a failed restore, a failed import leaves the lists as they are, since there is no
        // resulting archive name to select.
        return;
    }
    Ui::information(this, conResoconto(QStringLiteral("Il backup \u00E8 stato importato come archivio %1.").arg(nome),
                                       resoconto));
    // Selects the imported archive, which may be new to the box, and shows its backups.
    riempiArchivi(nome);
}

void ApriBackup(QWidget *owner, const QString &archivio)
{
    // The dialog can live on the stack because exec returns only once it has been closed.
    TfrmBackup dialog(owner, archivio);
    Ui::exec(&dialog);
}
