#pragma once
#include "archive/Scheda.h"
#include "core/TotaleValori.h"
#include "search_ui/FinestraElenco.h"

#include <QVector>

struct BuoniScelti;
struct EsitoIncasso;

// Lists the vouchers of the open archive not yet cashed, as soon as it opens.
class TfrmRiepDaPagare : public TfrmElencoSchede
{
    Q_OBJECT
public:
    TfrmRiepDaPagare(QWidget *owner, Postazione &postazione);

    QString TitoloStampa() const override;
    QStringList RigheStampa() const override;

    // Under the list: how many vouchers, their value and the values that
    // could not be read.
    QLabel *lblTotale = nullptr;
    TotaleValori Totale;
    // Marks the selected lines as cashed, after asking.
    QPushButton *btnIncassa = nullptr;

public slots:
    // Prints the list under its title.
    void btnStampaClick();
    void btnIncassaClick();

protected:
    void showEvent(QShowEvent *event) override;
    void FormShow();

private:
    // The positions of the selected lines, ascending.
    QVector<int> posizioniScelte() const;
    // A workstation card showing one of these records, untouched since it
    // was loaded, takes the record as written.
    void aggiornaPostazione(const BuoniScelti &scelti, const EsitoIncasso &esito);
};

// Whether a record counts as not cashed: Incassato reads exactly "No".
bool nonIncassato(const TScheda &scheda);
