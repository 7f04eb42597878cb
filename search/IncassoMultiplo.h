#pragma once
#include "archive/Scheda.h"
#include "core/TotaleValori.h"

#include <QString>
#include <QVector>

// Cashing many vouchers in one go: the records are read when the user is
// asked, and each is written back only if nobody changed it in between.

// The vouchers picked, as read from the archive.
struct BuoniScelti
{
    QVector<int> posizioni;  // ascending
    QVector<TScheda> lette;  // as read, one per position
    TotaleValori valore;
};

// Reads the records at posizioni (any order, each once); those that are no
// longer uncashed are left out. Throws IoError.
BuoniScelti LeggiBuoniScelti(const QString &path, QVector<int> posizioni);

struct EsitoIncasso
{
    QVector<int> segnati;        // written as cashed
    QVector<TScheda> scritte;    // as written, one per segnati
    QVector<int> saltati;        // changed by another workstation meanwhile
    QString errore;              // a failure that stopped the writing, if any
};

// Sets Incassato to "Sì" in each record picked, through the archive's locked
// overwrite that checks the record is still as read; a record changed since
// is left alone and listed in saltati.
EsitoIncasso SegnaIncassati(const QString &path, const BuoniScelti &scelti);

// "Segnare come incassati N buoni per un valore di € X?", with the values
// that could not be read, if any, on a second line.
QString domandaIncasso(const BuoniScelti &scelti);
// What the user is told about records left alone; empty when none.
QString messaggioSaltati(const QVector<int> &saltati);
