#pragma once
#include "app/DialogWindow.h"
#include "report/ReportTemplate.h"

class QLabel;
class QPushButton;
class QWidget;
class Postazione;

// The print and the preview window of a voucher: one layout, template,
// filling and wait notice. What each says, pictures and does at the end
// comes from its Scopo.
class FinestraBiglietto : public DialogWindow
{
    Q_OBJECT
public:
    enum class Scopo { Stampa, Anteprima };

    QWidget *shpSfondo = nullptr;
    QLabel *lblAttendere = nullptr;
    QPushButton *btnAnnulla = nullptr;
    QPushButton *btnStampa = nullptr;
    // A fresh copy for every opening.
    Report::Template repBiglietto;

    // The workstation the card is read from.
    Postazione &postazione;

protected:
    FinestraBiglietto(QWidget *owner, Postazione &postazione, Scopo scopo);

    void btnStampaMouseDown();
    void btnStampaClick();
    void btnAnnullaClick();
    void FormCreate();

private:
    Scopo m_scopo;
};
