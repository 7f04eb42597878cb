/*
 * Hands a planned batch to the archive as one lot and turns its progress into a single count for
 * the caller. The lot's callbacks hold piano and avanzamento by reference, so both must last until
 * accodaLotto returns. numeriGiaAssegnati can be asked beforehand for numbers in use, and those
 * accepted go in as numeriAccettati.
 */
#include "emissione/EmissioneMultipla.h"

namespace EmissioneMultipla {

QImage logoPredefinito(ArchivioSchede &archivio)
{
    QImage image;
    archivio.caricaLogo(1, &image);
    return image;
}

Esito emetti(ArchivioSchede &archivio, const PianoEmissione &piano, const QImage &logo,
             const std::function<bool(int, int)> &avanzamento, const QSet<QString> &numeriAccettati)
{
    Esito esito;
    const int n = piano.quanti();
    const int totale = 2 * n;
    LottoSchede lotto;
    lotto.quante = n;
    lotto.scheda = [&](int i) { return piano.scheda(i); };
    lotto.schedeAttese = piano.numeroSchedeAtteso();
    lotto.avanzamento = [&](int scritte) { return !avanzamento || avanzamento(scritte, totale); };
    lotto.controllaNumeri = true;
    lotto.numeriAccettati = numeriAccettati;
    // The logos are saved with the batch, all or none as its records.
    lotto.logo = logo;
    lotto.avanzamentoLoghi = [&](int salvati) {
        // Reports every 256 logos, counted after the n records: with 300 vouchers, 556 of 600. The
        // answer is ignored.
        if (avanzamento && salvati % 256 == 0)
            avanzamento(n + salvati, totale);
    };
    {
        AperturaArchivio aperto(archivio);
        const EsitoLottoSchede fatto = archivio.accodaLotto(lotto);
        esito.primaPosizione = fatto.primaPosizione;
        esito.logoNonSalvati = fatto.loghiNonSalvati;
        aperto.chiudi();
    }
    if (esito.primaPosizione == 0)
        return esito;
    // The logo reports may stop short of the total, so the count is closed here.
    if (avanzamento)
        avanzamento(totale, totale);
    return esito;
}

QList<NumeriGiaAssegnati::Doppione> numeriGiaAssegnati(ArchivioSchede &archivio, const PianoEmissione &piano)
{
    QSet<QString> numeri;
    for (int i = 0; i < piano.quanti(); ++i)
        numeri.insert(piano.scheda(i)[TScheda::Numero].trimmed());
    AperturaArchivio aperto(archivio);
    const QList<NumeriGiaAssegnati::Doppione> doppioni = archivio.numeriUsati(numeri);
    aperto.chiudi();
    return doppioni;
}
}
