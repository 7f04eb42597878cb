/*
 * Words what stands under a list of vouchers: a sentence with the count, and a total whose amount
 * gives way to a notice when the reading stopped early.
 */
#include "search/RigheTotale.h"

#include "core/RegoleScheda.h"

QStringList RigheTotale(const QString &etichetta, const TotaleValori &totale)
{
    if (!totale.completo())
        return {etichetta + TotaleValori::testoNonDisponibile()};
    QStringList out{etichetta + totale.totale().testoEuro()};
    const QString nonLeggibili = totale.testoNonLeggibili();
    if (!nonLeggibili.isEmpty())
        out.append(nonLeggibili);
    return out;
}

QString testoConteggio(int schede, bool completo)
{
    if (completo)
        return QStringLiteral("Il presente elenco contiene %1 schede.").arg(schede);
    if (schede == 0)
        return QStringLiteral("Nessuna scheda \u00E8 stata letta dall'archivio.");
    // For a partial reading, none and one have sentences of their own, so the plural starts at 2.
    if (schede == 1)
        return QStringLiteral("L'elenco contiene soltanto la scheda letta prima dell'errore.");
    return QStringLiteral("L'elenco contiene soltanto le %1 schede lette prima dell'errore.").arg(schede);
}

QStringList RigheConTotale(const QStringList &righe, const QString &etichetta, const TotaleValori &totale)
{
    QStringList out = righe;
    out.append(QString());
    if (!totale.completo())
        out.append(RegoleScheda::righeMessaggioAccesso());
    // Appending a list adds its strings one by one: 3 lines with a complete total and nothing
    // unreadable come out as 5.
    out.append(RigheTotale(etichetta, totale));
    return out;
}
