/*
 * Shows the first rows of a table and lets the user say where each voucher field comes from. The
 * constructor builds the controls and connects them, then mostra loads the proposed choice. From
 * there the controls hold the state: scelta() reads a choice back from them, and aggiorna, run on
 * each change, uses it to refresh the examples and to enable what applies. The caller reads
 * scelta() after the window is accepted, which btnUsaClick allows only for a complete choice.
 */
#include "emissione_ui/FinestraColonne.h"

#include "platform_ui/Ui.h"
#include "platform_ui/FasciaBlu.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kStileEtichetta = QStringLiteral(
    "QLabel { color: #1d3f6e; font-family: 'Verdana'; font-size: 9pt; font-weight: bold; border: none; }");

QPushButton *pulsante(const QString &testo, QWidget *parent)
{
    auto *b = new QPushButton(testo, parent);
    b->setFont(QFont(QStringLiteral("Verdana"), 9));
    b->setMinimumSize(150, 30);
    return b;
}
}

// Keeps its own copy of the table, because aggiorna reads the first row again at each change of
// choice.
TfrmColonneFile::TfrmColonneFile(QWidget *owner, const TabellaCsv &tabella, const ColonneFile::Proposta &proposta)
    : DialogWindow(owner), m_tabella(tabella)
{
    setWindowTitle(QStringLiteral(" Colonne del file"));
    setGradient(QColor(0x46, 0x82, 0xB4), Qt::white);
    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(14, 12, 14, 12);
    colonna->setSpacing(8);

    auto *banner = FasciaBlu::titolo(QStringLiteral("COLONNE DEL FILE"), 34, 14, this);
    colonna->addWidget(banner);

    QString spiegazione = QStringLiteral("Le colonne del file e i primi valori: scegliere sotto quale colonna "
                                         "riempie ogni campo del buono.");
    if (proposta.ricordata)
        spiegazione += QStringLiteral("\nProposta la scelta fatta l'ultima volta per un file con queste colonne.");
    for (const QString &nota : proposta.note)
        spiegazione += QLatin1Char('\n') + nota;
    auto *lblSpiegazione = new QLabel(spiegazione, this);
    lblSpiegazione->setWordWrap(true);
    lblSpiegazione->setStyleSheet(QStringLiteral(
        "QLabel { color: white; font-family: 'Verdana'; font-size: 9pt; font-weight: bold; }"));
    colonna->addWidget(lblSpiegazione);

    // The file as it is: a column per column, the first rows below the header.
    const int colonne = int(tabella.intestazione.size());
    // At most kRigheAnteprima rows: a file of 3 employees shows 3, a file of 800 shows 5.
    const int righe = int(qMin<qsizetype>(kRigheAnteprima, tabella.righe.size()));
    tblAnteprima = new QTableWidget(righe, colonne, this);
    tblAnteprima->setObjectName(QStringLiteral("tblAnteprima"));
    tblAnteprima->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the lists below instead of stepping through the cells.
    tblAnteprima->setTabKeyNavigation(false);
    tblAnteprima->setAlternatingRowColors(true);
    tblAnteprima->setWordWrap(false);
    tblAnteprima->setStyleSheet(QStringLiteral("QTableWidget { font-family: 'Arial'; font-size: 10pt; }"));
    tblAnteprima->setAccessibleName(QStringLiteral("Colonne del file e primi valori"));
    QStringList testate;
    // Columns are numbered from 1 for the user, which also tells apart two columns with the same
    // header; the code counts them from 0.
    for (int c = 0; c < colonne; ++c)
        testate << QStringLiteral("%1. %2").arg(c + 1).arg(ColonneFile::nomeColonna(tabella.intestazione, c));
    tblAnteprima->setHorizontalHeaderLabels(testate);
    QStringList numeri;
    for (int r = 0; r < righe; ++r) {
        const TabellaCsv::Riga &riga = tabella.righe.at(r);
        // The row header carries the file's line, so blank lines left out in reading show as gaps
        // in the numbers.
        numeri << QString::number(riga.riga);
        // value() gives an empty text where a row has fewer fields than the header, so a short row
        // shows blank cells.
        for (int c = 0; c < colonne; ++c)
            tblAnteprima->setItem(r, c, new QTableWidgetItem(riga.campi.value(c)));
    }
    tblAnteprima->setVerticalHeaderLabels(numeri);
    tblAnteprima->verticalHeader()->setDefaultSectionSize(22);
    tblAnteprima->resizeColumnsToContents();
    // Widths fitted to the contents are kept between 70 and 220: a column that needs 400 gets 220,
    // one that needs 30 gets 70.
    for (int c = 0; c < colonne; ++c)
        tblAnteprima->setColumnWidth(c, qBound(70, tblAnteprima->columnWidth(c), 220));
    // As high as its rows, so that the fields below stay in view.
    int altezza = tblAnteprima->horizontalHeader()->sizeHint().height() + 2 * tblAnteprima->frameWidth()
                  + qMax(righe, 2) * tblAnteprima->verticalHeader()->defaultSectionSize();
    // The window opens 960 wide and its margins take 28, so beyond about 930 the columns need a
    // scroll bar. Its height is added here, or it would cover part of the last row.
    if (tblAnteprima->horizontalHeader()->length() + tblAnteprima->verticalHeader()->sizeHint().width() > 930)
        altezza += tblAnteprima->horizontalScrollBar()->sizeHint().height();
    tblAnteprima->setFixedHeight(altezza);
    colonna->addWidget(tblAnteprima);

    QFrame *box = new QFrame(this);
    box->setObjectName(QStringLiteral("shpCampi"));
    box->setStyleSheet(QStringLiteral("QFrame#shpCampi { background: white; border: 1px solid #87CEEB;"
                                      " border-radius: 6px; }"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    const QString intestazioni[] = {QStringLiteral("Campo del buono"), QStringLiteral("Colonna del file"),
                                    QString(), QStringLiteral("Primo dipendente")};
    for (int c = 0; c < 4; ++c) {
        auto *l = new QLabel(intestazioni[c], box);
        l->setStyleSheet(QStringLiteral("QLabel { color: #5a6b80; font-family: 'Verdana'; font-size: 8pt; border: none; }"));
        grid->addWidget(l, 0, c);
    }
    // Indexed by field in the loop below, so the order must follow the field numbers of
    // ColonneFile. Each & marks the Alt key that reaches the field's list through its buddy.
    const QString etichette[] = {QStringLiteral("&Dipendente"), QStringLiteral("&Via"), QStringLiteral("Ci&tt\u00E0"),
                                 QStringLiteral("C&ellulare"), QStringLiteral("&Beneficiario")};
    // Each entry carries its column index from 0 as data, which cannot clash with the negative
    // kNessuna and kTesto. The rest of the class reads this data and not the entry's position,
    // which the "(nessuna)" entry shifts by one.
    auto elencoColonne = [&](QComboBox *cmb) {
        for (int c = 0; c < colonne; ++c)
            cmb->addItem(QStringLiteral("%1. %2").arg(c + 1).arg(ColonneFile::nomeColonna(tabella.intestazione, c)), c);
    };
    // Gathers the controls as they are made; the Tab order is set from it at the end.
    QList<QWidget *> ordine{tblAnteprima};
    // Field campo sits in grid row campo + 1, since row 0 holds the headings.
    for (int campo = 0; campo < ColonneFile::NumeroCampi; ++campo) {
        auto *etichetta = new QLabel(etichette[campo], box);
        etichetta->setStyleSheet(kStileEtichetta);
        auto *cmb = new QComboBox(box);
        cmb->setMinimumWidth(250);
        cmb->addItem(QStringLiteral("(nessuna: campo vuoto)"), kNessuna);
        elencoColonne(cmb);
        // Dipendente cannot be one text for all. It gets a second column to join instead, and its
        // place in txtTesto stays null, which the other methods test for.
        if (campo != ColonneFile::Dipendente)
            cmb->addItem(QStringLiteral("Testo uguale per tutti..."), kTesto);
        etichetta->setBuddy(cmb);
        cmbFonte[campo] = cmb;
        grid->addWidget(etichetta, campo + 1, 0);
        grid->addWidget(cmb, campo + 1, 1);
        ordine << cmb;
        if (campo == ColonneFile::Dipendente) {
            auto *riga = new QHBoxLayout;
            auto *lblSeconda = new QLabel(QStringLiteral("&unita a"), box);
            lblSeconda->setStyleSheet(kStileEtichetta);
            cmbSeconda = new QComboBox(box);
            cmbSeconda->setMinimumWidth(200);
            cmbSeconda->addItem(QStringLiteral("(nessuna)"), kNessuna);
            elencoColonne(cmbSeconda);
            cmbSeconda->setToolTip(QStringLiteral("Una seconda colonna scritta dopo la prima, con uno spazio: "
                                                  "per esempio Cognome unita a Nome."));
            lblSeconda->setBuddy(cmbSeconda);
            riga->addWidget(lblSeconda);
            riga->addWidget(cmbSeconda, 1);
            grid->addLayout(riga, campo + 1, 2);
            ordine << cmbSeconda;
        } else {
            auto *testo = new QLineEdit(box);
            testo->setMaxLength(200);
            testo->setPlaceholderText(campo == ColonneFile::Beneficiario ? QStringLiteral("es. il nome della ditta")
                                                                         : QString());
            testo->setAccessibleName(QStringLiteral("Testo uguale per tutti: %1").arg(ColonneFile::nomeCampo(campo)));
            testo->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: #10243f; border: 1px solid "
                                                "#87CEEB; padding: 1px 4px; } QLineEdit:focus { background: #FFFF00; }"
                                                " QLineEdit:disabled { background: #eef2f6; }"));
            txtTesto[campo] = testo;
            grid->addWidget(testo, campo + 1, 2);
            ordine << testo;
            connect(testo, &QLineEdit::textChanged, this, &TfrmColonneFile::aggiorna);
        }
        auto *esempio = new QLabel(box);
        esempio->setStyleSheet(QStringLiteral("QLabel { color: #10243f; font-family: 'Arial'; font-size: 10pt; border: none; }"));
        esempio->setMinimumWidth(180);
        lblEsempio[campo] = esempio;
        grid->addWidget(esempio, campo + 1, 3);
        // Connected only after the list is filled: the first entry added changes the current
        // index, and aggiorna would then run on controls not yet made.
        connect(cmb, &QComboBox::currentIndexChanged, this, &TfrmColonneFile::aggiorna);
    }
    // Left until after the loop for the same reason: aggiorna goes through the lists and example
    // labels of all the fields.
    connect(cmbSeconda, &QComboBox::currentIndexChanged, this, &TfrmColonneFile::aggiorna);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
    colonna->addWidget(box);

    auto *fondo = new QHBoxLayout;
    fondo->addStretch(1);
    btnAnnulla = pulsante(QStringLiteral("Annulla"), this);
    btnUsa = pulsante(QStringLiteral("&Usa queste colonne"), this);
    QFont grassetto = btnUsa->font();
    grassetto.setBold(true);
    btnUsa->setFont(grassetto);
    btnUsa->setDefault(true);
    fondo->addWidget(btnAnnulla);
    fondo->addWidget(btnUsa);
    colonna->addLayout(fondo);
    ordine << btnAnnulla << btnUsa;
    // Each call links one control to the next, so the pairs together make one chain from the
    // preview to the confirm button.
    for (int i = 1; i < ordine.size(); ++i)
        setTabOrder(ordine.at(i - 1), ordine.at(i));

    // Goes through btnUsaClick and not straight to accept, so that an incomplete choice keeps the
    // window open.
    connect(btnUsa, &QPushButton::clicked, this, &TfrmColonneFile::btnUsaClick);
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);

    // Needs all the controls to exist. It ends with aggiorna, which fills the examples for the
    // first time.
    mostra(proposta.scelta);
    // Fits a 1024x768 screen with its task bar and the window's title bar.
    resize(960, sizeHint().height());
    cmbFonte[ColonneFile::Dipendente]->setFocus(Qt::OtherFocusReason);
}

// Signals are blocked while each control is set, so aggiorna runs once at the end and not on a
// choice half loaded.
void TfrmColonneFile::mostra(const ColonneFile::Scelta &scelta)
{
    for (int campo = 0; campo < ColonneFile::NumeroCampi; ++campo) {
        const ColonneFile::Fonte &f = scelta[campo];
        QComboBox *cmb = cmbFonte[campo];
        const QSignalBlocker blocco(cmb);
        // Joined columns put their first column here and the second in cmbSeconda. A fixed text
        // proposed for Dipendente, which has no text box, falls back to none.
        int dato = kNessuna;
        if (f.tipo == ColonneFile::Fonte::Colonna || f.tipo == ColonneFile::Fonte::Unite)
            dato = f.colonna;
        else if (f.tipo == ColonneFile::Fonte::Testo && txtTesto[campo])
            dato = kTesto;
        // findData gives -1 for a column this file lacks, such as index 7 in a file of 5 columns;
        // the list then falls back to its first entry, "(nessuna)".
        cmb->setCurrentIndex(qMax(0, cmb->findData(dato)));
        if (txtTesto[campo]) {
            const QSignalBlocker bloccoTesto(txtTesto[campo]);
            // A field not filled from a text has its box emptied, so nothing is left over from an
            // earlier choice.
            txtTesto[campo]->setText(f.tipo == ColonneFile::Fonte::Testo ? f.testo : QString());
        }
    }
    {
        const QSignalBlocker blocco(cmbSeconda);
        const ColonneFile::Fonte &d = scelta[ColonneFile::Dipendente];
        cmbSeconda->setCurrentIndex(
            qMax(0, cmbSeconda->findData(d.tipo == ColonneFile::Fonte::Unite ? d.seconda : kNessuna)));
    }
    aggiorna();
}

// The reverse of mostra. A list left on kNessuna matches neither branch, and the field keeps the
// source a new Scelta starts with.
ColonneFile::Scelta TfrmColonneFile::scelta() const
{
    ColonneFile::Scelta s;
    for (int campo = 0; campo < ColonneFile::NumeroCampi; ++campo) {
        const int dato = cmbFonte[campo]->currentData().toInt();
        if (dato == kTesto)
            s[campo] = ColonneFile::Fonte::daTesto(txtTesto[campo]->text());
        else if (dato >= 0)
            s[campo] = ColonneFile::Fonte::daColonna(dato);
    }
    const int seconda = cmbSeconda->currentData().toInt();
    // The second column counts only when the first list names a column. The order is kept: Cognome
    // in the first list and Nome in the second give "Rossi Mario".
    if (s[ColonneFile::Dipendente].tipo == ColonneFile::Fonte::Colonna && seconda >= 0)
        s[ColonneFile::Dipendente] = ColonneFile::Fonte::unite(s[ColonneFile::Dipendente].colonna, seconda);
    return s;
}

// The texts the first row gets with the choice as it stands, and the text
// boxes open only where a text was chosen.
void TfrmColonneFile::aggiorna()
{
    const ColonneFile::Scelta s = scelta();
    // A table of a header alone has no first row; the examples are then worked out on an empty
    // list.
    const QStringList primi = m_tabella.righe.isEmpty() ? QStringList() : m_tabella.righe.first().campi;
    for (int campo = 0; campo < ColonneFile::NumeroCampi; ++campo) {
        if (txtTesto[campo])
            txtTesto[campo]->setEnabled(cmbFonte[campo]->currentData().toInt() == kTesto);
        const QString v = ColonneFile::valore(s[campo], primi);
        // An empty result shows as a dash, so that the user sees the field will stay blank.
        lblEsempio[campo]->setText(v.isEmpty() ? QStringLiteral("\u2013") : v);
    }
    // The same condition scelta() sets for joining, so the second list is open only when it has an
    // effect.
    cmbSeconda->setEnabled(cmbFonte[ColonneFile::Dipendente]->currentData().toInt() >= 0);
}

void TfrmColonneFile::btnUsaClick()
{
    // mancante returns the message to show; an empty one means the choice is complete.
    const ColonneFile::Scelta s = scelta();
    const QString manca = ColonneFile::mancante(s);
    if (manca.isEmpty()) {
        accept();
        return;
    }
    Ui::warning(this, manca);
    // The focus goes to the control to correct: the Dipendente list if it has no source, otherwise
    // Beneficiario, in its text box when a fixed text was chosen and in its list when not.
    const bool dipendente = s[ColonneFile::Dipendente].tipo == ColonneFile::Fonte::Nessuna;
    QWidget *campo = dipendente ? static_cast<QWidget *>(cmbFonte[ColonneFile::Dipendente])
                     : s[ColonneFile::Beneficiario].tipo == ColonneFile::Fonte::Testo
                         ? static_cast<QWidget *>(txtTesto[ColonneFile::Beneficiario])
                         : static_cast<QWidget *>(cmbFonte[ColonneFile::Beneficiario]);
    campo->setFocus(Qt::OtherFocusReason);
}
