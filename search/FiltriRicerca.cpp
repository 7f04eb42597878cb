/*
 * Lower-cases each typed text once as it is added, then tests a record against the filters in
 * turn, stopping at the first that fails.
 */
#include "search/FiltriRicerca.h"

#include "text/TextRules.h"

void FiltriRicerca::aggiungi(int field, const QString &typed)
{
    if (TextRules::isBlank(typed))
        return;
    m_filtri.append({field, TextRules::lowerAscii(typed)});
}

unsigned FiltriRicerca::campi() const
{
    // Filters on fields 3, 3 and 5 give 0x28.
    unsigned fields = 0;
    for (const Filtro &f : m_filtri)
        fields |= 1u << f.field;
    return fields;
}

bool FiltriRicerca::corrisponde(const TScheda &scheda) const
{
    for (const Filtro &f : m_filtri)
        if (!TextRules::containsFolded(scheda[f.field], f.lowered))
            return false;
    return true;
}
