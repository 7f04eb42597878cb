/*
 * Searches the archive by up to ten fields and lists the vouchers that match. Two panels lie in
 * the same place: the filters come first, and btnCercaClick() swaps them for the results once a
 * reading has run to its end; on an error or a cancel the filters stay. One index runs through
 * kFiltriTabella, m_label, m_edit and m_eff, and ties a box to its record field, its label and its
 * highlight. Totale holds the sum that RigheStampa() puts under the printed list.
 */
#include "search_ui/TrovaBiglietti.h"

#include "app/PictureButton.h"
#include "text/LocaleSettings.h"
#include "text/TextRules.h"
#include "platform_ui/Ui.h"
#include "search_ui/AvanzamentoLettura.h"
#include "search/ElencoSchede.h"
#include "search/FiltriRicerca.h"
#include "search_ui/ListaSchede.h"
#include "search/RigheArchivio.h"
#include "search/RigheTotale.h"
#include "search_ui/StampaElenco.h"
#include "app/Postazione.h"
#include "archive/ArchivioSchede.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace {

// One filter: label is decoded as UTF-8, edit is the object name of its box, and field the TScheda
// field its text is searched in. Moving an entry moves the box on screen and in the Tab order, and
// needs the matching change to the named pointers set in creaPannelloFiltri().
struct Filtro
{
    const char *label;
    const char *edit;
    int field;
};

// In reading order; Enter in each edit moves on to the next, the last back
// to the first.
const Filtro kFiltriTabella[TfrmTrovaBiglietti::kFiltri] = {
    {"Dipendente:", "txtAcquirente", TScheda::Dipendente},
    {"Via e numero civico:", "txtVia", TScheda::Via},
    {"Citt\u00E0:", "txtCitta", TScheda::Citta},
    {"Cellulare:", "txtCel", TScheda::Cellulare},
    {"Buono pasto n.", "txtNum", TScheda::Numero},
    {"Fine validit\u00E0:", "txtSpettatore", TScheda::FineValidita},
    {"Beneficiario:", "txtPosto", TScheda::Beneficiario},
    {"Valore:", "txtEvento", TScheda::Valore},
    {"Condizioni di utilizzo:", "txtScritta", TScheda::Condizioni},
    {"Note:", "txtNote", TScheda::Note},
};

const char *const kMessaggioErrore =
    "Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\r"
    "Accertarsi di possedere i privilegi di scrittura nella cartella di installazione del programma.";

}

TfrmTrovaBiglietti::TfrmTrovaBiglietti(QWidget *owner, Postazione &postazione_)
    : TfrmElencoSchede(owner, postazione_)
{
    LocaleSettings::apply();
    setWindowTitle(QStringLiteral(" Trova buoni pasto in archivio"));
    setGradient(QColor(0x46, 0x82, 0xB4), Qt::white);

    creaPannelloFiltri();
    auto *conteggio = new QWidget(this);
    auto *righeConteggio = new QVBoxLayout(conteggio);
    righeConteggio->setContentsMargins(0, 0, 0, 0);
    righeConteggio->setSpacing(0);
    lblTrovate = new QLabel(conteggio);
    lblTotale = new QLabel(conteggio);
    for (QLabel *label : {lblTrovate, lblTotale}) {
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral(
            "QLabel { color: #008b8b; font-family: 'Verdana'; font-size: 11pt; font-weight: bold; }"));
        righeConteggio->addWidget(label);
    }
    creaPannelloElenco(QStringLiteral("RISULTATI DI RICERCA"),
                       QStringLiteral("Fare doppio clic su una voce in elenco per richiamare la scheda"),
                       conteggio);
    panContainer->hide();

    // A hidden label used as a switch: it starts empty, which makes puoRichiamare() refuse a
    // recall until its text reads "biglietti".
    lblMemory = new QLabel(this);
    lblMemory->hide();

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(panAvvio, 0, 0);
    layout->addWidget(panContainer, 0, 0);
    // Fits a 1366x768 screen with its task bar and title bar.
    resize(1000, 660);

    // The press comes before the click, which leaves the event loop time to paint the wait label
    // before the search holds it up.
    connect(btnCerca, &QPushButton::pressed, this, &TfrmTrovaBiglietti::btnCercaMouseDown);
    connect(btnCerca, &QPushButton::clicked, this, &TfrmTrovaBiglietti::btnCercaClick);
    // A press that ends off the button starts nothing: the wait label goes
    // again once the release has been handled (a click has hidden it already).
    connect(btnCerca, &QPushButton::released, this, &TfrmTrovaBiglietti::nascondiAttesaDopo);
    btnCerca->installEventFilter(this);
    connect(btnAnnulla, &QPushButton::clicked, this, &TfrmTrovaBiglietti::btnAnnullaClick);
    connect(btnStampa, &QPushButton::clicked, this, &TfrmTrovaBiglietti::btnStampaClick);
}

int TfrmTrovaBiglietti::campoFiltro(int i) { return kFiltriTabella[i].field; }

// Creates panAvvio from top to bottom: instructions, filters, buttons. The loop fills m_label,
// m_edit and m_eff from the table; the named pointers set after it are second names for the same
// boxes.
void TfrmTrovaBiglietti::creaPannelloFiltri()
{
    panAvvio = new QWidget(this);
    panAvvio->setObjectName(QStringLiteral("panAvvio"));
    auto *column = new QVBoxLayout(panAvvio);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Instructions in a white box.
    auto *shpIstruzioni = new QFrame(panAvvio);
    shpIstruzioni->setObjectName(QStringLiteral("shpIstruzioni"));
    shpIstruzioni->setStyleSheet(
        QStringLiteral("QFrame#shpIstruzioni { background: white; border-radius: 6px; }"));
    auto *istruzioni = new QHBoxLayout(shpIstruzioni);
    istruzioni->setContentsMargins(12, 10, 12, 10);
    istruzioni->setSpacing(12);
    auto *icoMatita = new QLabel(shpIstruzioni);
    icoMatita->setPixmap(renderPicture(QStringLiteral(":/search_ui/images/matita.svg"), QSize(48, 48)));
    icoMatita->setFixedSize(48, 48);
    auto *imgIstruzioni = new QLabel(
        QStringLiteral("Digitare, nei campi prescelti, una o pi\u00F9 parole consecutive contenute nelle "
                       "schede da cercare e lasciare vuoti gli altri campi. \u00C8 possibile "
                       "compilare uno o pi\u00F9 campi alla volta."),
        shpIstruzioni);
    imgIstruzioni->setWordWrap(true);
    imgIstruzioni->setStyleSheet(QStringLiteral(
        "QLabel { color: #1f3f66; font-family: 'Verdana'; font-size: 11pt; }"));
    istruzioni->addWidget(icoMatita, 0, Qt::AlignVCenter);
    istruzioni->addWidget(imgIstruzioni, 1);
    column->addWidget(shpIstruzioni);

    // The filters on a blue-to-white ground, a voucher picture on the left.
    auto *bkgFiltri = new QFrame(panAvvio);
    bkgFiltri->setObjectName(QStringLiteral("bkgFiltri"));
    bkgFiltri->setStyleSheet(QStringLiteral(
        "QFrame#bkgFiltri { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #9cc3e6,"
        " stop:1 white); border: 1px solid #7fa7cf; border-radius: 8px; }"));
    auto *filtriRow = new QHBoxLayout(bkgFiltri);
    filtriRow->setContentsMargins(16, 16, 16, 16);
    filtriRow->setSpacing(20);
    auto *icoBuono = new QLabel(bkgFiltri);
    icoBuono->setPixmap(renderPicture(QStringLiteral(":/search_ui/images/buono.svg"), QSize(170, 240)));
    icoBuono->setFixedSize(170, 240);
    filtriRow->addWidget(icoBuono, 0, Qt::AlignVCenter);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(16);
    QFont editFont(QStringLiteral("Verdana"), 12);
    editFont.setBold(true);
    QFont labelFont(QStringLiteral("Verdana"), 10);
    labelFont.setBold(true);
    for (int i = 0; i < kFiltri; ++i) {
        const Filtro &f = kFiltriTabella[i];
        auto *label = new QLabel(QString::fromUtf8(f.label), bkgFiltri);
        label->setObjectName(QStringLiteral("lblCampo%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        label->setFont(labelFont);
        label->setStyleSheet(QStringLiteral("QLabel { color: #10325a; background: transparent; }"));

        // The highlight lies behind the edit and shows round it while the
        // edit has the focus.
        auto *eff = new QFrame(bkgFiltri);
        eff->setObjectName(QStringLiteral("effCampo%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        eff->setStyleSheet(QStringLiteral("QFrame { background: #ffd700; border-radius: 4px; }"));
        eff->hide();
        // Has to be created after eff: of two siblings the later one is stacked on top, which
        // keeps the highlight behind the box.
        auto *edit = new QLineEdit(bkgFiltri);
        edit->setObjectName(QString::fromLatin1(f.edit));
        edit->setFont(editFont);
        edit->installEventFilter(this);
        label->setBuddy(edit);
        auto *cell = new QGridLayout;
        cell->setContentsMargins(0, 0, 0, 0);
        // eff and inner go into the same grid cell; the margins of 3 around the box leave a rim of
        // that width where the highlight shows.
        cell->addWidget(eff, 0, 0);
        auto *inner = new QHBoxLayout;
        inner->setContentsMargins(3, 3, 3, 3);
        inner->addWidget(edit);
        cell->addLayout(inner, 0, 0);

        auto *block = new QVBoxLayout;
        block->setSpacing(2);
        block->addWidget(label);
        block->addLayout(cell);
        // Rows 0 and 7 are stretches that keep the filters in the middle.
        const int row = 1 + (i < 8 ? i / 2 : 4 + (i - 8));
        // The first eight filters go two to a row: i = 5 gives 1 + 5 / 2 = row 3, column 1. The
        // last two span both columns: i = 8 gives row 5 and i = 9 row 6, just before the stretch
        // in row 7.
        const int col = i < 8 ? i % 2 : 0;
        const int span = i < 8 ? 1 : 2;
        grid->addLayout(block, row, col, 1, span);
        m_label[i] = label;
        m_edit[i] = edit;
        m_eff[i] = eff;
    }
    grid->setRowStretch(0, 1);
    grid->setRowStretch(7, 1);
    filtriRow->addLayout(grid, 1);
    column->addWidget(bkgFiltri, 1);

    // These follow the order of kFiltriTabella by hand: index 4 is the Numero entry there and
    // txtNum here.
    txtAcquirente = m_edit[0];
    txtVia = m_edit[1];
    txtCitta = m_edit[2];
    txtCel = m_edit[3];
    txtNum = m_edit[4];
    txtSpettatore = m_edit[5];
    txtPosto = m_edit[6];
    txtEvento = m_edit[7];
    txtScritta = m_edit[8];
    txtNote = m_edit[9];
    // Stops one short because it links pairs, the last being m_edit[kFiltri - 2] with
    // m_edit[kFiltri - 1]. Tab thus takes the same way through the boxes as Enter does in
    // eventFilter().
    for (int i = 0; i + 1 < kFiltri; ++i)
        setTabOrder(m_edit[i], m_edit[i + 1]);

    btnAnnulla = creaPulsante(QStringLiteral("Chiudi"), panAvvio);
    btnCerca = creaPulsante(QStringLiteral("Cerca"), panAvvio);
    lblAttendere = new QLabel(QStringLiteral("Ricerca schede in corso. Attendere..."), panAvvio);
    lblAttendere->setAlignment(Qt::AlignCenter);
    lblAttendere->setStyleSheet(QStringLiteral(
        "QLabel { color: #008b8b; font-family: 'Verdana'; font-size: 11pt; font-weight: bold; }"));
    // Keeps its place in the row while hidden, so the buttons do not move.
    QSizePolicy keep = lblAttendere->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    lblAttendere->setSizePolicy(keep);
    lblAttendere->hide();
    column->addLayout(rigaPulsanti(btnAnnulla, lblAttendere, {btnCerca}));

    lblConta = new QLabel(QStringLiteral("0"), panAvvio);
    lblConta->hide();
}

QString TfrmTrovaBiglietti::TitoloStampa() const
{
    return QStringLiteral("Buoni pasto emessi per ") + postazione.nomeArchivio();
}

// RichiamaScheda() asks this before it reads the record; false leaves the workstation's card as it
// is, and the window closes all the same.
bool TfrmTrovaBiglietti::puoRichiamare() const
{
    return TextRules::trimmed(lblMemory->text()) == QLatin1String("biglietti");
}

void TfrmTrovaBiglietti::showEvent(QShowEvent *event)
{
    TfrmElencoSchede::showEvent(event);
    // Restoring a minimised window also sends a show event, but a spontaneous one, and that must
    // not wipe the find text being typed.
    if (!event->spontaneous())
        FormShow();
}

void TfrmTrovaBiglietti::FormShow()
{
    UltimaRicerca.clear();
    txtTrova->clear();
    // Once the results have replaced the filters, txtAcquirente is hidden and must not be given
    // the focus.
    if (panAvvio->isVisible())
        txtAcquirente->setFocus(Qt::OtherFocusReason);
}

// Called by done() of the base class. The base version empties the list; the wait label is hidden
// too, so that it is not still there when the window is shown again.
void TfrmTrovaBiglietti::FormClose()
{
    TfrmElencoSchede::FormClose();
    lblAttendere->hide();
}

void TfrmTrovaBiglietti::btnCercaMouseDown() { lblAttendere->show(); }

// Collects the filters, empties the list and reads the archive; only a full reading fills the
// list, the labels and Totale and swaps the panels. After an error or a cancel panAvvio stays in
// view with the texts as typed.
void TfrmTrovaBiglietti::btnCercaClick()
{
    FiltriRicerca filtri;
    for (int i = 0; i < kFiltri; ++i)
        filtri.aggiungi(kFiltriTabella[i].field, m_edit[i]->text());
    lblConta->setText(QString::number(filtri.attivi()));

    VociElenco voci;
    // A local sum, copied to Totale only after a full reading, so a cancelled search does not
    // leave its partial amount there.
    TotaleValori totale;
    AvanzamentoLettura avanzamento(this, QStringLiteral("Ricerca schede in corso..."));
    try {
        lstRecords->elenco()->clear();
        LeggiVoci(postazione.archivio(), [&filtri](const TScheda &s) { return filtri.corrisponde(s); }, voci,
                  filtri.campi(), std::ref(avanzamento), &totale);
    } catch (...) {
        // Nothing is running any more: the wait label goes before the box.
        // No list and no total are shown; none is kept for printing either.
        lblAttendere->hide();
        Totale = TotaleValori();
        // Without this mark the fresh TotaleValori could pass for the total of an empty list; with
        // it RigheTotale() gives the notice instead of an amount.
        Totale.segnaIncompleto();
        Ui::plain(this, QString::fromUtf8(kMessaggioErrore));
        return;
    }
    if (avanzamento.annullato()) {
        // Back to the filters, as before the search.
        lblAttendere->hide();
        return;
    }
    // Has to come before count() below, which is to count the new list. The text of a line is
    // built later, when wanted, through the RigheArchivio given here.
    lstRecords->elenco()->setVoci(std::move(voci), std::make_shared<RigheArchivio>(postazione.archivio().lettura()));
    lblTrovate->setText(QStringLiteral("Il presente elenco contiene %1 schede.")
                            .arg(lstRecords->elenco()->count()));
    Totale = totale;
    lblTotale->setText(RigheTotale(etichettaValoreTotale(), Totale).join(QLatin1Char('\n')));
    panContainer->show();
    panAvvio->hide();
    lblAttendere->hide();
    txtTrova->clear();
    // Comes last, because hiding panAvvio with the focused button in it makes Qt pass the focus on
    // to another widget.
    txtTrova->setFocus(Qt::OtherFocusReason);
}

void TfrmTrovaBiglietti::btnAnnullaClick() { close(); }

void TfrmTrovaBiglietti::btnStampaClick()
{
    StampaElenco(this, TitoloStampa(), RigheStampa());
}

QStringList TfrmTrovaBiglietti::RigheStampa() const
{
    return RigheConTotale(RigheElenco(), etichettaValoreTotale(), Totale);
}

// The zero timer fires when events are next processed, not within the release itself. With
// lblAttendere as its context, the call is dropped if the label is destroyed first.
void TfrmTrovaBiglietti::nascondiAttesaDopo()
{
    QTimer::singleShot(0, lblAttendere, &QLabel::hide);
}

// Watches btnCerca for a mouse release and the filter boxes for focus and Enter, then passes on to
// the base class, which needs the events of the list, txtTrova and btnTrova.
bool TfrmTrovaBiglietti::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == btnCerca && event->type() == QEvent::MouseButtonRelease)
        nascondiAttesaDopo();
    for (int i = 0; i < kFiltri; ++i) {
        if (watched != m_edit[i])
            continue;
        switch (event->type()) {
        case QEvent::FocusIn:
            m_eff[i]->show();
            break;
        case QEvent::FocusOut:
            m_eff[i]->hide();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The remainder wraps round: from the last of ten boxes, i = 9, (9 + 1) % 10 = 0
                // leads back to the first.
                m_edit[(i + 1) % kFiltri]->setFocus(Qt::TabFocusReason);
                return true;
            }
            break;
        }
        default:
            break;
        }
        break;
    }
    return TfrmElencoSchede::eventFilter(watched, event);
}
