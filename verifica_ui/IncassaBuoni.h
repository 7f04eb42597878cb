#pragma once
#include "app/DialogWindow.h"
#include "verifica/CassaBuoni.h"

#include <QStringList>

#include <memory>
#include <optional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class Postazione;

// "Incassa buoni": vouchers handed back by the restaurants are scanned (or
// their number and code typed) one after the other; each is looked up in
// the open archive, checked and marked cashed. One field keeps the focus
// from scan to scan; the last voucher's data show in large type.
// A hand scanner types a text and Enter into whatever has the focus, so the
// window never asks anything in a box: an expired voucher waits for a
// decision taken with a button or its key (F9, F8), which no scan can press;
// scans read meanwhile wait in turn and are examined after the decision.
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
    QPushButton *btnIncassaScaduto = nullptr;
    QPushButton *btnNonIncassare = nullptr;
    QCheckBox *chkIncassaScaduti = nullptr;
    QPushButton *btnChiudi = nullptr;

    int incassati() const { return m_incassati; }
    // Whether the last message is a success (green) or a warning (red).
    bool esitoPositivo() const { return m_positivo; }
    // An expired voucher waiting for a decision, and the scans waiting behind it.
    bool decisioneInSospeso() const { return m_sospeso.has_value(); }
    int inAttesa() const { return int(m_coda.size()); }

public slots:
    // Enter in the field: find, check and, when right, cash.
    void txtLetturaReturn();
    // The decision on the expired voucher waiting: cash it, or leave it.
    void btnIncassaScadutoClick();
    void btnNonIncassareClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void elabora(const QString &testo);
    void incassa(CassaBuoni::Riscontro r);
    void sospendi(const CassaBuoni::Riscontro &r);
    void decidi(bool incassare);
    void mostraSospeso();
    // False, with the reason shown, while a decision or scans are waiting.
    bool puoChiudere();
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
    std::optional<CassaBuoni::Riscontro> m_sospeso;
    QStringList m_coda;
    QHBoxLayout *m_rigaDecisione = nullptr;
};
