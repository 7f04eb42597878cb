#pragma once
#include "core/Importo.h"

#include <QString>

// The sum of the values of a list of vouchers, in exact cents. A value that
// is not a number (another program may have written anything) is left out of
// the sum and counted apart; so is one that would carry the sum past 64 bits.
class TotaleValori
{
public:
    // A value as the card shows it.
    void aggiungi(const QString &valore);
    // A value as the archive stores it: length Windows-1252 bytes. The plain
    // forms ("7,50", "12") are read straight from the bytes, so that a list of
    // a million lines pays little for its total; any other form is read as text.
    void aggiungi(const char *testo, int length);
    void aggiungi(const TotaleValori &altro);

    Importo totale() const { return m_totale; }
    int nonLeggibili() const { return m_nonLeggibili; }
    int sommati() const { return m_sommati; }

    // "2 valori non leggibili", "1 valore non leggibile"; empty for none.
    QString testoNonLeggibili() const;

private:
    void somma(Importo valore);

    Importo m_totale;
    int m_sommati = 0;
    int m_nonLeggibili = 0;
};
