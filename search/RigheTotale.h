#pragma once
#include "core/TotaleValori.h"

#include <QString>
#include <QStringList>

// The total under a list of vouchers, as the list windows show it and as the
// printed list ends: the label with the euro amount, then, when some values
// could not be read, how many.
QStringList RigheTotale(const QString &etichetta, const TotaleValori &totale);

// The labels of the two list windows.
inline QString etichettaDaIncassare() { return QStringLiteral("Totale da incassare: "); }
inline QString etichettaValoreTotale() { return QStringLiteral("Valore totale: "); }

// The lines of a printed list followed by its total, a blank line between.
QStringList RigheConTotale(const QStringList &righe, const QString &etichetta, const TotaleValori &totale);
