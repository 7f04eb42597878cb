#pragma once
#include "archive/Archivio.h"
#include "archive/Scheda.h"
#include "emissione/LetturaCsv.h"

#include <QList>
#include <QString>

// What a batch will issue, worked out before anything is written: its rows
// checked once each by the card's own rules, and each voucher's record made
// from its row when asked, so that a batch of any size holds only its rows.
class PianoEmissione
{
public:
    // Vouchers in one batch at most (one employee, or all together).
    static constexpr int kMassimoBuoni = 100000;

    struct Voce
    {
        RigaDipendente dipendente;
        int quanti = 1;
    };
    // The fields every voucher of the batch shares, as their fields hold them.
    struct CampiComuni
    {
        QString inizioValidita;
        QString fineValidita;
        QString valore;
        QString luogo;
        QString condizioni;
        QString note;
    };
    struct Problema
    {
        int riga = 0; // 0: the common fields
        QString messaggio;
    };

    // voci in their order, each employee's vouchers together, numbered from
    // the number a new card proposes in an archive of numeroSchede records.
    PianoEmissione(const QList<Voce> &voci, const CampiComuni &comuni, int numeroSchede);

    // How many records to append: 0 when there is none, or too many.
    int quanti() const { return m_fine.isEmpty() ? 0 : m_fine.last(); }
    // Record indice (0 <= indice < quanti()) in order: the one a card with
    // the same texts saves.
    TScheda scheda(int indice) const;
    // The row record indice comes from.
    int rigaDi(int indice) const { return m_voci.at(voceDi(indice)).dipendente.riga; }
    int numeroSchedeAtteso() const { return m_numeroSchede; }

    // Problems that stop the batch: a required field blank (the card's
    // warning, naming the row), no voucher at all, too many.
    const QList<Problema> &errori() const { return m_errori; }
    // What will be stored otherwise than typed, listed before issuing: a
    // text longer than its field (cut), characters the archive cannot hold.
    const QList<Problema> &avvisi() const { return m_avvisi; }
    bool emettibile() const { return m_errori.isEmpty() && quanti() > 0; }

    QString primoNumero() const;
    QString ultimoNumero() const;
    // "Sono stati emessi N buoni, dal n. X al n. Y."
    QString messaggioEmessi() const;

    // The numbers of a batch that records of the archive already hold, each
    // in the single card's words; with domanda the user is asked whether to
    // issue them all the same, else told that nothing was issued.
    static QString messaggioNumeriGiaAssegnati(const QList<NumeriGiaAssegnati::Doppione> &doppioni, bool domanda);

    // A problem as listed: "Riga 3 (Rossi Mario): ..." or "Campi comuni: ...".
    static QString testo(const Problema &problema, const QString &dipendente);

private:
    void controlla(const TScheda &scheda, int riga, bool prima);
    int voceDi(int indice) const;

    // The rows with vouchers, and after each the count of the vouchers up to
    // it: record i comes from the first row whose count exceeds i.
    QList<Voce> m_voci;
    QList<int> m_fine;
    CampiComuni m_comuni;
    QList<Problema> m_errori;
    QList<Problema> m_avvisi;
    int m_numeroSchede = 0;
};
