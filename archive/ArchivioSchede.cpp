/*
 * Builds the non-virtual calls of the archive classes on the virtual ones a store supplies, so
 * single reads and plain batches take the same path as blocks and lots.
 */
#include "archive/ArchivioSchede.h"

#include "text/TextRules.h"

QByteArray ArchivioSchede::leggiBlocco(int posizione, int quante)
{
    QByteArray blocco;
    leggiBlocco(posizione, quante, blocco);
    return blocco;
}

TScheda ArchivioSchede::leggiScheda(int posizione) { return TScheda::decode(leggiBlocco(posizione, 1)); }

int ArchivioSchede::accodaSchede(int quante, const std::function<TScheda(int)> &scheda, int schedeAttese,
                                 const std::function<bool(int)> &avanzamento)
{
    LottoSchede lotto;
    lotto.quante = quante;
    lotto.scheda = scheda;
    lotto.schedeAttese = schedeAttese;
    lotto.avanzamento = avanzamento;
    return accodaLotto(lotto).primaPosizione;
}

AperturaArchivio::~AperturaArchivio()
{
    // An apri() that throws leaves the constructor unfinished, so this destructor does not run for
    // it.
    if (m_archivio.aperto())
        m_archivio.abbandona();
}

std::optional<VoceIncasso> IncassiArchivio::pagatoIn(const QList<VoceIncasso> &voci, int posizione,
                                                     const QString &numero)
{
    // Both sides are normalised alike, so " ab1 " matches "AB1"; the first match in list order is
    // returned.
    const QString n = TextRules::upperAscii(TextRules::trimmed(numero));
    for (const VoceIncasso &v : voci)
        if (v.posizione == posizione && TextRules::upperAscii(TextRules::trimmed(v.numero)) == n)
            return v;
    return std::nullopt;
}
