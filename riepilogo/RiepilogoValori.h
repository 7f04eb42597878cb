#pragma once
#include "archive/Scheda.h"
#include "core/TotaleValori.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>
#include <functional>

class ArchivioSchede;

// Vouchers issued, cashed and still to cash, by count and value.
struct Conteggi
{
    int emessi = 0;
    int incassati = 0;
    int daIncassare = 0;
    TotaleValori valoreEmessi;
    TotaleValori valoreIncassati;
    TotaleValori valoreDaIncassare;

    void aggiungi(const Conteggi &altro);
};

// One row of the summary: a place and a month of InizioValidita. mese 0
// stands for a start date that is not a valid dd/mm/yyyy.
struct RigaRiepilogo
{
    QString luogo;
    int anno = 0;
    int mese = 0;
    Conteggi conteggi;
};

// An uncashed voucher that has expired or expires soon: where it is and
// when it ends. Its texts are read when shown, so that a million of them
// stay small.
struct BuonoInScadenza
{
    int posizione = 0;
    QDate fine;
};

struct Scadenze
{
    QVector<BuonoInScadenza> buoni;  // by end date, then position
    TotaleValori valore;
    // Uncashed vouchers whose FineValidita is not a valid date: not
    // expiring, counted apart.
    int dateNonValide = 0;
};

struct Riepilogo
{
    QVector<RigaRiepilogo> righe;  // by place, then month (invalid dates last)
    Conteggi totale;
    // Every place together, one row per month in order, for the chart.
    QVector<RigaRiepilogo> mesi;
    Scadenze scadenze;
    // False when reading stopped before the last record: then no figure of
    // it is a total, and the sums say so.
    bool completo = true;

    void segnaIncompleto();
};

// Builds the summary one record at a time. A record is issued whatever its
// Incassato; cashed when it reads "Sì", to cash when it reads "No" (trimmed,
// as the unpaid list decides); expiring when to cash and its FineValidita is
// on or before oggi + giorni.
class CalcoloRiepilogo
{
public:
    CalcoloRiepilogo(const QDate &oggi, int giorni);

    // record holds TScheda::kSize bytes as stored.
    void aggiungi(const char *record, int posizione);
    void aggiungi(const TScheda &scheda, int posizione);
    // Once: the expiring vouchers move into the result (a million of them
    // are 16 MB, and the notice at every opening reads them all).
    Riepilogo risultato();

private:
    Conteggi &gruppo(const char *luogo, int length, int mese);

    QDate m_limite;
    // Key: the place's stored bytes, trimmed, then the month as yyyymm.
    QHash<QByteArray, int> m_indice;
    QVector<QByteArray> m_luoghi;
    QVector<int> m_mesi;
    QVector<Conteggi> m_gruppi;
    Scadenze m_scadenze;
};

// Reads the archive at path in one pass. progress(done, total) as for the
// list windows; false stops early (the summary then covers what was read,
// marked as not complete).
// Throws IoError.
Riepilogo RiepilogoArchivio(ArchivioSchede &archivio, const QDate &oggi, int giorni,
                            const std::function<bool(int, int)> &progress = nullptr);

// "03/2024"; "senza data" for an invalid start date.
QString testoMese(int anno, int mese);
