/*
 * Runs a batch from the choice of employees to the printed vouchers. Employees come from the
 * archive or a CSV file into the table, and any change there or in the common fields leads to
 * ricalcola, which rebuilds the plan behind the voucher list, the summary and the problems. Emetti
 * reads the archive's count again, rebuilds the plan, asks about warnings and repeated numbers,
 * and only then appends. Issuing and printing run inside conAvanzamento, which locks the controls
 * and lets events through at each step so that Annulla works. The last batch's position and count
 * are kept for printing.
 */
#include "emissione_ui/FinestraEmissione.h"

#include "app/Guida.h"
#include "app/Postazione.h"
#include "archive/ArchivioSchede.h"
#include "archive/LogoScelto.h"
#include "core/RegoleScheda.h"
#include "emissione/ColonneFile.h"
#include "emissione/DipendentiArchivio.h"
#include "emissione/EmissioneMultipla.h"
#include "emissione/LetturaCsv.h"
#include "emissione_ui/ElencoBuoni.h"
#include "emissione_ui/FinestraColonne.h"
#include "text/LocaleSettings.h"
#include "platform_ui/ReportPrinting.h"
#include "text/TextRules.h"
#include "platform_ui/Ui.h"
#include "printing/StampaLotto.h"
#include "verifica/StampaVerifica.h"
#include "workstation/AspettoBiglietti.h"
#include "workstation/Calendario.h"
#include "workstation/CampoData.h"
#include "workstation/CampoRegolato.h"
#include "core/DatiBuono.h"
#include "workstation/LogoView.h"
#include "platform_ui/FasciaBlu.h"

#include <QApplication>
#include <QHash>
#include <iterator>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The number of vouchers of a row: a spin box from 0 (none) up to a batch.
class DelegatoBuoni : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class moves the number between cell and spin box through the editor's user
    // property, so only the creation needs overriding.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *spin = new QSpinBox(parent);
        // Limits one row only; several rows together can still pass the batch limit, which the
        // plan checks on their sum.
        spin->setRange(0, PianoEmissione::kMassimoBuoni);
        spin->setFrame(false);
        spin->setAlignment(Qt::AlignRight);
        return spin;
    }
};

QLabel *titoloRiquadro(const QString &testo, QWidget *parent)
{
    auto *l = new QLabel(testo, parent);
    l->setStyleSheet(QStringLiteral(
        "QLabel { color: #1d3f6e; font-family: 'Verdana'; font-size: 11pt; font-weight: bold; border: none; }"));
    return l;
}

QLabel *etichetta(const QString &testo, QWidget *parent)
{
    auto *l = new QLabel(testo, parent);
    l->setStyleSheet(QStringLiteral(
        "QLabel { color: #1d3f6e; font-family: 'Verdana'; font-size: 9pt; font-weight: bold; border: none; }"));
    return l;
}

QPushButton *pulsante(const QString &testo, QWidget *parent)
{
    auto *b = new QPushButton(testo, parent);
    b->setFont(QFont(QStringLiteral("Verdana"), 9));
    b->setCursor(Qt::PointingHandCursor);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter in a text field could
    // then press one of them.
    b->setAutoDefault(false);
    b->setMinimumHeight(30);
    return b;
}

const QString kStileCampo = QStringLiteral(
    "QLineEdit { background: white; color: #10243f; border: 1px solid #87CEEB; padding: 1px 4px;"
    " selection-background-color: #3a6ea5; } QLineEdit:focus { background: #FFFF00; }");

QString messaggioArchivioCambiato()
{
    return QStringLiteral("Un'altra postazione ha aggiunto schede all'archivio: i numeri dei buoni sono stati "
                          "aggiornati e nessun buono \u00E8 stato emesso.\r\nControllare l'elenco e premere di "
                          "nuovo Emetti.");
}

}

// The order matters: the controls must exist before they are filled, and the archive's count must
// be read before ricalcola, which numbers the vouchers from it.
TfrmEmissioneMultipla::TfrmEmissioneMultipla(QWidget *owner, Postazione &postazione)
    : DialogWindow(owner), m_postazione(postazione)
{
    LocaleSettings::apply();
    setWindowTitle(QStringLiteral(" Emissione multipla"));
    GuidaConF1(this, HelpTopic::EmissioneMultipla);
    setGradient(QColor(0x46, 0x82, 0xB4), Qt::white);
    creaControlli();
    m_logo = EmissioneMultipla::logoPredefinito(m_postazione.archivio());
    // With no logo in the archive a blank picture is shown, but m_logo stays null and is handed on
    // as such when issuing.
    imgLogo->setImage(m_logo.isNull() ? blankLogoImage() : m_logo);
    // Starts from the voucher texts the archive gives; the notes are not among them and start
    // blank.
    const DatiBuono dati = m_postazione.archivio().datiBuono();
    txtInizio->setText(dati.inizio);
    txtFine->setText(dati.scadenza);
    txtValore->setText(dati.valore);
    txtLuogo->setText(dati.luogo);
    txtCondizioni->setText(dati.condizioni);
    // setText leaves the cursor at the end, which would show only the tail of a text longer than
    // its field.
    for (QLineEdit *e : {txtInizio, txtFine, txtValore, txtLuogo, txtCondizioni})
        e->setCursorPosition(0);
    leggiNumeroSchede();
    ricalcola();
}

// The unique_ptr members need their types complete where the destructor is defined, as they are
// here.
TfrmEmissioneMultipla::~TfrmEmissioneMultipla() = default;

// Builds the three panels first and connects afterwards, because the connections and the Tab order
// use controls that the panel functions create.
void TfrmEmissioneMultipla::creaControlli()
{
    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(14, 12, 14, 12);
    colonna->setSpacing(8);

    auto *banner = FasciaBlu::titolo(QStringLiteral("EMISSIONE MULTIPLA DI BUONI PASTO"), 40, 16, this);
    colonna->addWidget(banner);

    auto *sopra = new QHBoxLayout;
    sopra->setSpacing(8);
    sopra->addWidget(creaDipendenti(), 3);
    sopra->addWidget(creaCampiComuni(), 2);
    colonna->addLayout(sopra, 3);
    colonna->addWidget(creaBuoni(), 2);

    auto *fondo = new QHBoxLayout;
    prgAvanzamento = new QProgressBar(this);
    prgAvanzamento->setObjectName(QStringLiteral("prgAvanzamento"));
    prgAvanzamento->setMinimumWidth(320);
    prgAvanzamento->setFormat(QStringLiteral("%v di %m"));
    // The bar and Annulla appear only while a task runs; occupato shows and hides them.
    prgAvanzamento->hide();
    btnAnnulla = pulsante(QStringLiteral("Annulla"), this);
    btnAnnulla->hide();
    btnChiudi = pulsante(QStringLiteral("Chiudi"), this);
    btnStampa = pulsante(QStringLiteral("Stampa buoni emessi..."), this);
    // Nothing to print until a batch has been issued from this window.
    btnStampa->setEnabled(false);
    btnEmetti = pulsante(QStringLiteral("Emetti"), this);
    QFont grassetto = btnEmetti->font();
    grassetto.setBold(true);
    btnEmetti->setFont(grassetto);
    for (QPushButton *b : {btnChiudi, btnStampa, btnEmetti, btnAnnulla})
        b->setMinimumWidth(130);
    fondo->addWidget(prgAvanzamento);
    fondo->addWidget(btnAnnulla);
    fondo->addStretch(1);
    fondo->addWidget(btnChiudi);
    fondo->addWidget(btnStampa);
    fondo->addWidget(btnEmetti);
    colonna->addLayout(fondo);

    btnEmetti->setToolTip(QStringLiteral("Emette i buoni elencati e li salva in archivio (Ctrl+Invio)."));
    btnEmetti->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));

    connect(btnDaArchivio, &QPushButton::clicked, this, &TfrmEmissioneMultipla::btnDaArchivioClick);
    connect(btnDaCsv, &QPushButton::clicked, this, &TfrmEmissioneMultipla::btnDaCsvClick);
    connect(btnColonne, &QPushButton::clicked, this, &TfrmEmissioneMultipla::btnColonneClick);
    connect(btnTutti, &QPushButton::clicked, this, [this] { segnaTutti(true); });
    connect(btnNessuno, &QPushButton::clicked, this, [this] { segnaTutti(false); });
    connect(btnLogo, &QPushButton::clicked, this, &TfrmEmissioneMultipla::btnLogoClick);
    connect(imgLogo, &LogoView::clicked, this, &TfrmEmissioneMultipla::btnLogoClick);
    connect(btnEmetti, &QPushButton::clicked, this, &TfrmEmissioneMultipla::btnEmettiClick);
    connect(btnStampa, &QPushButton::clicked, this, &TfrmEmissioneMultipla::btnStampaClick);
    connect(btnAnnulla, &QPushButton::clicked, this, &TfrmEmissioneMultipla::btnAnnullaClick);
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::accept);
    // Fires for a tick as well as for a new count. Code that changes many cells blocks the table's
    // signals and calls ricalcola once itself.
    connect(tblDipendenti, &QTableWidget::itemChanged, this, &TfrmEmissioneMultipla::ricalcola);

    // Keyboard order: where the employees come from, the table, the common
    // fields, the logo, the lists, then the buttons.
    QWidget *ordine[] = {btnDaArchivio, btnDaCsv, btnColonne, btnTutti, btnNessuno, tblDipendenti, txtInizio, txtFine,
                         txtValore, txtLuogo, txtCondizioni, txtNote, btnLogo, lstBuoni, lstProblemi,
                         btnChiudi, btnStampa, btnEmetti};
    // Links each control to the one before it, so a new control needs only its place in the array.
    for (size_t i = 1; i < std::size(ordine); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);

    // Fits a 1366x768 screen with its task bar and the window's title bar;
    // a smaller screen gets a smaller window, down to what its contents need.
    QSize dimensione(1200, 680);
    // With 1024x728 available, the limit is 1008x688 and the window becomes 1008x680. The
    // subtraction leaves room for the frame and the title bar.
    if (const QScreen *schermo = QGuiApplication::primaryScreen())
        dimensione = dimensione.boundedTo(schermo->availableGeometry().size() - QSize(16, 40));
    resize(dimensione.expandedTo(minimumSizeHint()));
    // A narrower window narrows the table's other columns with it, so that
    // the employee's name keeps room.
    if (width() < 1200) {
        QHeaderView *testata = tblDipendenti->horizontalHeader();
        // Starts from ColVia because the name column stretches over what is left. At a width of
        // 1008, Via goes from 150 to 150 * 1008 / 1200 = 126.
        for (int c = ColVia; c < NumColonne; ++c)
            testata->resizeSection(c, testata->sectionSize(c) * width() / 1200);
    }
}

QWidget *TfrmEmissioneMultipla::creaDipendenti()
{
    QFrame *box = whiteBox(this, QStringLiteral("shpDipendenti"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(10, 8, 10, 8);
    auto *riga = new QHBoxLayout;
    riga->addWidget(titoloRiquadro(QStringLiteral("Dipendenti"), box));
    riga->addStretch(1);
    btnDaArchivio = pulsante(QStringLiteral("Dall'archivio"), box);
    btnDaArchivio->setToolTip(QStringLiteral("Elenca i dipendenti dell'archivio aperto, con i dati del loro "
                                             "ultimo buono."));
    btnDaCsv = pulsante(QStringLiteral("Da file CSV..."), box);
    btnDaCsv->setToolTip(QStringLiteral("Legge i dipendenti da un file CSV, anche quello del programma paghe: "
                                        "si sceglie quale colonna riempie Dipendente, Via, Citt\u00E0, Cellulare, "
                                        "Beneficiario."));
    btnColonne = pulsante(QStringLiteral("&Colonne del file..."), box);
    btnColonne->setToolTip(QStringLiteral("Riapre la scelta delle colonne del file CSV letto (Alt+C): quale colonna "
                                          "riempie ogni campo. La nuova scelta vale anche per i prossimi file con le "
                                          "stesse colonne."));
    // Works only on a table already read from a file, so it stays off until usaColonne has kept
    // one.
    btnColonne->setEnabled(false);
    btnTutti = pulsante(QStringLiteral("Tutti"), box);
    btnTutti->setToolTip(QStringLiteral("Segna tutti i dipendenti dell'elenco."));
    btnNessuno = pulsante(QStringLiteral("Nessuno"), box);
    btnNessuno->setToolTip(QStringLiteral("Toglie il segno a tutti i dipendenti dell'elenco."));
    for (QPushButton *b : {btnDaArchivio, btnDaCsv, btnColonne, btnTutti, btnNessuno})
        riga->addWidget(b);
    col->addLayout(riga);

    tblDipendenti = new QTableWidget(0, NumColonne, box);
    tblDipendenti->setObjectName(QStringLiteral("tblDipendenti"));
    tblDipendenti->setHorizontalHeaderLabels({QStringLiteral("Dipendente"), QStringLiteral("Via"),
                                              QStringLiteral("Citt\u00E0"), QStringLiteral("Cellulare"),
                                              QStringLiteral("Beneficiario"), QStringLiteral("Buoni")});
    // The table does not take ownership of a column's delegate; having the table as parent is what
    // frees it.
    tblDipendenti->setItemDelegateForColumn(ColBuoni, new DelegatoBuoni(tblDipendenti));
    tblDipendenti->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblDipendenti->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing a digit on a Buoni cell opens its spin box at once. The other columns stay closed
    // because their items lack the editable flag.
    tblDipendenti->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed);
    // Tab leaves the table for the next control; the arrows move inside it.
    tblDipendenti->setTabKeyNavigation(false);
    tblDipendenti->setAlternatingRowColors(true);
    tblDipendenti->verticalHeader()->setDefaultSectionSize(24);
    QHeaderView *testata = tblDipendenti->horizontalHeader();
    testata->setSectionResizeMode(QHeaderView::Interactive);
    // The name takes the width the fixed columns leave, whatever the size of the window.
    testata->setSectionResizeMode(ColDipendente, QHeaderView::Stretch);
    testata->resizeSection(ColVia, 150);
    testata->resizeSection(ColCitta, 90);
    testata->resizeSection(ColCellulare, 95);
    testata->resizeSection(ColBeneficiario, 110);
    testata->resizeSection(ColBuoni, 60);
    tblDipendenti->setStyleSheet(QStringLiteral("QTableWidget { font-family: 'Arial'; font-size: 10pt; }"));
    tblDipendenti->setToolTip(QStringLiteral("Spazio segna o toglie il dipendente; un numero scritto in Buoni "
                                             "ne cambia i buoni."));
    col->addWidget(tblDipendenti, 1);
    return box;
}

QWidget *TfrmEmissioneMultipla::creaCampiComuni()
{
    QFrame *box = whiteBox(this, QStringLiteral("shpCampiComuni"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(3);
    grid->addWidget(titoloRiquadro(QStringLiteral("Dati comuni a tutti i buoni"), box), 0, 0, 1, 3);

    // Ties a field to its rule by the card's field index and sends its events to eventFilter,
    // which later asks m_filtroCampi what each key means for it.
    auto campo = [this, box](int f) {
        auto *e = new QLineEdit(box);
        m_filtroCampi.regola(e, f);
        QFont font(QStringLiteral("Arial"), 11);
        font.setBold(true);
        e->setFont(font);
        e->setMinimumHeight(28);
        e->setStyleSheet(kStileCampo);
        e->installEventFilter(this);
        return e;
    };
    txtInizio = campo(TScheda::InizioValidita);
    txtFine = campo(TScheda::FineValidita);
    txtValore = campo(TScheda::Valore);
    txtLuogo = campo(TScheda::Luogo);
    txtCondizioni = campo(TScheda::Condizioni);
    txtNote = campo(TScheda::Note);
    for (QLineEdit *giorno : {txtInizio, txtFine}) {
        giorno->setAlignment(Qt::AlignCenter);
        giorno->setToolTip(QStringLiteral("Premere un tasto per scegliere la data dal calendario; Canc la cancella."));
    }
    txtValore->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // setStyleSheet replaces the whole sheet, so the common style is repeated with the colour
    // added after it.
    txtValore->setStyleSheet(kStileCampo + QStringLiteral(" QLineEdit { color: #DC143C; }"));

    grid->addWidget(etichetta(QStringLiteral("Inizio validit\u00E0:"), box), 1, 0);
    grid->addWidget(etichetta(QStringLiteral("Fine validit\u00E0:"), box), 1, 1);
    grid->addWidget(etichetta(QStringLiteral("Valore (\u20AC):"), box), 1, 2);
    grid->addWidget(txtInizio, 2, 0);
    grid->addWidget(txtFine, 2, 1);
    grid->addWidget(txtValore, 2, 2);
    grid->addWidget(etichetta(QStringLiteral("Spendibile presso:"), box), 3, 0, 1, 3);
    grid->addWidget(txtLuogo, 4, 0, 1, 3);
    grid->addWidget(etichetta(QStringLiteral("Condizioni di utilizzo:"), box), 5, 0, 1, 3);
    grid->addWidget(txtCondizioni, 6, 0, 1, 3);
    grid->addWidget(etichetta(QStringLiteral("Note:"), box), 7, 0, 1, 3);
    grid->addWidget(txtNote, 8, 0, 1, 3);

    auto *logo = new QHBoxLayout;
    // Framed as the card frames its logo.
    auto *cornice = new QFrame(box);
    cornice->setObjectName(QStringLiteral("shpLogo"));
    cornice->setStyleSheet(QStringLiteral(
        "QFrame#shpLogo { background: white; border: 1px solid #e0b070; border-radius: 4px; }"));
    auto *dentro = new QVBoxLayout(cornice);
    dentro->setContentsMargins(2, 2, 2, 2);
    imgLogo = new LogoView(cornice);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setFixedSize(72, 72);
    imgLogo->setCursor(Qt::PointingHandCursor);
    imgLogo->setStyleSheet(QStringLiteral("background: white;"));
    dentro->addWidget(imgLogo);
    btnLogo = pulsante(QStringLiteral("Scegli logo..."), box);
    btnLogo->setToolTip(QStringLiteral("Sceglie il logo di tutti i buoni emessi; altrimenti hanno il primo logo "
                                       "dell'archivio."));
    auto *testoLogo = etichetta(QStringLiteral("Logo dei buoni:"), box);
    logo->addWidget(testoLogo);
    logo->addWidget(cornice);
    logo->addWidget(btnLogo);
    logo->addStretch(1);
    grid->setRowMinimumHeight(9, 6);
    grid->addLayout(logo, 10, 0, 1, 3);
    // The empty last row takes the spare height, so the fields above keep together at the top.
    grid->setRowStretch(11, 1);
    return box;
}

QWidget *TfrmEmissioneMultipla::creaBuoni()
{
    auto *riquadro = new QWidget(this);
    auto *riga = new QHBoxLayout(riquadro);
    riga->setContentsMargins(0, 0, 0, 0);
    riga->setSpacing(8);

    QFrame *buoni = whiteBox(riquadro, QStringLiteral("shpBuoni"));
    auto *colBuoni = new QVBoxLayout(buoni);
    colBuoni->setContentsMargins(10, 8, 10, 8);
    colBuoni->addWidget(titoloRiquadro(QStringLiteral("Buoni da emettere"), buoni));
    lblRiepilogo = etichetta(QString(), buoni);
    lblRiepilogo->setObjectName(QStringLiteral("lblRiepilogo"));
    colBuoni->addWidget(lblRiepilogo);
    lstBuoni = new QListView(buoni);
    lstBuoni->setObjectName(QStringLiteral("lstBuoni"));
    // Spares the view from measuring each line. A batch can have 100000 of them, and measuring one
    // means making its record.
    lstBuoni->setUniformItemSizes(true);
    lstBuoni->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstBuoni->setStyleSheet(QStringLiteral("QListView { font-family: 'Arial'; font-size: 10pt; }"));
    // Empty until ricalcola gives it a plan.
    m_elenco = new ElencoBuoni(this);
    lstBuoni->setModel(m_elenco);
    colBuoni->addWidget(lstBuoni, 1);
    riga->addWidget(buoni, 2);

    QFrame *controlli = whiteBox(riquadro, QStringLiteral("shpProblemi"));
    auto *colControlli = new QVBoxLayout(controlli);
    colControlli->setContentsMargins(10, 8, 10, 8);
    colControlli->addWidget(titoloRiquadro(QStringLiteral("Controlli prima dell'emissione"), controlli));
    lstProblemi = new QListWidget(controlli);
    lstProblemi->setObjectName(QStringLiteral("lstProblemi"));
    lstProblemi->setWordWrap(true);
    lstProblemi->setStyleSheet(QStringLiteral("QListWidget { font-family: 'Verdana'; font-size: 9pt; }"));
    colControlli->addWidget(lstProblemi, 1);
    riga->addWidget(controlli, 3);
    return riquadro;
}

void TfrmEmissioneMultipla::showEvent(QShowEvent *event)
{
    DialogWindow::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored;
    // the focus then stays where the user left it.
    if (!event->spontaneous())
        btnDaArchivio->setFocus(Qt::OtherFocusReason);
}

// ---- Employees -------------------------------------------------------------

void TfrmEmissioneMultipla::mostraDipendenti(const QList<RigaDipendente> &dipendenti)
{
    // Without this, setting the first cell would run ricalcola, which reads the other cells of the
    // row before they exist.
    const QSignalBlocker blocco(tblDipendenti);
    // Going through zero rows deletes the old items, so no tick or count survives from the list
    // before.
    tblDipendenti->setRowCount(0);
    tblDipendenti->setRowCount(int(dipendenti.size()));
    QStringList righe;
    for (int r = 0; r < dipendenti.size(); ++r) {
        const RigaDipendente &d = dipendenti.at(r);
        righe << QString::number(d.riga);
        const QString testi[] = {d.dipendente, d.via, d.citta, d.cellulare, d.beneficiario};
        // The columns before ColBuoni are the text ones, so the order of testi must match the
        // column numbers.
        for (int c = 0; c < ColBuoni; ++c) {
            auto *item = new QTableWidgetItem(testi[c]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            tblDipendenti->setItem(r, c, item);
        }
        QTableWidgetItem *nome = tblDipendenti->item(r, ColDipendente);
        nome->setFlags(nome->flags() | Qt::ItemIsUserCheckable);
        nome->setCheckState(Qt::Checked);
        // The row's number travels with the name cell. ricalcola, usaColonne and btnEmettiClick
        // find the row by it, not by its place in the table.
        nome->setData(Qt::UserRole, d.riga);
        auto *buoni = new QTableWidgetItem;
        // Stored as a number and not as text, so the editor opens on it and ricalcola can read it
        // back as an int.
        buoni->setData(Qt::EditRole, 1);
        buoni->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        buoni->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        tblDipendenti->setItem(r, ColBuoni, buoni);
    }
    // The row a problem names: the file's line, or the place in the archive's list.
    tblDipendenti->setVerticalHeaderLabels(righe);
    // The signals were blocked, so the plan still describes the old list until this call.
    ricalcola();
}

void TfrmEmissioneMultipla::btnDaArchivioClick()
{
    try {
        ArchivioSchede &archivio = m_postazione.archivio();
        AperturaArchivio aperto(archivio);
        const QList<RigaDipendente> dipendenti = dipendentiDaArchivio(archivio);
        // Closed before any message, so that the opening does not last while the user reads it.
        aperto.chiudi();
        // Returns before anything is touched: the list on screen and the file read earlier stay as
        // they were.
        if (dipendenti.isEmpty()) {
            Ui::information(this, QStringLiteral("L'archivio non contiene ancora dipendenti: leggerli da un file CSV."));
            return;
        }
        // The list no longer comes from a file, so there are no columns left to choose again.
        m_tabella.reset();
        btnColonne->setEnabled(false);
        mostraDipendenti(dipendenti);
    } catch (const std::exception &e) {
        Ui::error(this, RegoleScheda::messaggioPerErrore(e));
    }
}

// Every refusal here leaves the present list alone; only usaColonne replaces it, and only once the
// columns are settled.
void TfrmEmissioneMultipla::btnDaCsvClick()
{
    const QString file = Ui::openFileName(this, QStringLiteral("Selezionare il file CSV con l'elenco dei dipendenti."),
                                          QStringLiteral("File CSV (*.csv *.txt);;Tutti i file (*)"));
    if (file.isEmpty())
        return;
    const TabellaCsv tabella = LetturaCsv::leggiTabellaFile(file);
    // errore means the file as a whole cannot be read, problemi that some of its rows cannot.
    // Either one stops the import, so no list is loaded with rows silently missing.
    if (!tabella.errore.isEmpty()) {
        Ui::warning(this, tabella.errore);
        return;
    }
    // Every row that cannot be read, at once.
    if (!tabella.problemi.isEmpty()) {
        Ui::warning(this, LetturaCsv::messaggioProblemi(tabella.problemi));
        return;
    }
    if (tabella.righe.isEmpty()) {
        Ui::warning(this, LetturaCsv::messaggioNessunDipendente());
        return;
    }
    usaColonne(tabella, false);
}

void TfrmEmissioneMultipla::btnColonneClick()
{
    if (m_tabella) {
        // usaColonne takes a reference and replaces m_tabella on its way, so it is given a copy
        // that does not depend on that member.
        const TabellaCsv tabella = *m_tabella;
        usaColonne(tabella, true);
    }
}

// Returns false only when the user leaves the column window without accepting; the table,
// m_tabella and the button are then unchanged. With sempre the window opens even for a file that
// needs no confirmation.
bool TfrmEmissioneMultipla::usaColonne(const TabellaCsv &tabella, bool sempre)
{
    // A file naming the fields as the program does is read as it is; any
    // other goes through the column step, which the archive remembers.
    ArchivioSchede &archivio = m_postazione.archivio();
    const ColonneFile::Proposta proposta = ColonneFile::proponi(tabella.intestazione, archivio);
    ColonneFile::Scelta scelta = proposta.scelta;
    if (proposta.daConfermare || sempre) {
        TfrmColonneFile colonne(this, tabella, proposta);
        if (Ui::exec(&colonne) != QDialog::Accepted)
            return false;
        scelta = colonne.scelta();
        // Failing to remember the choice costs only the proposal for the next file: the user is
        // warned and this file is still read with the columns chosen.
        try {
            ColonneFile::ricorda(archivio, tabella.intestazione, scelta);
        } catch (const std::exception &) {
            Ui::warning(this, ColonneFile::messaggioNonRicordata(archivio.luogoDatiBuono()));
        }
    }
    const ColonneFile::Esito esito = ColonneFile::applica(tabella, scelta);
    // Kept so that Colonne del file can apply another choice without reading the file again.
    m_tabella = std::make_unique<TabellaCsv>(tabella);
    btnColonne->setEnabled(true);
    mostraDipendenti(esito.righe);
    if (esito.doppi.isEmpty())
        return true;
    // A name twice is most often a row copied by mistake: only its first
    // row stays marked, and the user is told before anything is issued.
    {
        // Each tick removed would otherwise rebuild the plan; a single ricalcola follows the loop.
        const QSignalBlocker blocco(tblDipendenti);
        for (int r = 0; r < tblDipendenti->rowCount(); ++r) {
            QTableWidgetItem *nome = tblDipendenti->item(r, ColDipendente);
            // righeRipetute holds row numbers, so they are compared with the number stored in the
            // name cell and not with r.
            if (esito.righeRipetute.contains(nome->data(Qt::UserRole).toInt()))
                nome->setCheckState(Qt::Unchecked);
        }
    }
    // mostraDipendenti has already worked out a plan with all the rows marked; this one leaves the
    // repeated rows out before the message appears.
    ricalcola();
    Ui::warning(this, ColonneFile::messaggioRipetuti(esito));
    return true;
}

// A number still being typed in the table counts as typed: Ctrl+Invio
// reaches Emetti without the cell being left, which is when the table
// takes it otherwise.
void TfrmEmissioneMultipla::confermaCellaInCorso()
{
    const QModelIndex cella = tblDipendenti->currentIndex();
    // With no editor open on the current cell there is nothing still to be taken.
    QWidget *editor = cella.isValid() ? tblDipendenti->indexWidget(cella) : nullptr;
    if (!editor)
        return;
    QAbstractItemDelegate *delegato = tblDipendenti->itemDelegateForIndex(cella);
    // The value is written before the editor is closed, since closing discards the editor and what
    // was typed in it. The write changes the item, which runs ricalcola through itemChanged.
    emit delegato->commitData(editor);
    emit delegato->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TfrmEmissioneMultipla::segnaTutti(bool segnati)
{
    {
        // One rebuild of the plan after the loop instead of one for each row.
        const QSignalBlocker blocco(tblDipendenti);
        for (int r = 0; r < tblDipendenti->rowCount(); ++r)
            tblDipendenti->item(r, ColDipendente)->setCheckState(segnati ? Qt::Checked : Qt::Unchecked);
    }
    ricalcola();
}

// ---- Common fields ---------------------------------------------------------

PianoEmissione::CampiComuni TfrmEmissioneMultipla::campiComuni() const
{
    // The texts go as typed; the plan normalises the value itself, so a value still being edited
    // is treated like one already left.
    PianoEmissione::CampiComuni c;
    c.inizioValidita = txtInizio->text();
    c.fineValidita = txtFine->text();
    c.valore = txtValore->text();
    c.luogo = txtLuogo->text();
    c.condizioni = txtCondizioni->text();
    c.note = txtNote->text();
    return c;
}

// Watches the common fields for two things: leaving a field, which updates the plan, and key
// presses, which follow the card's rules. Returning true keeps the event from the field, false
// lets the field handle it too.
bool TfrmEmissioneMultipla::eventFilter(QObject *watched, QEvent *event)
{
    auto *e = qobject_cast<QLineEdit *>(watched);
    if (!e)
        return DialogWindow::eventFilter(watched, event);
    // Another window coming forward (the date picker) is not leaving the field.
    const auto motivo = event->type() == QEvent::FocusOut ? static_cast<QFocusEvent *>(event)->reason()
                                                          : Qt::OtherFocusReason;
    if (event->type() == QEvent::FocusOut && motivo != Qt::ActiveWindowFocusReason
        && motivo != Qt::PopupFocusReason) {
        // The value leaves its field as on the card: "7" becomes "7,00".
        if (e == txtValore) {
            const QString normale = RegoleScheda::valoreNormalizzato(txtValore->text());
            // Set only when it differs, because setText moves the cursor and clears the undo
            // history.
            if (normale != txtValore->text())
                txtValore->setText(normale);
        }
        // The plan follows when a field is left and not at each key, since every update goes
        // through the whole table and checks each marked row.
        ricalcola();
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    // The filter decides what the key means for this field and the window carries it out. Lascia
    // is the one outcome that lets the key go on to the field.
    switch (m_filtroCampi.tasto(e, static_cast<QKeyEvent *>(event))) {
    case FiltroCampi::Tasto::Prossimo:
        focusNextChild();
        return true;
    case FiltroCampi::Tasto::Svuota:
        e->clear();
        // The field keeps the focus after being cleared, so no FocusOut would update the plan.
        ricalcola();
        return true;
    case FiltroCampi::Tasto::Calendario: {
        TfrmCalendario calendario(this, e);
        Ui::exec(&calendario);
        // Leaving the field for the calendar was ignored above, so the date it may have written is
        // taken into account here.
        ricalcola();
        return true;
    }
    case FiltroCampi::Tasto::Preso:
        return true;
    case FiltroCampi::Tasto::Lascia:
        break;
    }
    return false;
}

void TfrmEmissioneMultipla::btnLogoClick()
{
    const LogoPreso logo = scegliLogo(this);
    // Both a cancelled choice and an unusable picture leave the present logo in place.
    if (!logo.scelto)
        return;
    if (logo.immagine.isNull()) {
        Ui::warning(this, messaggioLogoInutilizzabile(logo.problema));
        return;
    }
    m_logo = logo.immagine;
    imgLogo->setImage(m_logo);
}

// ---- The plan ----------------------------------------------------------------

void TfrmEmissioneMultipla::leggiNumeroSchede()
{
    // Reads only the count, which decides the numbers of the next plan, so callers run ricalcola
    // after it. Notices of undone batches are shown only once the window is visible, and so not
    // during the constructor's call.
    ArchivioSchede &archivio = m_postazione.archivio();
    try {
        AperturaArchivio aperto(archivio);
        m_numeroSchede = archivio.numeroSchede();
        aperto.chiudi();
    } catch (const std::exception &) {
        // Issuing will tell why the archive cannot be used.
        m_numeroSchede = 0;
    }
    // The opening may have undone a batch another program left cut off.
    if (isVisible())
        for (const QString &avviso : archivio.lottiAnnullati())
            Ui::warning(this, avviso);
}

void TfrmEmissioneMultipla::ricalcola()
{
    // Rebuilds everything from the controls: marked rows, plan, voucher list, summary and
    // problems. Nothing is updated in part, so what is shown cannot drift from the table.
    QList<PianoEmissione::Voce> voci;
    QHash<int, QString> nomi;
    for (int r = 0; r < tblDipendenti->rowCount(); ++r) {
        const QTableWidgetItem *nome = tblDipendenti->item(r, ColDipendente);
        if (!nome)
            continue;
        RigaDipendente d;
        d.riga = nome->data(Qt::UserRole).toInt();
        d.dipendente = nome->text();
        d.via = tblDipendenti->item(r, ColVia)->text();
        d.citta = tblDipendenti->item(r, ColCitta)->text();
        d.cellulare = tblDipendenti->item(r, ColCellulare)->text();
        d.beneficiario = tblDipendenti->item(r, ColBeneficiario)->text();
        // Unmarked rows are named too; the map serves only to put a name beside the row number in
        // a problem.
        nomi.insert(d.riga, d.dipendente);
        // An unmarked row never reaches the plan, so its blank or overlong fields raise no
        // problem. A marked row with 0 vouchers does reach it and is skipped there.
        if (nome->checkState() == Qt::Checked)
            voci.append({d, tblDipendenti->item(r, ColBuoni)->data(Qt::EditRole).toInt()});
    }
    auto piano = std::make_unique<PianoEmissione>(voci, campiComuni(), m_numeroSchede);
    // The model moves to the new plan before the assignment below destroys the old one; in the
    // other order it would for a moment point to freed memory.
    m_elenco->mostra(piano.get());
    m_piano = std::move(piano);

    const int n = m_piano->quanti();
    lblRiepilogo->setText(n == 0 ? QStringLiteral("Nessun buono.")
                                 : QStringLiteral("%1 buoni per %2 dipendenti, dal n. %3 al n. %4.")
                                       .arg(n)
                                       .arg(voci.size())
                                       .arg(m_piano->primoNumero(), m_piano->ultimoNumero()));
    lstProblemi->clear();
    // Errors go in before warnings, so the first line of the list is the first error whenever
    // there is one; btnEmettiClick relies on this.
    for (const PianoEmissione::Problema &p : m_piano->errori()) {
        // An item made with the list as parent adds itself to it. Row 0, the common fields, has no
        // entry in nomi, and testo does not use the name there.
        auto *item = new QListWidgetItem(PianoEmissione::testo(p, nomi.value(p.riga)), lstProblemi);
        item->setForeground(QColor(0xDC, 0x14, 0x3C));
    }
    for (const PianoEmissione::Problema &p : m_piano->avvisi()) {
        auto *item = new QListWidgetItem(PianoEmissione::testo(p, nomi.value(p.riga)), lstProblemi);
        item->setForeground(QColor(0xA0, 0x52, 0x00));
    }
    if (lstProblemi->count() == 0)
        new QListWidgetItem(QStringLiteral("Nessun problema: i buoni possono essere emessi."), lstProblemi);
}

bool TfrmEmissioneMultipla::confermaAvvisi()
{
    // Called only once the plan has no errors, so the problem list then holds nothing but
    // warnings.
    if (m_piano->avvisi().isEmpty())
        return true;
    QStringList righe;
    // At most 10 lines are quoted: 13 warnings give 10 of them and "... e altri 3.".
    for (int i = 0; i < lstProblemi->count() && righe.size() < 10; ++i)
        righe << lstProblemi->item(i)->text();
    if (lstProblemi->count() > 10)
        righe << QStringLiteral("... e altri %1.").arg(lstProblemi->count() - 10);
    return Ui::confirm(this, QStringLiteral("Alcuni testi saranno salvati diversamente da come sono scritti:\r\n\r\n")
                                 + righe.join(QStringLiteral("\r\n"))
                                 + QStringLiteral("\r\n\r\nEmettere comunque i buoni?"))
           == Ui::Answer::Yes;
}

// ---- Long tasks --------------------------------------------------------------

void TfrmEmissioneMultipla::occupato(bool si)
{
    // Checked by the issue and print handlers, because passo processes events and could otherwise
    // let a second task start inside the first.
    m_occupato = si;
    // Events still arrive during a task, so Escape must not close the window under it.
    setEscapeCloses(!si);
    for (QWidget *w : std::initializer_list<QWidget *>{btnDaArchivio, btnDaCsv, btnTutti, btnNessuno, tblDipendenti,
                                                      txtInizio, txtFine, txtValore, txtLuogo, txtCondizioni,
                                                      txtNote, btnLogo, imgLogo, btnEmetti, btnStampa, btnChiudi})
        w->setEnabled(!si);
    // Kept apart from the loop because it comes back on only if a file's table is held.
    btnColonne->setEnabled(!si && m_tabella);
    prgAvanzamento->setVisible(si);
    btnAnnulla->setVisible(si);
    if (si) {
        // A range of 0 to 1 at value 0 draws an empty bar; 0 to 0 would draw Qt's moving "busy"
        // bar.
        prgAvanzamento->setRange(0, 1);
        prgAvanzamento->setValue(0);
        btnAnnulla->setEnabled(true);
        // The control that had the focus may have just been disabled; from here the keyboard can
        // stop the task.
        btnAnnulla->setFocus(Qt::OtherFocusReason);
    }
}

// The running task calls this between its steps, and a result of false asks it to stop.
bool TfrmEmissioneMultipla::passo(int fatti, int totale)
{
    // The maximum is kept at 1 or more so that a total of 0 does not turn the bar into a busy one.
    prgAvanzamento->setRange(0, qMax(1, totale));
    prgAvanzamento->setValue(qMin(fatti, totale));
    // Lets Annulla be pressed and the bar be drawn.
    QApplication::processEvents();
    // An optional callback that runs within the step. The flag is read after it, so a cancellation
    // made there counts at once.
    if (durantePasso)
        durantePasso(fatti, totale);
    return !m_annullato;
}

// Runs a long task with the controls locked and hands it passo as its progress function. The
// task's own result is returned, so each caller decides what false means.
bool TfrmEmissioneMultipla::conAvanzamento(const std::function<bool(const std::function<bool(int, int)> &)> &compito)
{
    // Cleared first, or an Annulla from the task before would stop this one at its first step.
    m_annullato = false;
    occupato(true);
    bool esito = false;
    try {
        esito = compito([this](int fatti, int totale) { return passo(fatti, totale); });
    } catch (...) {
        // The controls are released even when the task fails; the exception then goes on to the
        // caller, which has its own message for it.
        occupato(false);
        throw;
    }
    occupato(false);
    return esito;
}

void TfrmEmissioneMultipla::btnAnnullaClick()
{
    // Only sets the flag: the task goes on until its next passo returns false. The button is
    // disabled to show that the request was taken.
    m_annullato = true;
    btnAnnulla->setEnabled(false);
}

// ---- Issuing and printing ----------------------------------------------------

void TfrmEmissioneMultipla::btnEmettiClick()
{
    if (m_occupato)
        return;
    // Must come before ricalcola, or the plan would be made with the cell's old count.
    confermaCellaInCorso();
    // The numbers as the archive stands now.
    leggiNumeroSchede();
    ricalcola();
    if (!m_piano->emettibile()) {
        // value(0) gives an empty problem, with row 0, if the list has none. The text shown comes
        // from the problem list, which adds the row and the name.
        const PianoEmissione::Problema &p = m_piano->errori().value(0);
        Ui::warning(this, lstProblemi->count() > 0 ? lstProblemi->item(0)->text() : p.messaggio);
        // Row 0 stands for the common fields or the batch as a whole, so there is no employee to
        // go to.
        if (p.riga > 0) {
            for (int r = 0; r < tblDipendenti->rowCount(); ++r)
                if (tblDipendenti->item(r, ColDipendente)->data(Qt::UserRole).toInt() == p.riga) {
                    tblDipendenti->setCurrentCell(r, ColDipendente);
                    tblDipendenti->setFocus(Qt::OtherFocusReason);
                }
        }
        return;
    }
    if (!confermaAvvisi())
        return;

    const int quanti = m_piano->quanti();
    // Taken now because the plan is replaced after issuing: by then the rows are unmarked and the
    // new plan has no vouchers to tell about.
    const QString emessi = m_piano->messaggioEmessi();
    EmissioneMultipla::Esito esito;
    try {
        // Numbers the archive already holds are asked about as the card asks;
        // the append looks again under its lock.
        QSet<QString> accettati;
        const QList<NumeriGiaAssegnati::Doppione> doppioni =
            EmissioneMultipla::numeriGiaAssegnati(m_postazione.archivio(), *m_piano);
        if (!doppioni.isEmpty()) {
            if (Ui::confirm(this, PianoEmissione::messaggioNumeriGiaAssegnati(doppioni, true)) != Ui::Answer::Yes)
                return;
            // Only the numbers the user has just agreed to repeat are passed on to emetti.
            for (const NumeriGiaAssegnati::Doppione &d : doppioni)
                accettati.insert(d.numero);
        }
        const bool fatto = conAvanzamento([&](const std::function<bool(int, int)> &avanzamento) {
            esito = EmissioneMultipla::emetti(m_postazione.archivio(), *m_piano,
                                              m_logo, avanzamento, accettati);
            // A first position of 0 means that nothing was appended; conAvanzamento then returns
            // false and the user is told that the issue was cancelled.
            return esito.primaPosizione > 0;
        });
        if (!fatto) {
            Ui::information(this, QStringLiteral("Emissione annullata: nessun buono \u00E8 stato emesso."));
            return;
        }
    } catch (const ArchivioCambiato &) {
        // The count is read and the plan rebuilt before the message, so the list behind it already
        // shows the numbers the next attempt would use.
        leggiNumeroSchede();
        ricalcola();
        Ui::warning(this, messaggioArchivioCambiato());
        return;
    } catch (const NumeriGiaAssegnati &e) {
        leggiNumeroSchede();
        ricalcola();
        // Worded without a question, unlike the check before the append: here the batch has been
        // refused and the user can only start again.
        Ui::warning(this, PianoEmissione::messaggioNumeriGiaAssegnati(e.doppioni(), false));
        return;
    } catch (const std::exception &e) {
        leggiNumeroSchede();
        ricalcola();
        Ui::error(this, RegoleScheda::messaggioPerErrore(e));
        return;
    }
    // Replaces the batch kept before, so the print button applies to the last one issued.
    m_primaEmessa = esito.primaPosizione;
    m_quantiEmessi = quanti;
    btnStampa->setEnabled(true);
    // The rows are unmarked, so that a second Emetti cannot issue them again by mistake.
    segnaTutti(false);
    // The archive has grown, so the next plan must start from the new count.
    leggiNumeroSchede();
    ricalcola();
    QString testo = emessi;
    // A logo that could not be saved does not undo the vouchers; the user is told how many lack
    // it.
    if (esito.logoNonSalvati > 0)
        testo += QStringLiteral("\r\nAttenzione: il logo non \u00E8 stato salvato per %1 buoni.").arg(esito.logoNonSalvati);
    if (Ui::confirm(this, testo + QStringLiteral("\r\n\r\nStampare ora i buoni emessi?")) == Ui::Answer::Yes)
        stampaEmessi();
}

void TfrmEmissioneMultipla::btnStampaClick()
{
    // occupato turns the print button on after any task, even a cancelled first issue, so the
    // count is what tells whether there is a batch to print.
    if (!m_occupato && m_quantiEmessi > 0)
        stampaEmessi();
}

void TfrmEmissioneMultipla::stampaEmessi()
{
    // The batch is described by its place in the archive and not by the plan, so it can be printed
    // after the table has been changed or emptied.
    StampaLotto::Lotto lotto;
    lotto.archivio = &m_postazione.archivio();
    lotto.primaPosizione = m_primaEmessa;
    lotto.quanti = m_quantiEmessi;
    lotto.logoVuoto = blankLogoImage();
    try {
        // Set only when the PDF was begun and then stopped. Closing the print dialog before that
        // leaves it false, and no message follows.
        bool annullato = false;
        Report::printPdfWithDialog(this, Report::prepare(CreaModelloBiglietto()), [&](const QString &pdf) {
            const bool fatto = conAvanzamento([&](const std::function<bool(int, int)> &avanzamento) {
                return StampaLotto::scriviPdf(pdf, lotto, avanzamento);
            });
            annullato = !fatto;
            // Tells the print routine whether the PDF was written through to the end.
            return fatto;
        });
        if (annullato)
            Ui::information(this, QStringLiteral("Stampa annullata: nessun buono \u00E8 stato stampato."));
    } catch (const CodiceNonStampabile &e) {
        // A code that cannot be printed brings its own message, which says more than the general
        // one below.
        Ui::warning(this, e.message());
    } catch (const std::exception &) {
        Ui::warning(this, QStringLiteral("Attenzione: la stampa non \u00E8 andata a buon fine."));
    }
}
