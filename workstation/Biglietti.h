#pragma once
#include "app/PageWindow.h"
#include "app/Postazione.h"
#include "archive/Scheda.h"
#include "core/RegoleScheda.h"
#include "workstation/FiltroCampi.h"

#include <memory>

class LogoView;
class PictureButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The workstation: one archive, one voucher card at a time. The open
// archive and the current card live in these controls; the windows opened
// from here read them and write a recalled record back.
class TfrmBiglietti : public PageWindow, public Postazione
{
    Q_OBJECT
public:
    TfrmBiglietti();
    ~TfrmBiglietti() override;

    // Puts a record and its position on the card and loads its logo.
    void MostraScheda(const TScheda &scheda, int posizione) override;
    // What the windows opened from here read (BigliettiPostazione.cpp).
    ArchivioSchede &archivio() const override;
    // The archive the workstation opens next, from the store in use; lblNome
    // shows its name. The workstation never makes an archive itself.
    void affidaArchivio(std::unique_ptr<ArchivioSchede> archivio);
    QString nomeArchivio() const override;
    DatiBiglietto bigliettoCorrente() const override;
    int posizioneScheda() const override;
    void CaricaLogo();
    void CaricaPrimoLogo();
    void SalvaLogo();

    // The twelve edits in record-field order (Dipendente .. Note).
    QLineEdit *edit(int field) const;
    // The record the card holds, each field trimmed.
    TScheda schedaCorrente() const override;
    // The text the status line shows for a control ("" for none).
    QString hintFor(QWidget *widget) const;

    QLabel *lblNome = nullptr;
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
    PictureButton *cmdIncassa = nullptr;
    PictureButton *cmdEmissione = nullptr;
    PictureButton *cmdGuida = nullptr;
    PictureButton *cmdEsci = nullptr;
    PictureButton *btnWhatsApp = nullptr;

public slots:
    void cmdNuovoClick();
    void cmdSalvaClick();
    void cmdPrimoClick();
    void cmdIndietroClick();
    void cmdAvantiClick();
    void cmdUltimoClick();
    void cmdEsciClick();
    void imgFotoClick();
    void btnWhatsAppClick();

    void cmdTrovaClick();
    void cmdAnteprimaClick();
    void cmdStampaClick();
    void cmdExcelClick();
    void cmdNonPagatiClick();
    void cmdIncassaClick();
    void cmdEmissioneClick();
    void cmdGuidaClick();

protected:
    void FormShow() override;
    bool FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void creaControlli();
    // The card below the tool bar, into the block's column (AspettoBiglietti.cpp).
    void creaScheda(QWidget *panBlocco, QVBoxLayout *column);
    void collegaCampi();
    void creaScorciatoie();
    // Fields, flag and position of a record; the logo is loaded apart so that
    // navigation can close the archive first.
    void mostraCampi(const TScheda &scheda, int posizione);
    void impostaEvidenza(QLineEdit *edit, bool focused);
    void lasciaCampo(QLineEdit *edit);
    QLineEdit *terminaModifica();
    // Asks before saving characters the archive cannot hold; No puts the
    // focus in the first field holding some.
    bool confermaCaratteriSostituiti();
    // After a save the card shows the texts as stored.
    void mostraTestiSalvati();
    void apriCalendario(QLineEdit *target);
    QLineEdit *prossimoCampo(QLineEdit *edit) const;
    bool tastoCampo(QLineEdit *edit, QKeyEvent *key);
    // Shows record n of the open archive; the archive is closed before the logo is loaded.
    void mostraRecord(ArchivioSchede &archivio, int n);
    // The four navigation buttons: one path, the step from the card's rules.
    void naviga(RegoleScheda::Passo passo);
    // Writes the card; false when the user is told why nothing was written.
    bool salvaScheda(const TScheda &scheda, QString *information);

    // The card's keys: Ctrl+Invio moves on like Invio, and the digit and
    // amount fields drop keys without text.
    FiltroCampi m_filtroCampi{{false, true}};
    // The record as it was on disk when the card was filled from it, so
    // that Save can tell whether another workstation changed it since.
    TScheda m_schedaCaricata;
    int m_posizioneCaricata = 0;

    // The archive handed by affidaArchivio.
    std::unique_ptr<ArchivioSchede> m_archivio;
};
