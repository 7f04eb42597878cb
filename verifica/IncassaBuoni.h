#pragma once
#include "app/DialogWindow.h"
#include "verifica/CassaBuoni.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class Postazione;

// "Incassa buoni": vouchers handed back by the restaurants are scanned (or
// their number and code typed) one after the other; each is looked up in
// the open archive, checked and marked cashed. One field keeps the focus
// from scan to scan; the last voucher's data show in large type.
class TfrmIncassaBuoni : public DialogWindow
{
    Q_OBJECT
public:
    TfrmIncassaBuoni(QWidget *owner, Postazione &postazione);
    ~TfrmIncassaBuoni() override;

    QLineEdit *txtLettura = nullptr;
    QLabel *lblEsito = nullptr;
    QLabel *lblDipendente = nullptr;
    QLabel *lblNumero = nullptr;
    QLabel *lblValore = nullptr;
    QLabel *lblValidita = nullptr;
    QLabel *lblStato = nullptr;
    QLabel *lblSessione = nullptr;
    QPushButton *btnChiudi = nullptr;

    int incassati() const { return m_incassati; }
    // Whether the last message is a success (green) or a warning (red).
    bool esitoPositivo() const { return m_positivo; }

public slots:
    // Enter in the field: find, check and, when right, cash.
    void txtLetturaReturn();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void mostraScheda(const CassaBuoni::Riscontro &r);
    void mostraEsito(const QString &testo, bool positivo);
    void aggiungiAlTotale(const QString &valore);
    void aggiornaSessione();
    void aggiornaPostazione(int posizione, const TScheda &letta, const TScheda &scritta);

    Postazione &m_postazione;
    std::unique_ptr<CassaBuoni> m_cassa;
    int m_incassati = 0;
    qint64 m_totaleCentesimi = 0;
    int m_senzaImporto = 0;
    bool m_positivo = false;
};
