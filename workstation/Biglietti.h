#pragma once
#include "app/PageWindow.h"
#include "archive/Scheda.h"

class LogoView;
class PictureButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The workstation: one archive, one voucher card at a time. The open
// archive and the current card live in these controls; the windows opened
// from here read them and write a recalled record back.
class TfrmBiglietti : public PageWindow
{
    Q_OBJECT
public:
    TfrmBiglietti();

    // Puts a record and its position on the card and loads its logo.
    void MostraScheda(const TScheda &scheda, int posizione);
    void CaricaLogo();
    void CaricaPrimoLogo();
    void SalvaLogo();

    // The twelve edits in record-field order (Dipendente .. Note).
    QLineEdit *edit(int field) const;

    QLabel *lblNome = nullptr;
    QLabel *lblFile = nullptr;
    QLabel *lblFileIni = nullptr;
    QLabel *lblPosizione = nullptr;
    QLabel *panInfo = nullptr;

    QLineEdit *txtAcquirente = nullptr;
    QLineEdit *txtVia = nullptr;
    QLineEdit *txtCitta = nullptr;
    QLineEdit *txtCel = nullptr;
    QLineEdit *txtNum = nullptr;
    QLineEdit *txtPrezzo = nullptr;
    QLineEdit *txtSpettatore = nullptr;
    QLineEdit *txtPosto = nullptr;
    QLineEdit *txtEvento = nullptr;
    QLineEdit *txtLuogo = nullptr;
    QLineEdit *txtScritta = nullptr;
    QLineEdit *txtNote = nullptr;
    QCheckBox *chkPagato = nullptr;
    LogoView *imgFoto = nullptr;
    LogoView *imgBianco = nullptr;
    QPushButton *btnFocus = nullptr;

    PictureButton *cmdNuovo = nullptr;
    PictureButton *cmdSalva = nullptr;
    PictureButton *cmdTrova = nullptr;
    PictureButton *cmdAnteprima = nullptr;
    PictureButton *cmdStampa = nullptr;
    PictureButton *cmdPrimo = nullptr;
    PictureButton *cmdIndietro = nullptr;
    PictureButton *cmdAvanti = nullptr;
    PictureButton *cmdUltimo = nullptr;
    PictureButton *cmdExcel = nullptr;
    PictureButton *cmdNonPagati = nullptr;
    PictureButton *cmdGuida = nullptr;
    PictureButton *cmdEsci = nullptr;
    PictureButton *btnWhatsApp = nullptr;

protected:
    void FormShow() override;
    bool FormClose() override;

private:
    void createControls();
};
