#include "core/TotaleValori.h"

#include "text/Cp1252.h"
#include "text/TextRules.h"

namespace {

bool cifra(char c) { return c >= '0' && c <= '9'; }

// Digits, then optionally a comma and at most two digits: the form the card
// writes, read as Importo::delValore reads it. Anything else (signs, full
// stops, blanks inside, more digits): false, and delValore decides.
bool leggiSemplice(const char *p, const char *end, qint64 *centesimi)
{
    qint64 euro = 0;
    int cifre = 0;
    while (p < end && cifra(*p)) {
        // Twelve characters hold at most twelve digits: always a valid value.
        if (++cifre > 12)
            return false;
        euro = euro * 10 + (*p++ - '0');
    }
    if (cifre == 0)
        return false;
    qint64 cent = 0;
    if (p < end) {
        if (*p++ != ',')
            return false;
        int decimali = 0;
        while (p < end && cifra(*p) && decimali < 2) {
            cent = cent * 10 + (*p++ - '0');
            ++decimali;
        }
        if (p != end)
            return false;
        if (decimali == 1)
            cent *= 10;
    }
    *centesimi = euro * 100 + cent;
    return true;
}

}

void TotaleValori::somma(Importo valore)
{
    Importo nuovo;
    if (!Importo::somma(m_totale, valore, &nuovo)) {
        ++m_nonLeggibili;
        return;
    }
    m_totale = nuovo;
    ++m_sommati;
}

void TotaleValori::aggiungi(const QString &valore)
{
    const std::optional<Importo> letto = Importo::delValore(valore);
    if (letto)
        somma(*letto);
    else
        ++m_nonLeggibili;
}

void TotaleValori::aggiungi(const char *testo, int length)
{
    // Blanks and control characters at the ends are no part of the value.
    int begin = 0;
    int end = length;
    TextRules::trimBounds(testo, &begin, &end);
    qint64 centesimi = 0;
    if (leggiSemplice(testo + begin, testo + end, &centesimi))
        somma(Importo::daCentesimi(centesimi));
    else
        aggiungi(Cp1252::decode(testo, length));
}

void TotaleValori::aggiungi(const TotaleValori &altro)
{
    m_nonLeggibili += altro.m_nonLeggibili;
    m_completo = m_completo && altro.m_completo;
    Importo nuovo;
    if (Importo::somma(m_totale, altro.m_totale, &nuovo)) {
        m_totale = nuovo;
        m_sommati += altro.m_sommati;
    } else {
        m_nonLeggibili += altro.m_sommati;
    }
}

QString TotaleValori::testoNonDisponibile()
{
    return QStringLiteral("non disponibile, l'archivio non \u00E8 stato letto per intero");
}

QString TotaleValori::testoNonLeggibili() const
{
    if (m_nonLeggibili == 0)
        return QString();
    if (m_nonLeggibili == 1)
        return QStringLiteral("1 valore non leggibile");
    return QStringLiteral("%1 valori non leggibili").arg(m_nonLeggibili);
}
