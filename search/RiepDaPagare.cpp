/*
 * Lists the uncashed vouchers by reading the archive whenever the program shows the window.
 * showEvent starts FormShow, which collects the records nonIncassato accepts and hands them to the
 * list's model; a cancelled read closes the window instead.
 */
#include "search/RiepDaPagare.h"

#include "platform/LocaleSettings.h"
#include "platform/TextRules.h"
#include "search/AvanzamentoLettura.h"
#include "search/ElencoSchede.h"
#include "search/ListaSchede.h"
#include "search/RigheArchivio.h"
#include "search/StampaElenco.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <functional>

bool nonIncassato(const TScheda &scheda)
{
    // Blanks around the word are ignored but case is not: " No " counts, "NO" or an empty field
    // does not.
    return TextRules::trimmed(scheda[TScheda::Incassato]) == incassatoNo();
}

TfrmRiepDaPagare::TfrmRiepDaPagare(QWidget *owner, Postazione &postazione_)
    : TfrmElencoSchede(owner, postazione_)
{
    LocaleSettings::apply();
    setWindowTitle(QStringLiteral(" Riepilogo buoni pasto non incassati"));
    setGradient(QColor(0x46, 0x82, 0xB4), Qt::white);
    creaPannelloElenco(QStringLiteral("BUONI PASTO NON INCASSATI"),
                       QStringLiteral("Fare doppio clic sulla voce in elenco per richiamare la scheda"),
                       nullptr);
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
    // Spontaneous events come from the window system, as when a minimised window is restored; they
    // must not start another read.
    if (!event->spontaneous())
        FormShow();
}

void TfrmRiepDaPagare::FormShow()
{
    UltimaRicerca.clear();
    txtTrova->clear();
    QVector<VoceElenco> voci;
    bool completo = true;
    AvanzamentoLettura avanzamento(this, QStringLiteral("Lettura dei buoni pasto non incassati in corso..."));
    try {
        lstRecords->elenco()->clear();
        // nonIncassato sees only the field named here, so a test of another field needs its bit
        // added. std::ref keeps the progress object itself in use, not a copy, so annullato below
        // sees the cancellation.
        LeggiVoci(fileArchivio(), nonIncassato, voci, campo(TScheda::Incassato), std::ref(avanzamento));
    } catch (...) {
        // The summary just ends: what was read so far stays listed.
        completo = false;
    }
    if (avanzamento.annullato()) {
        // The user gave up waiting: a summary read in part would mislead.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    lstRecords->elenco()->setVoci(std::move(voci), std::make_shared<RigheArchivio>(fileArchivio()));
    if (completo)
        txtTrova->setFocus(Qt::OtherFocusReason);
}

void TfrmRiepDaPagare::btnStampaClick() { StampaElenco(this, TitoloStampa(), RigheElenco()); }
