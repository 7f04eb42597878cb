/*
 * Gives the voucher window its preview wording and picture, and sends the prepared page to the
 * screen preview instead of a printer.
 */
#include "printing_ui/AnteprimaBiglietto.h"

#include "platform_ui/ReportPrinting.h"

TfrmAnteprimaBiglietto::TfrmAnteprimaBiglietto(QWidget *owner, Postazione &postazione_)
    : FinestraBiglietto(owner, postazione_,
                        {QStringLiteral(" Anteprima di stampa"), QStringLiteral("Anteprima di stampa"),
                         QStringLiteral("Questa operazione mostra in anteprima i dati così come "
                                        "verranno stampati.\n\nFare clic su Mostra anteprima per vedere "
                                        "il documento a video prima di stamparlo su carta."),
                         QStringLiteral(":/printing_ui/images/anteprima.svg"), QStringLiteral("Mostra anteprima")})
{
    // The same widget under a second name; only its object name changes, so a lookup by name finds
    // imgStampante.
    imgStampante = illustrazione;
    imgStampante->setObjectName(QStringLiteral("imgStampante"));
}

void TfrmAnteprimaBiglietto::Esegui(const Report::Prepared &pagina)
{
    Report::preview(this, pagina);
}

// Words for a failed preview; the printing window has its own.
QString TfrmAnteprimaBiglietto::MessaggioFallimento() const
{
    return QStringLiteral("Attenzione: la visualizzazione dell'anteprima di stampa non è andata a buon fine.");
}
