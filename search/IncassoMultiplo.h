#pragma once
#include "archive/Scheda.h"
#include "core/TotaleValori.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

class ArchivioSchede;

// Cashing many vouchers in one go: the records are read when the user is
// asked, and each is written back only if nobody changed it in between. Each
// cashing is logged in the archive's cashing log as the cashing window logs
// it, and a voucher the log already shows as paid is never cashed again.

// The vouchers picked, as read from the archive.
struct BuoniScelti
{
    QVector<int> posizioni;  // ascending
    QVector<TScheda> lette;  // as read, one per position
    TotaleValori valore;
    QVector<int> scaduti;    // of posizioni: past their last day, or with no valid one
    QVector<int> giaPagati;  // left out: not cashed by their record, paid by the log
};

// Reads the records at posizioni (any order, each once); those that are no
// longer uncashed, or that the log shows paid, are left out. Throws IoError.
BuoniScelti LeggiBuoniScelti(ArchivioSchede &archivio, QVector<int> posizioni, const QDate &oggi = QDate::currentDate());
// The same choice without its expired vouchers.
BuoniScelti SenzaScaduti(const BuoniScelti &scelti);

struct EsitoIncasso
{
    QVector<int> segnati;        // written as cashed
    QVector<TScheda> scritte;    // as written, one per segnati
    TotaleValori valore;         // of segnati
    QVector<int> saltati;        // changed by another workstation meanwhile
    QVector<int> giaPagati;      // found paid in the log meanwhile
    QString errore;              // a failure that stopped the writing, if any
};

// Sets Incassato to "Sì" in each record picked, through the archive's locked
// overwrite that checks the record is still as read, and logs each cashing
// (IncassiArchivio::incassa); a record changed since is left alone and
// listed in saltati, one the log shows paid in giaPagati.
EsitoIncasso SegnaIncassati(ArchivioSchede &archivio, const BuoniScelti &scelti,
                            const QDateTime &quando = QDateTime::currentDateTime());

// "Segnare come incassati N buoni per un valore di € X?", with the values
// that could not be read, if any, on a second line.
QString domandaIncasso(const BuoniScelti &scelti);
// Asked when some of the vouchers picked are expired; empty when none is.
QString domandaScaduti(const BuoniScelti &scelti);
// What the user is told about records left alone; empty when none.
QString messaggioSaltati(const QVector<int> &saltati);
// Vouchers the log shows paid; empty when none.
QString messaggioGiaPagati(const QVector<int> &giaPagati);
// The closing message: how many vouchers and what total were cashed, then
// whatever was left out and why.
QString messaggioFinale(const EsitoIncasso &esito, const QVector<int> &giaPagatiPrima = {});
// Whether messaggioFinale reports anything left out or gone wrong.
bool esitoConAvvisi(const EsitoIncasso &esito, const QVector<int> &giaPagatiPrima = {});
