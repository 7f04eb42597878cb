#pragma once
#include "printing_ui/FinestraBiglietto.h"

// Prints the voucher the workstation shows, through the print dialog.
class TfrmStampaBiglietto : public FinestraBiglietto
{
    Q_OBJECT
public:
    TfrmStampaBiglietto(QWidget *owner, Postazione &postazione_) : FinestraBiglietto(owner, postazione_, Scopo::Stampa)
    {
    }
};
