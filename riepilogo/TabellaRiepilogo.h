#pragma once
#include "riepilogo/RiepilogoValori.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The summary as rows of texts, the same on screen, on paper and in the
// spreadsheet files.
namespace TabellaRiepilogo {

QStringList intestazioni();
QStringList celle(const RigaRiepilogo &riga);
// "Totale", no month, then the counts and values of every row.
QStringList celleTotale(const Conteggi &totale);
QVector<QStringList> righe(const Riepilogo &r);  // the rows, then the total

QStringList intestazioniScadenze();
// scheda: the voucher's record, read when the row is shown.
QStringList celleScadenza(const BuonoInScadenza &b, const TScheda &scheda);

// The total of the expiring list: "In scadenza entro 30 giorni o scaduti:
// 3 buoni per un valore di € 17,60", then the values and end dates that
// could not be read, if any.
// For expiring vouchers whose reading stopped on an error: the access
// message and that no figure is available.
QStringList righeTotaleScadenze(const Scadenze &s, int giorni);

// The status line's notice on opening an archive: "Attenzione: 3 buoni non
// incassati scaduti o in scadenza entro 30 giorni, per un valore di € 17,60."
// Empty when there are none, or when the archive was not read to its end.
QString avvisoScadenze(const Scadenze &s, int giorni);

// The lines under the summary: "Da incassare: 6 buoni per un valore di
// € 1.260,16" and the values left out; for a summary read in part, the
// access message and that no figure is available.
QStringList righeDaIncassare(const Riepilogo &r);

// What is left out of the totals, if anything: "2 valori non leggibili".
QString nonLeggibili(const Conteggi &totale);

// The rows as lines of fixed-width columns, for the printed page. A negative
// width aligns its column to the right; longer texts are cut with "…".
QStringList righeAColonne(const QStringList &intestazioni, const QVector<QStringList> &righe,
                          const QVector<int> &larghezze);
QVector<int> larghezzeRiepilogo();
QVector<int> larghezzeScadenze();

}
