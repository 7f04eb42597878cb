#include "archive/ArchivioSchede.h"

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
    if (m_archivio.aperto())
        m_archivio.abbandona();
}
