#pragma once
#include "printing_ui/FinestraBiglietto.h"

// Shows the voucher the workstation shows in the print preview.
class TfrmAnteprimaBiglietto : public FinestraBiglietto
{
    Q_OBJECT
public:
    TfrmAnteprimaBiglietto(QWidget *owner, Postazione &postazione_)
        : FinestraBiglietto(owner, postazione_, Scopo::Anteprima)
    {
    }
};
