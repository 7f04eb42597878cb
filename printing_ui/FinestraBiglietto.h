#pragma once
#include "app/DialogWindow.h"
#include "report/ReportTemplate.h"

class QLabel;
class QPushButton;
class QWidget;
class Postazione;

// What the print and the preview window share: layout, template, filling
// and the wait notice. They differ only in texts, picture and final step.
class FinestraBiglietto : public DialogWindow
{
    Q_OBJECT
public:
    QWidget *shpSfondo = nullptr;
    QLabel *lblAttendere = nullptr;
    QPushButton *btnAnnulla = nullptr;
    QPushButton *btnStampa = nullptr;
    // A fresh copy for every opening.
    Report::Template repBiglietto;

    // The workstation the card is read from.
    Postazione &postazione;

protected:
    struct Testi {
        QString caption;
        QString titolo;
        QString descrizione;
        QString picture;
        QString azione;
    };
    FinestraBiglietto(QWidget *owner, Postazione &postazione, const Testi &testi);

    // The illustration on the white panel, named by the subclass.
    QWidget *illustrazione = nullptr;

    virtual void Esegui(const Report::Prepared &pagina) = 0;
    virtual QString MessaggioFallimento() const = 0;

    void btnStampaMouseDown();
    void btnStampaClick();
    void btnAnnullaClick();
    void FormCreate();
};
