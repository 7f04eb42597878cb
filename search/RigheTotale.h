#pragma once
#include "core/TotaleValori.h"

#include <QString>
#include <QStringList>

// The total under a list of vouchers, as the list windows show it and as the
// printed list ends: the label with the euro amount, then, when some values
// could not be read, how many. For a list read in part, no amount: the label
// says it is not available.
QStringList RigheTotale(const QString &etichetta, const TotaleValori &totale);

// "Il presente elenco contiene 3 schede."; for a list whose reading stopped
// on an error, that it holds only the records read before it.
QString testoConteggio(int schede, bool completo);

// The labels of the two list windows.
inline QString etichettaDaIncassare() { return QStringLiteral("Totale da incassare: "); }
inline QString etichettaValoreTotale() { return QStringLiteral("Valore totale: "); }

// The lines of a printed list followed by its total, a blank line between;
// for a list read in part, the access message before the total.
QStringList RigheConTotale(const QStringList &righe, const QString &etichetta, const TotaleValori &totale);
