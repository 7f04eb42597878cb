#pragma once
#include "printing_ui/FinestraBiglietto.h"

// Prints the voucher the workstation shows, through the print dialog.
class TfrmStampaBiglietto : public FinestraBiglietto
{
    Q_OBJECT
public:
    TfrmStampaBiglietto(QWidget *owner, Postazione &postazione);

    QWidget *imgLogo01 = nullptr;

protected:
    void Esegui(const Report::Prepared &pagina) override;
    QString MessaggioFallimento() const override;
};
