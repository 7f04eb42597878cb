#pragma once
// What every archive of voucher records shares, whatever holds it: the errors
// it throws (IoError, with the message the user reads) and the batch it
// appends all or none.
#include "archive/Scheda.h"
#include "platform/Errors.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QTime>
#include <functional>

// The record on disk is no longer the one the card was loaded from: another
// workstation saved it in between.
class SchedaModificata : public IoError
{
public:
    explicit SchedaModificata(const TScheda &suDisco)
        : IoError(QStringLiteral("La scheda \u00E8 stata modificata da un'altra postazione.")), m_suDisco(suDisco) {}
    TScheda suDisco() const { return m_suDisco; }

private:
    TScheda m_suDisco;
};

// An archive holding more records than a position can number.
class ArchivioTroppoGrande : public IoError
{
public:
    ArchivioTroppoGrande() : IoError(QStringLiteral("L'archivio contiene troppe schede.")) {}
};

// A batch was planned on an archive of another size: another workstation
// appended in between, and the batch's numbers would no longer be positions.
class ArchivioCambiato : public IoError
{
public:
    ArchivioCambiato()
        : IoError(QStringLiteral("Nel frattempo l'archivio \u00E8 stato modificato da un'altra postazione: "
                                 "i numeri dei buoni devono essere ricalcolati.")) {}
};

// Numbers a batch would give out that records of the archive already hold;
// nothing was written.
class NumeriGiaAssegnati : public IoError
{
public:
    struct Doppione
    {
        QString numero;
        int posizione = 0;
    };
    explicit NumeriGiaAssegnati(const QList<Doppione> &doppioni)
        : IoError(QStringLiteral("Alcuni numeri dei buoni sono gi\u00E0 assegnati a schede dell'archivio.")),
          m_doppioni(doppioni) {}
    QList<Doppione> doppioni() const { return m_doppioni; }

private:
    QList<Doppione> m_doppioni;
};

// A batch of records appended as one unit, all or none, kept so across a
// crash. In the archive file: a journal is flushed to the disk before the
// first record and removed only once every record and every logo is on the
// disk; the lock is held all along, so that no other workstation changes a
// record of a batch that may yet be undone. A batch cut off is undone by the
// next opening or write of the archive, by any program.
struct LottoSchede
{
    // Record i is scheda(i), asked for as its block is written, so that a
    // batch of any size is never held whole.
    int quante = 0;
    std::function<TScheda(int)> scheda;
    // With schedeAttese >= 0 the archive must still hold that many records,
    // else ArchivioCambiato is thrown and nothing is written.
    int schedeAttese = -1;
    // Hears how many are written after each block; false cancels the batch
    // (nothing kept, primaPosizione 0).
    std::function<bool(int scritte)> avanzamento;
    // Under the lock, before anything is written, every record's Numero
    // is looked up: one the archive holds throws NumeriGiaAssegnati,
    // unless it is among these (the user agreed).
    bool controllaNumeri = false;
    QSet<QString> numeriAccettati;
    // The logo every record of the batch gets, if not null: saved with the
    // batch, all or none as its records; avanzamentoLoghi hears how many
    // are saved now and then.
    QImage logo;
    std::function<void(int salvati)> avanzamentoLoghi;
    // The file store's own form of the batch's logos, which it fills in
    // from logo: filed under nomeLoghi, loghi(prima) writes them to the
    // disk for the positions from prima on and returns how many could not
    // be saved.
    QString nomeLoghi;
    std::function<int(int prima)> loghi;
};
struct EsitoLottoSchede
{
    int primaPosizione = 0; // 0: cancelled, nothing kept
    int loghiNonSalvati = 0;
};

// The five voucher fields an archive remembers from one use to the next
// (its defaults).
struct DatiBuono {
    QString inizio;
    QString scadenza;
    QString valore;
    QString luogo;
    QString condizioni;

    bool operator==(const DatiBuono &o) const
    {
        return inizio == o.inizio && scadenza == o.scadenza && valore == o.valore
               && luogo == o.luogo && condizioni == o.condizioni;
    }
};

// One line of an archive's cashing log: a voucher paid, and when.
struct VoceIncasso {
    QDate data;
    QTime ora;
    int posizione = 0;
    QString numero;
    QString valore;

    bool operator==(const VoceIncasso &o) const
    {
        return data == o.data && ora == o.ora && posizione == o.posizione && numero == o.numero
               && valore == o.valore;
    }
};

// The cashing log could not be read or written: nothing was cashed.
class ErroreRegistroIncassi : public IoError
{
public:
    using IoError::IoError;
};
