/*
 * Runs the window where vouchers are cashed from a single input line, filled by a scanner or by
 * hand. Each line goes from txtLetturaReturn to elabora, which has m_cassa check it and then
 * cashes it, refuses it or, for an expired voucher, holds it in m_sospeso until the user decides.
 * Lines read in the meantime wait unexamined in m_coda, and decidi works them off in order. Every
 * outcome reaches the screen through mostraEsito, while the session's count and total live only in
 * this object. Without an open archive m_cassa stays null and readings are dropped.
 */
#include "verifica_ui/IncassaBuoni.h"

#include "app/Guida.h"
#include "app/Postazione.h"
#include "archive/ArchivioSchede.h"
#include "core/RegoleScheda.h"
#include "text/LocaleSettings.h"
#include "text/TextRules.h"
#include "platform_ui/Ui.h"
#include "search_ui/AvanzamentoLettura.h"
#include "verifica/ValoreBuono.h"
#include "platform_ui/FasciaBlu.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

#include <functional>

namespace {

const char kVerde[] = "#1b7f3b";
const char kRosso[] = "#dc143c";

QLabel *etichetta(const QString &testo, QWidget *parent)
{
    auto *l = new QLabel(testo, parent);
    l->setStyleSheet(QStringLiteral(
        "QLabel { color: #1d3f6e; font-family: 'Verdana'; font-size: 12pt; font-weight: bold; }"));
    return l;
}

QLabel *valore(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setStyleSheet(QStringLiteral(
        "QLabel { color: black; font-family: 'Verdana'; font-size: 16pt; font-weight: bold; }"));
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

}

TfrmIncassaBuoni::TfrmIncassaBuoni(QWidget *owner, Postazione &postazione)
    : DialogWindow(owner), m_postazione(postazione)
{
    LocaleSettings::apply();
    setWindowTitle(QStringLiteral(" Incassa buoni"));
    GuidaConF1(this, HelpTopic::IncassoBuoni);
    setGradient(QColor(0x46, 0x82, 0xB4), Qt::white);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto *banner = FasciaBlu::titolo(QStringLiteral("INCASSO BUONI PASTO"), 48, 18, this);
    column->addWidget(banner);

    auto *istruzioni = new QLabel(
        QStringLiteral("Leggere il codice QR del buono con il lettore, oppure digitare il numero del buono e il "
                       "codice di verifica separati da uno spazio, poi premere Invio."),
        this);
    istruzioni->setWordWrap(true);
    istruzioni->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    istruzioni->setStyleSheet(QStringLiteral(
        "QLabel { background: #eef4fb; color: #1f3f66; font-family: 'Verdana'; font-size: 10pt;"
        " border: 1px solid #9fbfdf; border-radius: 6px; padding: 6px 10px; }"));
    column->addWidget(istruzioni);

    txtLettura = new QLineEdit(this);
    txtLettura->setObjectName(QStringLiteral("txtLettura"));
    QFont campo(QStringLiteral("Verdana"), 16);
    campo.setBold(true);
    txtLettura->setFont(campo);
    txtLettura->setStyleSheet(QStringLiteral(
        "QLineEdit { background: white; border: 2px solid #2e6da4; border-radius: 6px; padding: 4px 8px; }"));
    column->addWidget(txtLettura);

    lblEsito = new QLabel(this);
    lblEsito->setObjectName(QStringLiteral("lblEsito"));
    lblEsito->setWordWrap(true);
    lblEsito->setAlignment(Qt::AlignCenter);
    // Room for a few lines is kept even while the text is empty, so that the widgets below do not
    // jump when a short result appears.
    lblEsito->setMinimumHeight(84);
    column->addWidget(lblEsito);
    mostraEsito(QString(), true);

    // Never focused: a scan's blanks and Enter cannot press them.
    auto pulsante = [this](const QString &testo, const QString &nome) {
        auto *b = new QPushButton(testo, this);
        b->setObjectName(nome);
        b->setFont(QFont(QStringLiteral("Verdana"), 10, QFont::Bold));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumHeight(32);
        // sospendi enables the two decision buttons and decidi disables them again, so they can be
        // clicked only while an expired voucher waits.
        b->setEnabled(false);
        return b;
    };
    auto *decisione = new QHBoxLayout;
    btnIncassaScaduto = pulsante(QStringLiteral("Incassa il buono scaduto (F9)"), QStringLiteral("btnIncassaScaduto"));
    btnNonIncassare = pulsante(QStringLiteral("Non incassare (F8)"), QStringLiteral("btnNonIncassare"));
    decisione->addStretch(1);
    decisione->addWidget(btnIncassaScaduto);
    decisione->addWidget(btnNonIncassare);
    // Kept in a member because the check box joins this row further down, once it has been
    // created; the stretches at both ends centre the row.
    m_rigaDecisione = decisione;
    column->addLayout(decisione);

    auto *scheda = new QFrame(this);
    scheda->setObjectName(QStringLiteral("shpScheda"));
    // The rule names the object because QLabel derives from QFrame: a plain QFrame selector would
    // draw the border and background around every label inside as well.
    scheda->setStyleSheet(QStringLiteral(
        "QFrame#shpScheda { background: #fffbe6; border: 2px solid #ffa500; border-radius: 6px; }"));
    auto *grid = new QGridLayout(scheda);
    grid->setContentsMargins(14, 10, 14, 10);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(6);
    lblDipendente = valore(scheda);
    lblNumero = valore(scheda);
    lblValore = valore(scheda);
    lblValidita = valore(scheda);
    lblStato = valore(scheda);
    const struct { const char *testo; QLabel *campo; } righe[] = {
        {"Dipendente:", lblDipendente}, {"Numero:", lblNumero}, {"Valore:", lblValore},
        {"Validit\u00E0:", lblValidita}, {"Stato:", lblStato}};
    int r = 0;
    for (const auto &riga : righe) {
        // The caption uses r before the next line advances it, so that caption and value share a
        // row.
        grid->addWidget(etichetta(QString::fromUtf8(riga.testo), scheda), r, 0);
        grid->addWidget(riga.campo, r++, 1);
    }
    grid->setColumnStretch(1, 1);
    column->addWidget(scheda);

    auto *bottom = new QHBoxLayout;
    lblSessione = new QLabel(this);
    lblSessione->setObjectName(QStringLiteral("lblSessione"));
    lblSessione->setStyleSheet(QStringLiteral(
        "QLabel { color: #1d3f6e; font-family: 'Verdana'; font-size: 12pt; font-weight: bold; }"));
    btnChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btnChiudi->setFont(QFont(QStringLiteral("Verdana"), 10));
    btnChiudi->setCursor(Qt::PointingHandCursor);
    btnChiudi->setAutoDefault(false);
    btnChiudi->setMinimumSize(120, 32);
    chkIncassaScaduti = new QCheckBox(QStringLiteral("Incassa anche i buoni scaduti"), this);
    chkIncassaScaduti->setObjectName(QStringLiteral("chkIncassaScaduti"));
    chkIncassaScaduti->setFont(QFont(QStringLiteral("Verdana"), 10));
    chkIncassaScaduti->setFocusPolicy(Qt::NoFocus);
    chkIncassaScaduti->setToolTip(QStringLiteral("I buoni scaduti letti da ora in poi vengono incassati senza "
                                                 "attendere una decisione."));
    btnChiudi->setFocusPolicy(Qt::NoFocus);
    m_rigaDecisione->addSpacing(16);
    m_rigaDecisione->addWidget(chkIncassaScaduti);
    m_rigaDecisione->addStretch(1);
    bottom->addWidget(lblSessione, 1);
    bottom->addWidget(btnChiudi);
    column->addLayout(bottom);
    aggiornaSessione();

    // Fits a 1366x768 screen with its task bar and title bar.
    resize(820, 600);

    // Enter reads; the window has no default button, so a scanner's Enter never closes it.
    connect(txtLettura, &QLineEdit::returnPressed, this, &TfrmIncassaBuoni::txtLetturaReturn);
    // accept() does not pass through reject(), so the check for a waiting voucher has to be made
    // here too.
    connect(btnChiudi, &QPushButton::clicked, this, [this] {
        if (puoChiudere())
            accept();
    });
    connect(btnIncassaScaduto, &QPushButton::clicked, this, &TfrmIncassaBuoni::btnIncassaScadutoClick);
    connect(btnNonIncassare, &QPushButton::clicked, this, &TfrmIncassaBuoni::btnNonIncassareClick);
    // The shortcuts belong to the window and not to the buttons, so F9 and F8 fire even while the
    // buttons are disabled; decidi ignores them when no voucher waits.
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, this,
            &TfrmIncassaBuoni::btnIncassaScadutoClick);
    connect(new QShortcut(QKeySequence(Qt::Key_F8), this), &QShortcut::activated, this,
            &TfrmIncassaBuoni::btnNonIncassareClick);

    // No archive open, nothing to cash against.
    ArchivioSchede &archivio = postazione.archivio();
    // An empty identity leaves m_cassa null. FormShow and txtLetturaReturn test for that; elabora,
    // incassa and decidi's later steps do not, since they are reached only after a reading has
    // passed the test.
    if (!archivio.identita().isEmpty())
        m_cassa = std::make_unique<CassaBuoni>(archivio);
}

TfrmIncassaBuoni::~TfrmIncassaBuoni() = default;

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored. They are skipped so that the index is not prepared again in the middle of a session.
void TfrmIncassaBuoni::showEvent(QShowEvent *event)
{
    DialogWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Readies the window for reading. The focus is set before the preparation and again after it, so
// that the first scan lands in the field whatever the progress display did to the focus.
void TfrmIncassaBuoni::FormShow()
{
    txtLettura->setFocus(Qt::OtherFocusReason);
    if (!m_cassa)
        return;
    // Typed numbers are found through an index of the archive's numbers;
    // a scanned QR code names its record and needs none.
    AvanzamentoLettura avanzamento(this, QStringLiteral("Preparazione dell'elenco dei numeri dei buoni..."));
    try {
        // std::ref passes this very object along, so that the progress is reported on the one
        // created above and not on a copy.
        m_cassa->preparaIndice(std::ref(avanzamento));
        // A cashing cut short last time is settled before anything is read.
        if (const int completato = m_cassa->concludiIncassoInterrotto())
            mostraEsito(QStringLiteral("Un incasso interrotto in precedenza \u00E8 stato completato: scheda n. %1.")
                            .arg(completato),
                        true);
    } catch (const ErroreRegistroIncassi &e) {
        // A log error brings its own message, while any other exception is shown as a general
        // archive error. Neither closes the window or resets m_cassa, so lines can still be
        // entered afterwards and each gets its own check.
        mostraEsito(e.message(), false);
    } catch (const std::exception &) {
        mostraEsito(CassaBuoni::messaggio(CassaBuoni::Esito::ErroreArchivio), false);
    }
    txtLettura->setFocus(Qt::OtherFocusReason);
}

// The whole style sheet is set again on each call because the colour is part of it: green for a
// positive result, red for a refusal, an error or a question still open.
void TfrmIncassaBuoni::mostraEsito(const QString &testo, bool positivo)
{
    m_positivo = positivo;
    lblEsito->setText(testo);
    lblEsito->setStyleSheet(QStringLiteral("QLabel { color: %1; font-family: 'Verdana'; font-size: 15pt;"
                                           " font-weight: bold; }")
                                .arg(QLatin1String(positivo ? kVerde : kRosso)));
}

// Fills the card from the record in r. A position of 0 means that no record was found: every field
// is then blanked, so that the previous voucher's data never stand beside a new refusal.
void TfrmIncassaBuoni::mostraScheda(const CassaBuoni::Riscontro &r)
{
    const bool trovata = r.posizione > 0;
    auto campo = [&](int field) { return trovata ? TextRules::trimmed(r.scheda[field]) : QString(); };
    lblDipendente->setText(campo(TScheda::Dipendente));
    lblNumero->setText(campo(TScheda::Numero));
    // A readable value is shown in the program's euro form, so a stored "7,5" appears as 7,50
    // euro; a text that stands for no amount is shown as stored.
    const auto centesimi = centesimiDelValore(campo(TScheda::Valore));
    lblValore->setText(centesimi ? testoEuro(*centesimi) : campo(TScheda::Valore));
    lblValidita->setText(trovata ? QStringLiteral("dal %1 al %2")
                                       .arg(campo(TScheda::InizioValidita), campo(TScheda::FineValidita))
                                 : QString());
    QString stato;
    if (trovata) {
        if (campo(TScheda::Incassato) == incassatoSi())
            stato = QStringLiteral("Incassato");
        else {
            // The last day still counts as valid: a voucher ending on 31 March is "Non incassato"
            // on that day and "Scaduto" from 1 April. A date that cannot be read gives an invalid
            // QDate, and the voucher is then not called expired.
            const QDate fine = CassaBuoni::fineValidita(r.scheda);
            stato = fine.isValid() && fine < QDate::currentDate() ? QStringLiteral("Scaduto, non incassato")
                                                                 : QStringLiteral("Non incassato");
        }
    }
    lblStato->setText(stato);
}

// Counts a voucher just cashed, even when its value cannot be read. After "7,50", "12" and an
// unreadable text the session holds 3 vouchers, 1950 cents and 1 without amount. Adding whole
// cents keeps the total free of rounding.
void TfrmIncassaBuoni::aggiungiAlTotale(const QString &valoreBuono)
{
    ++m_incassati;
    if (const auto centesimi = centesimiDelValore(valoreBuono))
        m_totaleCentesimi += *centesimi;
    else
        ++m_senzaImporto;
}

void TfrmIncassaBuoni::aggiornaSessione()
{
    QString testo = QStringLiteral("Incassati in questa sessione: %1   Totale: %2")
                        .arg(m_incassati)
                        .arg(testoEuro(m_totaleCentesimi));
    if (m_senzaImporto > 0)
        testo += QStringLiteral(" (%1 senza importo leggibile)").arg(m_senzaImporto);
    lblSessione->setText(testo);
}

// The card showing the voucher just cashed is shown again as written.
void TfrmIncassaBuoni::aggiornaPostazione(int posizione, const TScheda &letta, const TScheda &scritta)
{
    // Both conditions are needed: the main window must be on this very record, and its card must
    // still match the record as it was before the cashing. A card that differs is left alone, so
    // that changes typed there are not overwritten.
    if (posizione > 0 && m_postazione.posizioneScheda() == posizione
        && RegoleScheda::mostraComeLetta(m_postazione.schedaCorrente(), letta))
        m_postazione.MostraScheda(scritta, posizione);
}

void TfrmIncassaBuoni::txtLetturaReturn()
{
    // The text is copied before the field is cleared, since everything below works on it.
    const QString testo = txtLettura->text();
    // Emptied at once: the next scan starts on a clean field.
    txtLettura->clear();
    txtLettura->setFocus(Qt::OtherFocusReason);
    if (!m_cassa || TextRules::trimmed(testo).isEmpty())
        return;
    // While an expired voucher waits, the new line is only queued, as raw text. It is checked when
    // its turn comes, against the archive and the date of that moment; showing the question again
    // brings the number of waiting lines up to date.
    if (m_sospeso) {
        m_coda.append(testo);
        mostraSospeso();
        return;
    }
    elabora(testo);
}

// Checks one line and acts on the outcome. The caller makes sure that no voucher is waiting,
// because sospendi would replace it.
void TfrmIncassaBuoni::elabora(const QString &testo)
{
    const CassaBuoni::Riscontro r = m_cassa->verifica(testo, QDate::currentDate());
    // An empty reading leaves the card and the last message as they are.
    if (r.esito == CassaBuoni::Esito::Vuota)
        return;
    mostraScheda(r);
    // The check box is read for each line as it is examined. Ticking it does not settle a voucher
    // already waiting, but expired ones still in the queue are then cashed without a question.
    if (r.esito == CassaBuoni::Esito::Scaduto && !chkIncassaScaduti->isChecked())
        sospendi(r);
    else if (r.esito == CassaBuoni::Esito::Valido || r.esito == CassaBuoni::Esito::Scaduto)
        incassa(r);
    else
        mostraEsito(r.messaggio, false);
}

// Cashes a voucher that elabora found valid, or an expired one that the user or the check box let
// through. r is taken by value because the result of the cashing replaces it.
void TfrmIncassaBuoni::incassa(CassaBuoni::Riscontro r)
{
    // The record as read must be saved before r is overwritten: aggiornaPostazione compares the
    // main window's card with it.
    const TScheda letta = r.scheda;
    r = m_cassa->incassa(r, QDateTime::currentDateTime());
    mostraScheda(r);
    // Only a cashing that went through touches the main window and the totals; any other outcome
    // just shows the card and its message in red.
    if (r.esito == CassaBuoni::Esito::Incassato) {
        aggiornaPostazione(r.posizione, letta, r.scheda);
        aggiungiAlTotale(TextRules::trimmed(r.scheda[TScheda::Valore]));
        aggiornaSessione();
    }
    mostraEsito(r.messaggio, r.esito == CassaBuoni::Esito::Incassato);
}

void TfrmIncassaBuoni::sospendi(const CassaBuoni::Riscontro &r)
{
    // Must be set before mostraSospeso, which reads the message from it.
    m_sospeso = r;
    btnIncassaScaduto->setEnabled(true);
    btnNonIncassare->setEnabled(true);
    mostraSospeso();
}

// Builds the question afresh each time, so the number of waiting lines is current. Needs m_sospeso
// to be set. The button captions are quoted from the buttons themselves, so the text cannot drift
// from them.
void TfrmIncassaBuoni::mostraSospeso()
{
    QString testo = m_sospeso->messaggio
                    + QStringLiteral("\nPer incassarlo premere \u00AB%1\u00BB, altrimenti \u00AB%2\u00BB.")
                          .arg(btnIncassaScaduto->text(), btnNonIncassare->text());
    if (m_coda.size() == 1)
        testo += QStringLiteral("\n1 lettura in attesa: sar\u00E0 esaminata dopo la decisione.");
    else if (m_coda.size() > 1)
        testo += QStringLiteral("\n%1 letture in attesa: saranno esaminate dopo la decisione.").arg(m_coda.size());
    mostraEsito(testo, false);
}

void TfrmIncassaBuoni::btnIncassaScadutoClick() { decidi(true); }

void TfrmIncassaBuoni::btnNonIncassareClick() { decidi(false); }

// Settles the waiting voucher, then works off the queue. With a valid, an expired and another
// valid line queued, the first is cashed, the second becomes the new waiting voucher and the third
// stays queued for the next decision.
void TfrmIncassaBuoni::decidi(bool incassare)
{
    if (!m_sospeso)
        return;
    // A copy, because the reset on the next line destroys the original. The reset itself has to
    // come before the loop below, which runs only while nothing waits.
    const CassaBuoni::Riscontro r = *m_sospeso;
    m_sospeso.reset();
    btnIncassaScaduto->setEnabled(false);
    btnNonIncassare->setEnabled(false);
    // A refusal writes nothing to the archive or the log: the voucher stays uncashed and can be
    // read again later.
    if (incassare)
        incassa(r);
    else
        mostraEsito(QStringLiteral("Il buono pasto n. %1 non \u00E8 stato incassato.")
                        .arg(TextRules::trimmed(r.scheda[TScheda::Numero])),
                    false);
    // The scans that waited, in the order read, until one waits again.
    while (!m_sospeso && !m_coda.isEmpty())
        elabora(m_coda.takeFirst());
    if (m_sospeso)
        mostraSospeso();
    txtLettura->setFocus(Qt::OtherFocusReason);
}

// Testing m_sospeso is enough to protect the queue too: lines are queued only while a voucher
// waits, and decidi stops only when the queue is empty or another voucher waits.
bool TfrmIncassaBuoni::puoChiudere()
{
    if (!m_sospeso)
        return true;
    QString testo = QStringLiteral("Prima di chiudere decidere se incassare il buono pasto scaduto n. %1.")
                        .arg(TextRules::trimmed(m_sospeso->scheda[TScheda::Numero]));
    if (!m_coda.isEmpty())
        testo += QStringLiteral(" Dopo la decisione verranno esaminate le letture in attesa (%1).").arg(m_coda.size());
    mostraEsito(testo, false);
    return false;
}

// Esc and the title bar's close button (which comes here) keep a decision
// from being dropped.
void TfrmIncassaBuoni::reject()
{
    // When closing is refused, puoChiudere has already put the reason on screen, so nothing more
    // is needed here.
    if (puoChiudere())
        DialogWindow::reject();
}
