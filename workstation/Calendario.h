#pragma once
#include "app/DialogWindow.h"

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class TfrmBiglietti;

// Picks a validity date for the workstation: "Importa" writes the chosen day
// into the field lblMemory names ("prezzo" or "spettatore"), "Annulla"
// writes nothing. Made for one use by the workstation and discarded after.
class TfrmCalendario : public DialogWindow
{
    Q_OBJECT
public:
    // Defined with the workstation (BigliettiPostazione.cpp), which knows its fields.
    explicit TfrmCalendario(TfrmBiglietti *owner);
    // For another window's date field: "Importa" writes the day into campo.
    TfrmCalendario(QWidget *owner, QLineEdit *campo);

    QLabel *lblMemory = nullptr;
    QCalendarWidget *calAppuntamenti = nullptr;
    QPushButton *btnAnnulla = nullptr;
    QPushButton *btnImportaData = nullptr;

public slots:
    void btnImportaDataClick();
    void btnAnnullaClick();

private:
    // The workstation's two date fields.
    TfrmCalendario(QWidget *owner, QLineEdit *prezzo, QLineEdit *spettatore);
    void creaControlli();

    QLineEdit *m_prezzo = nullptr;
    QLineEdit *m_spettatore = nullptr;
    QLineEdit *m_campo = nullptr;
};
