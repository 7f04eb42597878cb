#pragma once
#include "core/Importo.h"

#include <QString>

// The sum of the values of a list of vouchers, in exact cents, each read by
// Importo::delValore. A value that stands for no amount (another program may
// have written anything) is left out of the sum and counted apart; so is one
// that would carry the sum past 64 bits. A sum of only some of the records,
// because reading stopped on an error, is marked so: it is never shown as
// the total.
class TotaleValori
{
public:
    // A value as the card shows it.
    void aggiungi(const QString &valore);
    // A value as the archive stores it: length Windows-1252 bytes. The plain
    // forms ("7,50", "12") are read straight from the bytes, so that a list of
    // a million lines pays little for its total; any other form is read as text.
    void aggiungi(const char *testo, int length);
    // Adds the other sum; a sum read in part makes this one so.
    void aggiungi(const TotaleValori &altro);

    // Reading the records stopped before the last one.
    void segnaIncompleto() { m_completo = false; }
    bool completo() const { return m_completo; }

    Importo totale() const { return m_totale; }
    int nonLeggibili() const { return m_nonLeggibili; }
    int sommati() const { return m_sommati; }

    // What stands in a total's place when reading stopped on an error.
    static QString testoNonDisponibile();

    // "2 valori non leggibili", "1 valore non leggibile"; empty for none.
    QString testoNonLeggibili() const;

private:
    void somma(Importo valore);

    Importo m_totale;
    int m_sommati = 0;
    int m_nonLeggibili = 0;
    bool m_completo = true;
};
