#pragma once
#include "app/DialogWindow.h"
#include "emissione/PianoEmissione.h"
#include "workstation/FiltroCampi.h"

#include <QImage>
#include <functional>
#include <memory>

class ElencoBuoni;
class LogoView;
class Postazione;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;

// "Emissione multipla": vouchers for many employees at once. The employees
// come from the open archive or from a CSV file, each with a check box and
// a number of vouchers; the common fields are the card's, with its
// behaviours; the vouchers to issue are listed with their numbers and every
// problem named by its row before anything is written. Issuing appends
// every record in one step, gives each the batch's logo and offers to print
// the batch.
class TfrmEmissioneMultipla : public DialogWindow
{
    Q_OBJECT
public:
    TfrmEmissioneMultipla(QWidget *owner, Postazione &postazione);
    ~TfrmEmissioneMultipla() override;

    // Table columns.
    enum Colonna { ColDipendente, ColVia, ColCitta, ColCellulare, ColBeneficiario, ColBuoni, NumColonne };

    QPushButton *btnDaArchivio = nullptr;
    QPushButton *btnDaCsv = nullptr;
    QPushButton *btnColonne = nullptr;
    QPushButton *btnTutti = nullptr;
    QPushButton *btnNessuno = nullptr;
    QTableWidget *tblDipendenti = nullptr;
    QLineEdit *txtInizio = nullptr;
    QLineEdit *txtFine = nullptr;
    QLineEdit *txtValore = nullptr;
    QLineEdit *txtLuogo = nullptr;
    QLineEdit *txtCondizioni = nullptr;
    QLineEdit *txtNote = nullptr;
    LogoView *imgLogo = nullptr;
    QPushButton *btnLogo = nullptr;
    QListView *lstBuoni = nullptr;
    QLabel *lblRiepilogo = nullptr;
    QListWidget *lstProblemi = nullptr;
    QProgressBar *prgAvanzamento = nullptr;
    QPushButton *btnAnnulla = nullptr;
    QPushButton *btnEmetti = nullptr;
    QPushButton *btnStampa = nullptr;
    QPushButton *btnChiudi = nullptr;

    // The plan the list shows now.
    const PianoEmissione &piano() const { return *m_piano; }
    // The vouchers issued by the last "Emetti": first position and count.
    int primaPosizioneEmessa() const { return m_primaEmessa; }
    int quantiEmessi() const { return m_quantiEmessi; }
    QImage logoLotto() const { return m_logo; }

    // Fills the table (rows checked, one voucher each).
    void mostraDipendenti(const QList<RigaDipendente> &dipendenti);

    // Called on every step of a long task, after the bar moved; tests press
    // Annulla from here.
    std::function<void(int fatti, int totale)> durantePasso;

public slots:
    void btnDaArchivioClick();
    void btnDaCsvClick();
    // Opens "Colonne del file" again for the file last read, with the
    // choice in use; a new choice fills the table again and is remembered.
    void btnColonneClick();
    void btnLogoClick();
    void btnEmettiClick();
    void btnStampaClick();
    void btnAnnullaClick();
    // Works the plan out again from the table and the fields.
    void ricalcola();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void creaControlli();
    QWidget *creaDipendenti();
    QWidget *creaCampiComuni();
    QWidget *creaBuoni();
    PianoEmissione::CampiComuni campiComuni() const;
    void leggiNumeroSchede();
    void segnaTutti(bool segnati);
    // Fills the table from the file's rows through the column step: shown
    // when the file needs it or sempre; false when the user cancelled it.
    bool usaColonne(const TabellaCsv &tabella, bool sempre);
    void confermaCellaInCorso();
    // Runs a long task with the bar and Annulla; returns what the task returns.
    bool conAvanzamento(const std::function<bool(const std::function<bool(int, int)> &)> &compito);
    bool passo(int fatti, int totale);
    void occupato(bool si);
    bool confermaAvvisi();
    void stampaEmessi();

    Postazione &m_postazione;
    // The common fields' keys: Ctrl+Invio is Emetti's, and every key
    // without text keeps its meaning.
    FiltroCampi m_filtroCampi{{true, false}};
    std::unique_ptr<PianoEmissione> m_piano;
    ElencoBuoni *m_elenco = nullptr;
    QImage m_logo;
    // The file the table was last filled from; none once it comes from the archive.
    std::unique_ptr<TabellaCsv> m_tabella;
    int m_numeroSchede = 0;
    int m_primaEmessa = 0;
    int m_quantiEmessi = 0;
    bool m_annullato = false;
    bool m_occupato = false;
};
