#pragma once
#include "archive/Scheda.h"
#include "search/FinestraElenco.h"

// Lists the vouchers of the open archive not yet cashed, as soon as it opens.
class TfrmRiepDaPagare : public TfrmElencoSchede
{
    Q_OBJECT
public:
    TfrmRiepDaPagare(QWidget *owner, Postazione &postazione);

    QString TitoloStampa() const override;

public slots:
    // Prints the list under its title.
    void btnStampaClick();

protected:
    void showEvent(QShowEvent *event) override;
    void FormShow();
};

// Whether a record counts as not cashed: Incassato reads exactly "No".
bool nonIncassato(const TScheda &scheda);
