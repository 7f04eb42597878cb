/*
 * Runs the workstation window, where one voucher card at a time is shown, edited, saved and moved
 * through the archive. The constructor builds the controls, then wires fields and shortcuts to
 * them; from then on buttons and keys end in the same click slots, while eventFilter handles field
 * keys, focus and the status line. The position label ties the card to the archive: navigation and
 * saving start from it, and an empty one means a card not yet stored. Showing a record also keeps
 * a copy of it, which a later save hands over so that a change made elsewhere can be noticed.
 * Errors from the archive are caught in the slots and shown as messages.
 */
#include "workstation/Biglietti.h"
#include "verifica_ui/IncassaBuoni.h"
#include "emissione_ui/FinestraEmissione.h"

#include "app/DepositoScelto.h"
#include "archive/DepositoArchivi.h"
#include "app/DialogWindow.h"
#include "app/Guida.h"
#include "export_ui/ExpBiglietti.h"
#include "printing_ui/AnteprimaBiglietto.h"
#include "printing_ui/StampaBiglietto.h"
#include "search_ui/RiepDaPagare.h"
#include "search_ui/TrovaBiglietti.h"
#include "workstation/PulsanteRiepilogoValori.h"

#include "app/OpenURL.h"
#include "app/Navigatore.h"
#include "app/PictureButton.h"
#include "archive/LogoScelto.h"
#include "core/RegoleScheda.h"
#include "platform/Errors.h"
#include "text/LocaleSettings.h"
#include "text/TextRules.h"
#include "platform_ui/Ui.h"
#include "workstation/AspettoBiglietti.h"
#include "workstation/Calendario.h"
#include "core/CaratteriSostituiti.h"
#include "core/DatiBuono.h"
#include "workstation/LogoView.h"
#include "core/Valore.h"
#include "core/WhatsApp.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

const int kBlockWidth = 1180;

// Decoded as UTF-8 because some hints hold accented letters, which a Latin-1 reading would split
// into two characters each.
QString hintText(const char *text) { return QString::fromUtf8(text); }

// Puts text into an edit showing it from its first letter: setText leaves the
// cursor at the end, which scrolls a long text to its end.
void mostraTesto(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    edit->setCursorPosition(0);
}

}

TfrmBiglietti::TfrmBiglietti()
{
    LocaleSettings::apply();
    setWindowTitle(QStringLiteral(" Velmora - Emissione Buoni"));
    setWindowIcon(QIcon(QStringLiteral(":/app/images/icona.svg")));
    setMaximisedPage(true);
    setGradient(QColor(0x1E, 0x5A, 0xA8), Qt::white);
    // This must come first: collegaCampi installs filters on the edits, and creaScorciatoie copies
    // the button pointers into its table.
    creaControlli();
    collegaCampi();
    creaScorciatoie();
    AggiungiRiepilogoValori(this, *this);
}

void TfrmBiglietti::creaControlli()
{
    auto *panBlocco = new QWidget(this);
    panBlocco->setObjectName(QStringLiteral("panBlocco"));
    panBlocco->setFixedWidth(kBlockWidth);
    auto *column = new QVBoxLayout(panBlocco);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // 1. Tool bar: groups of white boxes.
    auto *toolBar = new QHBoxLayout;
    toolBar->setSpacing(8);
    // Boxes a set of controls and appends the box to the tool bar. The controls may arrive without
    // a parent: setParent hands them to the box, which then owns and destroys them.
    auto addGroup = [&](const QString &name, const QList<QWidget *> &items) {
        QFrame *box = whiteBox(panBlocco, name);
        auto *row = new QHBoxLayout(box);
        // Narrow side margins: every group fits the block's width.
        row->setContentsMargins(4, 5, 4, 5);
        row->setSpacing(6);
        for (QWidget *w : items) {
            w->setParent(box);
            row->addWidget(w);
        }
        toolBar->addWidget(box);
    };
    const QSize icon(44, 44);
    // The picture name becomes a resource path, so "nuovo" loads :/workstation/images/nuovo.svg.
    // The button has no parent until addGroup gives it one.
    auto button = [&](const char *picture, const QSize &size) {
        return new PictureButton(QStringLiteral(":/workstation/images/%1.svg").arg(QLatin1String(picture)), size);
    };
    cmdNuovo = button("nuovo", icon);
    cmdSalva = button("salva", icon);
    cmdTrova = button("trova", icon);
    cmdAnteprima = button("anteprima", QSize(138, 44));
    cmdStampa = button("stampa", QSize(119, 44));
    cmdPrimo = button("primo", icon);
    cmdIndietro = button("indietro", icon);
    cmdAvanti = button("avanti", icon);
    cmdUltimo = button("ultimo", icon);
    cmdExcel = button("excel", icon);
    cmdNonPagati = button("nonpagati", icon);
    cmdGuida = button("guida", icon);
    cmdEsci = button("esci", icon);
    lblPosizione = new QLabel;
    lblPosizione->setAlignment(Qt::AlignCenter);
    lblPosizione->setStyleSheet(QStringLiteral(
        "color: #1d3f6e; font-family: 'Verdana'; font-size: 14pt; font-weight: bold; background: transparent;"));
    // Room for seven digits: positions up to 9,999,999 are shown whole.
    lblPosizione->ensurePolished();
    // ensurePolished has just applied the style sheet, so the metrics measure the bold 14pt font
    // and not the default one. The fixed width also keeps the arrows beside the label from
    // shifting as the number grows.
    lblPosizione->setFixedWidth(lblPosizione->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 8);
    addGroup(QStringLiteral("shpArchivio"), {cmdNuovo, cmdSalva, cmdTrova});
    addGroup(QStringLiteral("shpAnteprima"), {cmdAnteprima});
    addGroup(QStringLiteral("shpStampa"), {cmdStampa});
    addGroup(QStringLiteral("shpNavigazione"), {cmdPrimo, cmdIndietro, lblPosizione, cmdAvanti, cmdUltimo});
    addGroup(QStringLiteral("shpExcel"), {cmdExcel});
    addGroup(QStringLiteral("shpNonPagati"), {cmdNonPagati});
    // These two pictures live under other resource folders, so the helper above cannot build their
    // path.
    cmdIncassa = new PictureButton(QStringLiteral(":/verifica_ui/images/incassa.svg"), icon);
    cmdIncassa->setObjectName(QStringLiteral("cmdIncassa"));
    cmdEmissione = new PictureButton(QStringLiteral(":/emissione_ui/images/emissione.svg"), icon);
    cmdEmissione->setObjectName(QStringLiteral("cmdEmissione"));
    addGroup(QStringLiteral("shpIncassa"), {cmdIncassa, cmdEmissione});
    // The stretch takes up the spare width and pushes the help and exit group to the right edge.
    toolBar->addStretch(1);
    addGroup(QStringLiteral("shpUscita"), {cmdGuida, cmdEsci});
    column->addLayout(toolBar);

    // 2.-6. The card below it.
    creaScheda(panBlocco, column);

    // Invisible companions.
    lblFileIni = new QLabel(this);
    // Never seen: it keeps where the voucher defaults are stored, which FormClose quotes when
    // writing them fails.
    lblFileIni->hide();
    // A hidden store for the blank logo. The logo methods copy its image whenever a record has no
    // logo or one cannot be used.
    imgBianco = new LogoView(this);
    imgBianco->setFixedSize(244, 244);
    imgBianco->setImage(blankLogoImage());
    imgBianco->hide();
    // Takes the focus at the start of a save so that the field being edited is left first.
    btnFocus = new QPushButton(panBlocco);
    // With no size and no focus policy it cannot be clicked or reached with Tab, yet setFocus
    // called from code still works, which is all terminaModifica needs.
    btnFocus->setFixedSize(0, 0);
    btnFocus->setFocusPolicy(Qt::NoFocus);
    btnFocus->setFlat(true);

    // The block stays centred; a screen smaller than the block scrolls it
    // instead of cutting it off.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *centre = new QWidget;
    auto *centreLayout = new QGridLayout(centre);
    // Adding the block to this layout moves it from the window into centre. The alignment keeps it
    // at its own size and shares out the spare room: an area 1480 pixels wide leaves 150 on either
    // side of the 1180.
    centreLayout->addWidget(panBlocco, 0, 0, Qt::AlignCenter);
    scroll->setWidget(centre);
    // setWidget turns background filling on; the window's gradient must show through.
    centre->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Hints: status line and tool tips.
    const struct { PictureButton *button; const char *hint; const char *keys; } hinted[] = {
        {cmdNuovo, "Prepara la schermata per la registrazione di una nuova scheda.", "Ctrl+N"},
        {cmdSalva, "Salva la scheda in archivio.", "Ctrl+S"},
        {cmdTrova, "Trova buoni pasto in archivio.", "Ctrl+F"},
        {cmdAnteprima, "Visualizza l'anteprima di stampa del buono pasto corrente.", "Ctrl+Maiusc+P"},
        {cmdStampa, "Stampa il buono pasto corrente.", "Ctrl+P"},
        {cmdPrimo, "Visualizza la prima scheda in archivio.", "Ctrl+Pag Su"},
        {cmdIndietro, "Visualizza la scheda precedente in archivio.", "Pag Su"},
        {cmdAvanti, "Visualizza la scheda successiva in archivio.", "Pag Gi\u00F9"},
        {cmdUltimo, "Visualizza l'ultima scheda in archivio.", "Ctrl+Pag Gi\u00F9"},
        {cmdExcel, "Esporta i buoni pasto in archivio in un file di Excel.", "Ctrl+E"},
        {cmdNonPagati, "Visualizza il riepilogo dei buoni pasto non ancora incassati.", "Ctrl+D"},
        {cmdIncassa, "Incassa i buoni pasto restituiti leggendone il codice di verifica.", "Ctrl+I"},
        {cmdEmissione, "Emette in una volta i buoni pasto del mese per pi\u00F9 dipendenti.", "Ctrl+M"},
        {cmdGuida, "Visualizza la guida in linea.", "F1"},
        {cmdEsci, "Esci da questa schermata di lavoro.", "Ctrl+Q"},
        {btnWhatsApp, "Invia al dipendente un messaggio di WhatsApp a conferma dell'emissione del buono pasto.",
         "Ctrl+W"},
    };
    // The table copied the pointers as they stood when it was built, so btnWhatsApp must exist by
    // then. For cmdSalva the tool tip reads "Salva la scheda in archivio. (Ctrl+S)", while the
    // hint itself carries no key.
    for (const auto &h : hinted) {
        h.button->setHint(hintText(h.hint));
        if (h.keys)
            h.button->setToolTip(hintText(h.hint) + QStringLiteral(" (") + hintText(h.keys) + QLatin1Char(')'));
    }
    // For the logo and the check box hintFor reads the tool tip back, so these texts serve the
    // status line as well.
    imgFoto->setToolTip(hintText("Carica il logo della ditta selezionando un'immagine di forma quadrata."));
    chkPagato->setToolTip(
        hintText("Spunta questa casella per annotare che il buono pasto \u00E8 stato incassato."));

    // The status line follows the mouse over every part of the window but the edits.
    setMouseTracking(true);
    installEventFilter(this);
    // This finds only the widgets that exist now. A control made after this point sends no mouse
    // moves to the status line unless it is given tracking and the filter itself.
    const QList<QWidget *> children = findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (qobject_cast<QLineEdit *>(w))
            continue;
        // Without tracking, Qt sends move events only while a mouse button is held down.
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    connect(cmdNuovo, &PictureButton::clicked, this, &TfrmBiglietti::cmdNuovoClick);
    connect(cmdSalva, &PictureButton::clicked, this, &TfrmBiglietti::cmdSalvaClick);
    connect(cmdTrova, &PictureButton::clicked, this, &TfrmBiglietti::cmdTrovaClick);
    connect(cmdAnteprima, &PictureButton::clicked, this, &TfrmBiglietti::cmdAnteprimaClick);
    connect(cmdStampa, &PictureButton::clicked, this, &TfrmBiglietti::cmdStampaClick);
    connect(cmdPrimo, &PictureButton::clicked, this, &TfrmBiglietti::cmdPrimoClick);
    connect(cmdIndietro, &PictureButton::clicked, this, &TfrmBiglietti::cmdIndietroClick);
    connect(cmdAvanti, &PictureButton::clicked, this, &TfrmBiglietti::cmdAvantiClick);
    connect(cmdUltimo, &PictureButton::clicked, this, &TfrmBiglietti::cmdUltimoClick);
    connect(cmdExcel, &PictureButton::clicked, this, &TfrmBiglietti::cmdExcelClick);
    connect(cmdNonPagati, &PictureButton::clicked, this, &TfrmBiglietti::cmdNonPagatiClick);
    connect(cmdIncassa, &PictureButton::clicked, this, &TfrmBiglietti::cmdIncassaClick);
    connect(cmdEmissione, &PictureButton::clicked, this, &TfrmBiglietti::cmdEmissioneClick);
    connect(cmdGuida, &PictureButton::clicked, this, &TfrmBiglietti::cmdGuidaClick);
    connect(cmdEsci, &PictureButton::clicked, this, &TfrmBiglietti::cmdEsciClick);
    connect(btnWhatsApp, &PictureButton::clicked, this, &TfrmBiglietti::btnWhatsAppClick);
    connect(imgFoto, &LogoView::clicked, this, &TfrmBiglietti::imgFotoClick);
}

void TfrmBiglietti::collegaCampi()
{
    for (int f = 0; f < RegoleScheda::kCampiTesto; ++f) {
        QLineEdit *e = edit(f);
        // creaControlli passed over the edits, so this is where they get the filter that brings
        // their keys and focus changes to eventFilter.
        e->installEventFilter(this);
        impostaEvidenza(e, false);
    }
    // txtAcquirente is field 0, so the loop starts at 1 and links each field to the one before it.
    // Tab order thus follows the order of edit(), the same one prossimoCampo uses.
    QWidget *previous = txtAcquirente;
    for (int f = 1; f < RegoleScheda::kCampiTesto; ++f) {
        setTabOrder(previous, edit(f));
        previous = edit(f);
    }
}

void TfrmBiglietti::creaScorciatoie()
{
    const struct { QKeySequence keys; PictureButton *button; } shortcuts[] = {
        {QKeySequence(Qt::Key_PageUp), cmdIndietro},
        {QKeySequence(Qt::Key_PageDown), cmdAvanti},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), cmdPrimo},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), cmdUltimo},
        {QKeySequence(Qt::CTRL | Qt::Key_N), cmdNuovo},
        {QKeySequence(Qt::CTRL | Qt::Key_S), cmdSalva},
        {QKeySequence(Qt::CTRL | Qt::Key_F), cmdTrova},
        {QKeySequence(Qt::CTRL | Qt::Key_P), cmdStampa},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), cmdAnteprima},
        {QKeySequence(Qt::CTRL | Qt::Key_D), cmdNonPagati},
        {QKeySequence(Qt::CTRL | Qt::Key_W), btnWhatsApp},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), cmdEsci},
        {QKeySequence(Qt::CTRL | Qt::Key_E), cmdExcel},
        {QKeySequence(Qt::CTRL | Qt::Key_I), cmdIncassa},
        {QKeySequence(Qt::CTRL | Qt::Key_M), cmdEmissione},
        {QKeySequence(Qt::Key_F1), cmdGuida},
    };
    for (const auto &s : shortcuts) {
        // The window must stay the direct parent: eventFilter looks for shortcuts among its direct
        // children only, and one placed deeper would lose its keys to the edit that has the focus.
        auto *shortcut = new QShortcut(s.keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        // Going through the button's click keeps key and mouse on one path, so a slot is connected
        // in a single place.
        connect(shortcut, &QShortcut::activated, s.button, &PictureButton::click);
    }
}

// Turns a field index into its edit, or null when out of range. The order must match the field
// indexes of TScheda and RegoleScheda, because texts are read and shown by index alone; moving an
// entry would put texts into the wrong fields. kCampiTesto must not exceed the twelve edits
// listed.
QLineEdit *TfrmBiglietti::edit(int field) const
{
    QLineEdit *const edits[] = {txtAcquirente, txtVia, txtCitta, txtCel, txtNum, txtPrezzo,
                                txtSpettatore, txtPosto, txtEvento, txtLuogo, txtScritta, txtNote};
    return (field >= 0 && field < RegoleScheda::kCampiTesto) ? edits[field] : nullptr;
}

// Takes the texts just as they stand in the edits, in index order. Call terminaModifica first when
// the field being edited must be in its final form.
TScheda TfrmBiglietti::schedaCorrente() const
{
    QStringList testi;
    for (int f = 0; f < RegoleScheda::kCampiTesto; ++f)
        testi << edit(f)->text();
    return RegoleScheda::schedaDaTesti(testi, chkPagato->isChecked());
}

// Climbs from the widget under the mouse towards the window until something has a hint, so a part
// inside a button still finds the button's text. A null widget or a plain area gives an empty
// string, which clears the status line.
QString TfrmBiglietti::hintFor(QWidget *widget) const
{
    for (QWidget *w = widget; w && w != this; w = w->parentWidget()) {
        if (auto *button = qobject_cast<PictureButton *>(w))
            return button->hint();
        if (w == imgFoto || w == chkPagato)
            return w->toolTip();
    }
    return QString();
}

// ---- Showing records -------------------------------------------------------

void TfrmBiglietti::mostraCampi(const TScheda &scheda, int posizione)
{
    for (int f = 0; f < RegoleScheda::kCampiTesto; ++f)
        mostraTesto(edit(f), RegoleScheda::testoDaMostrare(scheda[f]));
    // When the record gives no answer about being cashed, the check box is left as it was.
    if (const std::optional<bool> pagato = RegoleScheda::incassato(scheda))
        chkPagato->setChecked(*pagato);
    lblPosizione->setText(QString::number(posizione));
    // Copy and position are kept together for the next save: salvaScheda trusts the copy only
    // while the label still shows this same position.
    m_schedaCaricata = scheda;
    m_posizioneCaricata = posizione;
}

// Shows a record already in memory, without reading it from the archive again; salvaScheda uses it
// for the version found on disk. The position is set before the logo is looked up.
void TfrmBiglietti::MostraScheda(const TScheda &scheda, int posizione)
{
    mostraCampi(scheda, posizione);
    CaricaLogo();
}

void TfrmBiglietti::mostraRecord(ArchivioSchede &archivio, int n)
{
    // Read before anything on the card changes: if this throws, fields, position and loaded copy
    // stay as they were and naviga shows the error. The caller must have opened the archive.
    const TScheda scheda = archivio.leggiScheda(n);
    mostraCampi(scheda, n);
    // Closed as soon as the record is in memory, before the logo is fetched.
    archivio.chiudi();
    CaricaLogo();
}

void TfrmBiglietti::CaricaLogo()
{
    QImage image;
    if (archivio().caricaLogo(posizioneScheda(), &image))
        imgFoto->setImage(image);
    else
        imgFoto->setImage(imgBianco->image());
}

// Used when the window opens: the card is still empty, but it shows the logo of record 1 if there
// is one.
void TfrmBiglietti::CaricaPrimoLogo()
{
    QImage image;
    if (archivio().caricaLogo(1, &image))
        imgFoto->setImage(image);
    else
        imgFoto->setImage(imgBianco->image());
}

// Call it only after salvaScheda has succeeded, since a new card has no position before then. If
// the logo cannot be stored the card goes back to the blank one, so the screen does not show a
// logo that was not kept.
void TfrmBiglietti::SalvaLogo()
{
    if (!archivio().salvaLogo(posizioneScheda(), imgFoto->image()))
        imgFoto->setImage(imgBianco->image());
}

// ---- Show and close --------------------------------------------------------

void TfrmBiglietti::FormShow()
{
    try {
        // Only the seven fields without a default are cleared here; the other five are filled from
        // the archive's voucher defaults below.
        for (QLineEdit *e : {txtNum, txtAcquirente, txtVia, txtCitta, txtCel, txtPosto, txtNote})
            e->clear();
        chkPagato->setChecked(false);
        lblPosizione->clear();
        txtAcquirente->setFocus();
        CaricaPrimoLogo();
        lblFileIni->setText(archivio().luogoDatiBuono());
        const DatiBuono dati = archivio().datiBuono();
        mostraTesto(txtPrezzo, dati.inizio);
        mostraTesto(txtSpettatore, dati.scadenza);
        mostraTesto(txtEvento, dati.valore);
        mostraTesto(txtLuogo, dati.luogo);
        mostraTesto(txtScritta, dati.condizioni);
    } catch (const std::exception &) {
        // After any failure the whole card is blanked, so defaults read only in part are not left
        // on it. The window still opens.
        imgFoto->setImage(imgBianco->image());
        for (int f = 0; f < RegoleScheda::kCampiTesto; ++f)
            edit(f)->clear();
        lblPosizione->clear();
        chkPagato->setChecked(false);
    }
    panInfo->setText(QStringLiteral("Pronto per archiviare una nuova scheda..."));
    // An issue of many vouchers cut off in this archive is undone on the way
    // in, here or by whichever program opened it first, and the user told.
    try {
        // Done before backupApertura, so the opening backup is taken once the cut-off issue has
        // been dealt with. A failure is shown and the opening goes on.
        archivio().annullaLottoInterrotto();
    } catch (const VelmoraError &e) {
        Ui::error(this, RegoleScheda::messaggioPerErrore(e));
    }
    for (const QString &avviso : archivio().lottiAnnullati())
        Ui::warning(this, avviso);
    // The state this session starts from is backed up before its first change.
    QString erroreBackup;
    if (!DepositoScelto::deposito().backupApertura(archivio(), &erroreBackup))
        Ui::error(this, erroreBackup);
    AvvisaScadenze(*this, panInfo);
}

bool TfrmBiglietti::FormClose()
{
    lblFileIni->setText(archivio().luogoDatiBuono());
    DatiBuono dati;
    // The same pairing as in FormShow, the other way round. The edits' names mislead here:
    // txtPrezzo holds the start date, txtSpettatore the expiry and txtEvento the value. Changing a
    // pair in one method means changing it in the other.
    dati.inizio = txtPrezzo->text();
    dati.scadenza = txtSpettatore->text();
    dati.valore = txtEvento->text();
    dati.luogo = txtLuogo->text();
    dati.condizioni = txtScritta->text();
    try {
        archivio().scriviDatiBuono(dati);
    } catch (const VelmoraError &e) {
        // The user is told, and still gets out: staying open would only
        // fail again at every attempt to close.
        Ui::error(this, messaggioErroreDatiBuono(lblFileIni->text()) + QStringLiteral("\r\n\r\n") + e.message());
    }
    // The archive, its defaults just written and its logos, when this opening changed it.
    QString erroreBackup;
    if (!DepositoScelto::deposito().backupChiusura(archivio(), &erroreBackup))
        Ui::error(this, erroreBackup);
    // Reached after a failed write or backup too, so the start window comes back in each case.
    navigatore().mostraAvvio();
    return true;
}

void TfrmBiglietti::cmdEsciClick() { close(); }

// ---- Navigation ------------------------------------------------------------

void TfrmBiglietti::cmdPrimoClick() { naviga(RegoleScheda::Passo::Primo); }

void TfrmBiglietti::cmdIndietroClick() { naviga(RegoleScheda::Passo::Indietro); }

void TfrmBiglietti::cmdAvantiClick() { naviga(RegoleScheda::Passo::Avanti); }

void TfrmBiglietti::cmdUltimoClick() { naviga(RegoleScheda::Passo::Ultimo); }

// Shared by the four navigation buttons. The archive is opened and its records counted at each
// step, so the target is worked out from the present count and not from one remembered earlier.
void TfrmBiglietti::naviga(RegoleScheda::Passo passo)
{
    const QString posizione = TextRules::trimmed(lblPosizione->text());
    // Record 1 has no previous one; the archive is not even opened.
    if (passo == RegoleScheda::Passo::Indietro && posizione == QLatin1String("1"))
        return;
    try {
        ArchivioSchede &archivio = this->archivio();
        AperturaArchivio aperto(archivio);
        const int n = archivio.numeroSchede();
        if (n == 0) {
            // Closed before the box appears, so the archive is not held open while the user reads
            // it.
            aperto.chiudi();
            // Going forward from an empty archive also forgets the position shown.
            if (passo == RegoleScheda::Passo::Avanti)
                lblPosizione->clear();
            Ui::information(this, RegoleScheda::messaggioArchivioVuoto());
            return;
        }
        const int verso = RegoleScheda::posizioneDopo(passo, posizione, n);
        // Zero means there is no record to go to: the card stays as it is and nothing is said.
        if (verso == 0) {
            aperto.chiudi();
            return;
        }
        mostraRecord(archivio, verso);
    } catch (const VelmoraError &e) {
        Ui::error(this, RegoleScheda::messaggioPerErrore(e));
    }
}

// ---- New and save ----------------------------------------------------------

void TfrmBiglietti::cmdNuovoClick()
{
    // Cleared before the archive is tried, so if that fails the old voucher's number does not stay
    // on the card.
    txtNum->clear();
    try {
        ArchivioSchede &archivio = this->archivio();
        AperturaArchivio aperto(archivio);
        const int n = archivio.numeroSchede();
        // These are emptied only once the count is known. Dates, value, place and conditions are
        // left alone, so a run of similar vouchers needs them typed once.
        for (QLineEdit *e : {txtAcquirente, txtVia, txtCitta, txtCel, txtPosto, txtNote})
            e->clear();
        chkPagato->setChecked(false);
        // An empty position makes the next save a new record. The loaded copy needs no reset,
        // because salvaScheda uses it only for a position above zero that equals its own.
        lblPosizione->clear();
        txtNum->setText(RegoleScheda::numeroProposto(n));
        aperto.chiudi();
    } catch (const ArchivioTroppoGrande &e) {
        // This handler must stay ahead of the general one below, which says nothing to the user.
        Ui::error(this, RegoleScheda::messaggioPerErrore(e));
        return;
    } catch (const VelmoraError &) {
        // New fails quietly: the card simply has no proposed number.
        return;
    }
    txtAcquirente->setFocus();
}

QLineEdit *TfrmBiglietti::terminaModifica()
{
    // The field being edited is left before the card is read; the leave
    // behaviour runs here too because a window that is not active gets no
    // focus events.
    QWidget *focused = focusWidget();
    // Stays null when the focus is on something other than a card field, such as the check box;
    // cmdSalvaClick then falls back on the widget it noted itself.
    QLineEdit *left = nullptr;
    for (int f = 0; f < RegoleScheda::kCampiTesto; ++f)
        if (edit(f) == focused)
            left = edit(f);
    if (left)
        lasciaCampo(left);
    // In an active window this also sends a FocusOut, so lasciaCampo runs a second time on the
    // same field. Whatever it does must therefore give the same result when repeated.
    btnFocus->setFocus(Qt::OtherFocusReason);
    return left;
}

void TfrmBiglietti::cmdSalvaClick()
{
    // Ctrl+S may come from the check box as well as from a field.
    QPointer<QWidget> focused = focusWidget();
    // Must come before the first schedaCorrente: leaving txtEvento rewrites the value in its
    // normal form, and both the checks and the save have to see that text.
    QLineEdit *editing = terminaModifica();
    if (const auto mancante = RegoleScheda::primoCampoMancante(schedaCorrente())) {
        Ui::warning(this, mancante->messaggio);
        edit(mancante->campo)->setFocus();
        return;
    }
    if (!confermaCaratteriSostituiti())
        return;

    QString information;
    // The card is read again here, after the checks. Questions and errors are handled inside
    // salvaScheda, so a false result needs no further message.
    if (!salvaScheda(schedaCorrente(), &information))
        return;
    mostraTestiSalvati();
    // Follows the save because a new card gets its position only there.
    SalvaLogo();
    Ui::information(this, information);
    // The user carries on where the save found them.
    if (editing)
        editing->setFocus(Qt::OtherFocusReason);
    else if (focused && focused != btnFocus && focused->isVisible())
        focused->setFocus(Qt::OtherFocusReason);
}

// True when the save may go on: either no field has characters that would be replaced, in which
// case nothing is asked, or the user accepts it. Otherwise the focus goes to the first such field.
bool TfrmBiglietti::confermaCaratteriSostituiti()
{
    const QList<int> fields = campiConCaratteriSostituiti(schedaCorrente());
    if (fields.isEmpty() || Ui::confirm(this, avvisoCaratteriSostituiti(fields)) == Ui::Answer::Yes)
        return true;
    edit(fields.first())->setFocus();
    return false;
}

// Puts on the card the texts as the archive keeps them, worked out by comeSalvata without reading
// the record back.
void TfrmBiglietti::mostraTestiSalvati()
{
    const TScheda salvata = RegoleScheda::comeSalvata(schedaCorrente());
    for (int f = 0; f < RegoleScheda::kCampiTesto; ++f) {
        const QString text = TextRules::trimmed(salvata[f]);
        // Fields that already match are left alone, since setText would move their cursor and drop
        // their undo history.
        if (edit(f)->text() != text)
            mostraTesto(edit(f), text);
    }
}

// Writes the card and returns true with the message for the user in information. On false the card
// was not saved, and any question or error has already been shown here. The position comes from
// the label, not from the caller.
bool TfrmBiglietti::salvaScheda(const TScheda &scheda, QString *information)
{
    const int posizione = RegoleScheda::posizioneDaTesto(lblPosizione->text());
    try {
        ArchivioSchede &archivio = TfrmBiglietti::archivio();
        AperturaArchivio aperto(archivio);
        // Only a card filled from this very record can tell what it was.
        const bool noto = posizione > 0 && m_posizioneCaricata == posizione;
        // With record 12 loaded and 12 still in the label, the loaded copy goes along for
        // comparison; with an empty label, or a position the copy does not belong to, null is
        // passed instead.
        RegoleScheda::Salvataggio esito =
            RegoleScheda::salva(archivio, scheda, posizione, noto ? &m_schedaCaricata : nullptr);
        if (esito.esito == RegoleScheda::Esito::NumeroUsato) {
            // The question may stay on screen for long, so the archive is closed meanwhile and
            // opened again only if the user goes on.
            aperto.chiudi();
            const QString numero = TextRules::trimmed(scheda[TScheda::Numero]);
            if (Ui::confirm(this, RegoleScheda::messaggioNumeroUsato(numero, esito.doppione)) == Ui::Answer::No) {
                txtNum->setFocus();
                return false;
            }
            archivio.apri();
            // Second attempt, now with the user's consent to the repeated number: position 0 and
            // no copy, so it is not tied to the record on the card.
            esito = RegoleScheda::salva(archivio, scheda, 0, nullptr, true);
        }
        // The card knows its record before the archive is closed: a failing
        // close comes after the write.
        lblPosizione->setText(QString::number(esito.posizione));
        // The stored form is kept, not the typed one: otherwise a text altered by saving would
        // differ from the disk at the next save and look like someone else's change.
        m_schedaCaricata = RegoleScheda::comeSalvata(scheda);
        m_posizioneCaricata = esito.posizione;
        aperto.chiudi();
        *information = RegoleScheda::messaggioSalvata(esito.esito);
        return true;
    } catch (const SchedaModificata &e) {
        // Nothing was written; the user chooses between the record as the
        // other workstation left it and the card as it stands.
        if (Ui::confirm(this, RegoleScheda::messaggioSchedaModificata(posizione)) == Ui::Answer::Yes)
            MostraScheda(e.suDisco(), posizione);
        // After Yes the card and its copy are the record on disk, so the next save starts from
        // that. After No both stay, and saving again passes the same old copy.
        return false;
    } catch (const SchedaNonPiuInArchivio &e) {
        // Nothing was written. Its record is gone (a restore, an archive
        // emptied): the card goes in as a new one only when the user says
        // so, its number checked as any new card's.
        if (Ui::confirm(this, RegoleScheda::messaggioSchedaNonPiuInArchivio(e.posizione(), e.schede()))
            != Ui::Answer::Yes)
            return false;
        // With the label empty the call below finds no position and passes no loaded copy, so it
        // takes the path of a new card. It has its own try block, which handles whatever it
        // throws.
        lblPosizione->clear();
        m_posizioneCaricata = 0;
        return salvaScheda(scheda, information);
    } catch (const VelmoraError &e) {
        Ui::error(this, RegoleScheda::messaggioPerErrore(e));
        return false;
    }
}

// ---- Field behaviours ------------------------------------------------------

void TfrmBiglietti::lasciaCampo(QLineEdit *e)
{
    impostaEvidenza(e, false);
    // txtEvento holds the voucher's value, the one field rewritten on leaving; the others keep
    // what was typed.
    if (e == txtEvento)
        txtEvento->setText(RegoleScheda::valoreNormalizzato(txtEvento->text()));
}

// The field after this one, wrapping round: with twelve fields, index 11 leads to (11 + 1) % 12 =
// 0. Null means the edit is not a card field, which eventFilter uses as its test.
QLineEdit *TfrmBiglietti::prossimoCampo(QLineEdit *e) const
{
    for (int f = 0; f < RegoleScheda::kCampiTesto; ++f)
        if (edit(f) == e)
            return edit((f + 1) % RegoleScheda::kCampiTesto);
    return nullptr;
}

void TfrmBiglietti::apriCalendario(QLineEdit *target)
{
    TfrmCalendario dlg(this);
    // Tells the calendar which date field asked for it. Any target other than txtPrezzo counts as
    // the expiry, so a third date field would need a word of its own.
    dlg.lblMemory->setText(target == txtPrezzo ? QStringLiteral("prezzo") : QStringLiteral("spettatore"));
    Ui::exec(&dlg);
}

// m_filtroCampi judges the key and this method acts on the verdict. True means the key is used up
// and the edit never sees it; false lets the edit handle it normally.
bool TfrmBiglietti::tastoCampo(QLineEdit *e, QKeyEvent *key)
{
    switch (m_filtroCampi.tasto(e, key)) {
    case FiltroCampi::Tasto::Prossimo:
        if (QLineEdit *next = prossimoCampo(e))
            next->setFocus(Qt::TabFocusReason);
        return true;
    case FiltroCampi::Tasto::Svuota:
        e->clear();
        return true;
    case FiltroCampi::Tasto::Calendario:
        apriCalendario(e);
        return true;
    case FiltroCampi::Tasto::Preso:
        return true;
    case FiltroCampi::Tasto::Lascia:
        break;
    }
    return false;
}

// Edits and all other watched widgets take separate paths: edits get shortcuts, highlighting and
// key handling, the rest feed the status line. True is returned only for a shortcut key withheld
// from an edit or a key that tastoCampo used; everything else goes on to its widget.
bool TfrmBiglietti::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *e = qobject_cast<QLineEdit *>(watched)) {
        // The window's shortcuts come before an edit's own use of the same
        // keys (Ctrl+E is end of line on X11 desktops): the edit does not
        // claim them, so the shortcut runs.
        if (event->type() == QEvent::ShortcutOverride) {
            const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
            const QList<QShortcut *> shortcuts = findChildren<QShortcut *>(Qt::FindDirectChildrenOnly);
            for (const QShortcut *shortcut : shortcuts)
                if (shortcut->key() == pressed)
                    return true;
        }
        // An edit that is not one of the card's has no next field and keeps its ordinary
        // behaviour.
        if (edit(0) && prossimoCampo(e)) {
            switch (event->type()) {
            case QEvent::FocusIn:
                impostaEvidenza(e, true);
                break;
            case QEvent::FocusOut: {
                // Another window coming forward is not leaving the field.
                const auto reason = static_cast<QFocusEvent *>(event)->reason();
                // A popup, such as the edit's own context menu, counts the same way: the value is
                // not rewritten while the user is still working in the field.
                if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                    lasciaCampo(e);
                break;
            }
            case QEvent::KeyPress:
                return tastoCampo(e, static_cast<QKeyEvent *>(event));
            default:
                break;
            }
        }
        return false;
    }
    if (event->type() == QEvent::MouseMove) {
        auto *move = static_cast<QMouseEvent *>(event);
        // The event may come from any child, so the global point is mapped to the window, and
        // childAt then finds the innermost widget there, or null over bare background.
        QWidget *under = childAt(mapFromGlobal(move->globalPosition().toPoint()));
        if (qobject_cast<QLineEdit *>(under))
            return false;
        const QString hint = hintFor(under);
        // A move that a child ignores climbs to its parents, which are watched too, so one
        // movement can arrive several times; an unchanged text is not set again.
        if (panInfo->text() != hint)
            panInfo->setText(hint);
    }
    return false;
}

// ---- Logo and messaging ----------------------------------------------------

void TfrmBiglietti::imgFotoClick()
{
    const LogoPreso logo = scegliLogo(this);
    if (!logo.scelto)
        return;
    // The logo changes on screen only and reaches the archive with the next successful save. A
    // chosen file that gives no image shows the blank logo, followed by the reason.
    imgFoto->setImage(logo.immagine.isNull() ? imgBianco->image() : logo.immagine);
    if (logo.immagine.isNull())
        Ui::warning(this, messaggioLogoInutilizzabile(logo.problema));
}

void TfrmBiglietti::btnWhatsAppClick()
{
    // Filled from the edits, not from the stored record, so changes not yet saved go into the
    // message. txtPosto is the beneficiary here.
    AvvisoBuono avviso;
    avviso.cellulare = txtCel->text();
    avviso.numero = txtNum->text();
    avviso.valore = txtEvento->text();
    avviso.inizio = txtPrezzo->text();
    avviso.fine = txtSpettatore->text();
    avviso.beneficiario = txtPosto->text();
    avviso.luogo = txtLuogo->text();
    avviso.condizioni = txtScritta->text();
    const CampoMancante mancante = PrimoCampoMancante(avviso);
    if (mancante != CampoMancante::Nessuno) {
        Ui::warning(this, AvvisoCampoMancante(mancante));
        // Anything other than the first three cases sends the focus to the conditions, so a new
        // kind of missing field needs its own branch.
        QLineEdit *target = mancante == CampoMancante::Cellulare ? txtCel
                            : mancante == CampoMancante::Numero  ? txtNum
                            : mancante == CampoMancante::Valore  ? txtEvento
                                                                 : txtScritta;
        target->setFocus();
        return;
    }
    TMisc::Open(IndirizzoWhatsApp(PaginaInvioWhatsApp(), avviso));
}

// ---- Windows opened from the tool bar --------------------------------------

void TfrmBiglietti::cmdTrovaClick()
{
    TfrmTrovaBiglietti dialog(this, *this);
    // The search window must know who opened it before it runs, which is why it is built here and
    // not through runDialog.
    dialog.lblMemory->setText(QStringLiteral("biglietti"));
    Ui::exec(&dialog);
}

void TfrmBiglietti::cmdAnteprimaClick() { runDialog<TfrmAnteprimaBiglietto>(this, *this); }

void TfrmBiglietti::cmdStampaClick() { runDialog<TfrmStampaBiglietto>(this, *this); }

void TfrmBiglietti::cmdExcelClick() { runDialog<TfrmExpBiglietti>(this, *this); }

void TfrmBiglietti::cmdNonPagatiClick() { runDialog<TfrmRiepDaPagare>(this, *this); }

// As with the other dialogs, this window is passed twice: as the owner widget and as the
// workstation the dialog works with, here through Postazione.
void TfrmBiglietti::cmdIncassaClick() { runDialog<TfrmIncassaBuoni>(this, *this); }

void TfrmBiglietti::cmdEmissioneClick() { runDialog<TfrmEmissioneMultipla>(this, *this); }

void TfrmBiglietti::cmdGuidaClick() { ApriGuida(this, HelpTopic::EmissioneBuoni); }
