#pragma once
#include "printing_ui/FinestraBiglietto.h"

// Shows the voucher the workstation shows in the print preview.
class TfrmAnteprimaBiglietto : public FinestraBiglietto
{
    Q_OBJECT
public:
    TfrmAnteprimaBiglietto(QWidget *owner, Postazione &postazione);

    QWidget *imgStampante = nullptr;

protected:
    void Esegui(const Report::Prepared &pagina) override;
    QString MessaggioFallimento() const override;
};
