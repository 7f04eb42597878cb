#include "search/RigheTotale.h"

QStringList RigheTotale(const QString &etichetta, const TotaleValori &totale)
{
    QStringList out{etichetta + totale.totale().testoEuro()};
    const QString nonLeggibili = totale.testoNonLeggibili();
    if (!nonLeggibili.isEmpty())
        out.append(nonLeggibili);
    return out;
}

QStringList RigheConTotale(const QStringList &righe, const QString &etichetta, const TotaleValori &totale)
{
    QStringList out = righe;
    out.append(QString());
    out.append(RigheTotale(etichetta, totale));
    return out;
}
