/*
 * Turns voucher value texts into whole cents and cents back into euro text, leaving all parsing
 * and formatting to Importo and passing a failed reading on as nullopt.
 */
#include "verifica/ValoreBuono.h"

#include "core/Importo.h"

std::optional<qint64> centesimiDelValore(const QString &valore)
{
    if (const auto importo = Importo::delValore(valore))
        return importo->centesimi();
    return std::nullopt;
}

std::optional<qint64> centesimiNelCodice(const QString &valore)
{
    if (const auto importo = Importo::leggi(valore))
        return importo->centesimi();
    return std::nullopt;
}

QString testoEuro(qint64 centesimi) { return Importo::daCentesimi(centesimi).testoEuro(); }
