/*
 * Gives the voucher window its printing wording and picture, and sends the prepared page through
 * the print dialog.
 */
#include "printing_ui/StampaBiglietto.h"

#include "platform_ui/ReportPrinting.h"

TfrmStampaBiglietto::TfrmStampaBiglietto(QWidget *owner, Postazione &postazione_)
    : FinestraBiglietto(owner, postazione_,
                        {QStringLiteral(" Stampa buono pasto"), QStringLiteral("Stampa documento"),
                         QStringLiteral("Questa operazione stampa su carta il documento con i dati "
                                        "inseriti nei campi di testo.\n\nPremere Stampa per avviare la "
                                        "stampa oppure Annulla per rinunciare."),
                         QStringLiteral(":/printing_ui/images/stampa.svg"), QStringLiteral("Stampa")})
{
    // No new widget is made: the illustration gets a second pointer and the object name imgLogo01.
    imgLogo01 = illustrazione;
    imgLogo01->setObjectName(QStringLiteral("imgLogo01"));
}

void TfrmStampaBiglietto::Esegui(const Report::Prepared &pagina)
{
    // Cancelling the dialog is no failure: the window just closes.
    Report::printWithDialog(this, pagina);
}

// Words for a print that failed; giving up in the dialog is not one of those cases.
QString TfrmStampaBiglietto::MessaggioFallimento() const
{
    return QStringLiteral("Attenzione: la stampa non è andata a buon fine.");
}
