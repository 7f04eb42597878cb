#pragma once
#include "core/TotaleValori.h"
#include "search_ui/FinestraElenco.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// Finds the vouchers of the open archive with up to ten filters at once and
// lists them; a voucher of the list can be recalled into the workstation.
// A new search means a new window: there is no way back to the filters.
class TfrmTrovaBiglietti : public TfrmElencoSchede
{
    Q_OBJECT
public:
    static constexpr int kFiltri = 10;

    TfrmTrovaBiglietti(QWidget *owner, Postazione &postazione);

    QString TitoloStampa() const override;
    QStringList RigheStampa() const override;

    // Filter i (0-based, in reading order): its label, edit, highlight frame
    // and the record field it tests.
    QLabel *lblCampo(int i) const { return m_label[i]; }
    QLineEdit *filtro(int i) const { return m_edit[i]; }
    QFrame *effCampo(int i) const { return m_eff[i]; }
    static int campoFiltro(int i);

    QWidget *panAvvio = nullptr;
    QLineEdit *txtAcquirente = nullptr;
    QLineEdit *txtVia = nullptr;
    QLineEdit *txtCitta = nullptr;
    QLineEdit *txtCel = nullptr;
    QLineEdit *txtNum = nullptr;
    QLineEdit *txtSpettatore = nullptr;
    QLineEdit *txtPosto = nullptr;
    QLineEdit *txtEvento = nullptr;
    QLineEdit *txtScritta = nullptr;
    QLineEdit *txtNote = nullptr;
    QPushButton *btnAnnulla = nullptr;
    QPushButton *btnCerca = nullptr;
    QLabel *lblAttendere = nullptr;
    QLabel *lblConta = nullptr;
    QLabel *lblTrovate = nullptr;
    // Under the count: the value of the vouchers found.
    QLabel *lblTotale = nullptr;
    TotaleValori Totale;
    // The caller mark: a recall writes into the workstation only when it
    // reads "biglietti".
    QLabel *lblMemory = nullptr;

public slots:
    void btnCercaMouseDown();
    void btnCercaClick();
    void btnAnnullaClick();
    // Prints the list under its title.
    void btnStampaClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool puoRichiamare() const override;
    void FormShow();
    void FormClose() override;

private:
    void creaPannelloFiltri();
    void nascondiAttesaDopo();

    QLabel *m_label[kFiltri] = {};
    QLineEdit *m_edit[kFiltri] = {};
    QFrame *m_eff[kFiltri] = {};
};
