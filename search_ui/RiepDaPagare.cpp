/*
 * Lists the records still to be cashed when the window is shown, with their count and total
 * underneath, and marks the selected ones as cashed on request. FormShow() does the reading and
 * fills Totale, which RigheStampa() uses later. btnIncassaClick() turns the selection into archive
 * positions, rereads those records, asks, writes, brings the workstation's card up to date and
 * calls FormShow() again.
 */
#include "search_ui/RiepDaPagare.h"

#include "app/Postazione.h"
#include "archive/ArchivioSchede.h"
#include "core/RegoleScheda.h"
#include "platform/Errors.h"
#include "text/LocaleSettings.h"
#include "platform_ui/Ui.h"
#include "text/TextRules.h"
#include "search_ui/AvanzamentoLettura.h"
#include "search/ElencoSchede.h"
#include "search/IncassoMultiplo.h"
#include "search_ui/ListaSchede.h"
#include "search/RigheArchivio.h"
#include "search/RigheTotale.h"
#include "search_ui/StampaElenco.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>
#include <functional>

// Blanks around the stored text are ignored, so "No" with blanks after it still counts.
bool nonIncassato(const TScheda &scheda)
{
    return TextRules::trimmed(scheda[TScheda::Incassato]) == incassatoNo();
}

TfrmRiepDaPagare::TfrmRiepDaPagare(QWidget *owner, Postazione &postazione_)
    : TfrmElencoSchede(owner, postazione_)
{
    LocaleSettings::apply();
    setWindowTitle(QStringLiteral(" Riepilogo buoni pasto non incassati"));
    setGradient(QColor(0x46, 0x82, 0xB4), Qt::white);
    auto *centro = new QWidget(this);
    auto *rigaCentro = new QHBoxLayout(centro);
    rigaCentro->setContentsMargins(0, 0, 0, 0);
    lblTotale = new QLabel(centro);
    lblTotale->setAlignment(Qt::AlignCenter);
    // A list read in part says why in a few more lines: they wrap rather
    // than push the button out.
    lblTotale->setWordWrap(true);
    lblTotale->setStyleSheet(QStringLiteral(
        "QLabel { color: #008b8b; font-family: 'Verdana'; font-size: 11pt; font-weight: bold; }"));
    btnIncassa = creaPulsante(QStringLiteral("Segna come incassati"), centro);
    btnIncassa->setToolTip(QStringLiteral("Segna come incassati i buoni selezionati "
                                          "(Ctrl o Maiusc + clic per sceglierne pi\u00F9 d'uno, Ctrl+A per tutti)"));
    rigaCentro->addWidget(lblTotale, 1);
    rigaCentro->addWidget(btnIncassa);
    // Has to come before the lines below: it creates lstRecords with its selection model, and
    // btnStampa.
    creaPannelloElenco(QStringLiteral("BUONI PASTO NON INCASSATI"),
                       QStringLiteral("Fare doppio clic sulla voce in elenco per richiamare la scheda"),
                       centro);
    // Several lines at once, for cashing them together.
    lstRecords->setSelectionMode(QAbstractItemView::ExtendedSelection);
    btnIncassa->setEnabled(false);
    connect(lstRecords->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { btnIncassa->setEnabled(lstRecords->selectionModel()->hasSelection()); });
    connect(btnIncassa, &QPushButton::clicked, this, &TfrmRiepDaPagare::btnIncassaClick);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(panContainer, 0, 0);
    // Fits a 1366x768 screen with its task bar and title bar.
    resize(1000, 660);
    connect(btnStampa, &QPushButton::clicked, this, &TfrmRiepDaPagare::btnStampaClick);
}

QString TfrmRiepDaPagare::TitoloStampa() const
{
    return QStringLiteral("Riepilogo buoni pasto non incassati");
}

void TfrmRiepDaPagare::showEvent(QShowEvent *event)
{
    TfrmElencoSchede::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored;
    // rereading then would throw away the selection.
    if (!event->spontaneous())
        FormShow();
}

// Runs at opening and again after a cashing, so it first clears what the last run left: find text,
// total and list. A failed reading keeps the vouchers gathered so far and marks Totale incomplete;
// a cancelled one lists nothing and closes the window.
void TfrmRiepDaPagare::FormShow()
{
    UltimaRicerca.clear();
    txtTrova->clear();
    Totale = TotaleValori();
    VociElenco voci;
    bool completo = true;
    AvanzamentoLettura avanzamento(this, QStringLiteral("Lettura dei buoni pasto non incassati in corso..."));
    try {
        lstRecords->elenco()->clear();
        // std::ref because AvanzamentoLettura cannot be copied and annullato() is asked of this
        // same object afterwards. Totale is filled directly, so after an exception it may hold a
        // partial sum, hence the mark in the handler.
        LeggiVoci(postazione.archivio(), nonIncassato, voci, campo(TScheda::Incassato), std::ref(avanzamento), &Totale);
    } catch (...) {
        // The summary just ends: what was read so far stays listed, but
        // their sum is no total.
        completo = false;
        Totale.segnaIncompleto();
    }
    // The reject waits for the event loop, since this may still be running inside showEvent(), in
    // the middle of the opening.
    if (avanzamento.annullato()) {
        // The user gave up waiting: a summary read in part would mislead.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    lstRecords->elenco()->setVoci(std::move(voci), std::make_shared<RigheArchivio>(postazione.archivio().lettura()));
    QStringList testo;
    if (!completo)
        testo += RegoleScheda::righeMessaggioAccesso();
    testo += testoConteggio(lstRecords->elenco()->count(), completo);
    testo += RigheTotale(etichettaDaIncassare(), Totale);
    lblTotale->setText(testo.join(QLatin1Char('\n')));
    // A list read afresh has nothing selected; a reset says nothing of it.
    btnIncassa->setEnabled(lstRecords->selectionModel()->hasSelection());
    if (completo)
        txtTrova->setFocus(Qt::OtherFocusReason);
}

void TfrmRiepDaPagare::btnStampaClick()
{
    StampaElenco(this, TitoloStampa(), RigheStampa());
}

QStringList TfrmRiepDaPagare::RigheStampa() const
{
    return RigheConTotale(RigheElenco(), etichettaDaIncassare(), Totale);
}

// A row is a place in the list and a position a place in the archive, so rows are translated one
// by one. Ranges covering rows 0 to 2 and row 5 give four positions.
QVector<int> TfrmRiepDaPagare::posizioniScelte() const
{
    QVector<int> out;
    // By ranges: a whole list selected is one range, however long.
    for (const QItemSelectionRange &range : lstRecords->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            out.append(lstRecords->elenco()->posizione(row));
    // std::unique() drops only neighbouring repeats, hence the sort first: 7, 3, 3 becomes 3, 3, 7
    // and then 3, 7.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void TfrmRiepDaPagare::btnIncassaClick()
{
    const QVector<int> posizioni = posizioniScelte();
    if (posizioni.isEmpty())
        return;
    BuoniScelti scelti;
    try {
        scelti = LeggiBuoniScelti(postazione.archivio(), posizioni);
    } catch (const VelmoraError &e) {
        Ui::warning(this, e.message());
        return;
    }
    if (scelti.posizioni.isEmpty() && scelti.giaPagati.isEmpty()) {
        // Cashed meanwhile elsewhere: the list is simply out of date.
        FormShow();
        return;
    }
    // When only giaPagati has entries, both questions are skipped and the work goes on to the
    // final message.
    if (!scelti.posizioni.isEmpty()) {
        // Anything but Yes here ends the whole operation; to the second question it only takes the
        // expired ones out of scelti.
        if (Ui::confirm(this, domandaIncasso(scelti)) != Ui::Answer::Yes)
            return;
        // Expired vouchers are cashed only when the user says so; No is the default.
        const QString scaduti = domandaScaduti(scelti);
        if (!scaduti.isEmpty() && Ui::confirmIrreversible(this, scaduti) != Ui::Answer::Yes)
            scelti = SenzaScaduti(scelti);
    }
    const EsitoIncasso esito = SegnaIncassati(postazione.archivio(), scelti);
    aggiornaPostazione(scelti, esito);
    FormShow();
    const QString messaggio = messaggioFinale(esito, scelti.giaPagati);
    if (esitoConAvvisi(esito, scelti.giaPagati))
        Ui::warning(this, messaggio);
    else
        Ui::information(this, messaggio);
}

// Positions and records run in parallel: segnati with scritte, scelti.posizioni with lette. With
// posizioni 3, 7, 9 and segnati 3, 9, a card at position 9 is item 1 of scritte but item 2 of
// lette, so each index is looked up separately. A marked position must also be in
// scelti.posizioni, or the second lookup gives -1.
void TfrmRiepDaPagare::aggiornaPostazione(const BuoniScelti &scelti, const EsitoIncasso &esito)
{
    const int mostrata = postazione.posizioneScheda();
    const int i = int(esito.segnati.indexOf(mostrata));
    if (i < 0)
        return;
    const TScheda &letta = scelti.lette.at(int(scelti.posizioni.indexOf(mostrata)));
    if (RegoleScheda::mostraComeLetta(postazione.schedaCorrente(), letta))
        postazione.MostraScheda(esito.scritte.at(i), mostrata);
}
