#include "emissione/EmissioneMultipla.h"

#include "archive/LogoStore.h"

namespace EmissioneMultipla {

QImage logoPredefinito(const QString &nomeArchivio)
{
    QImage image;
    LogoStore::load(nomeArchivio, QStringLiteral("1"), &image);
    return image;
}

Esito emetti(ArchivioSchede &archivio, const QString &nomeArchivio, const PianoEmissione &piano, const QImage &logo,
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
    // One encoding for the whole batch; each file is then the same bytes,
    // and the disk is flushed once per block of them. The logos are written
    // while the batch still holds the archive: until the last one is on the
    // disk, the batch can be undone whole.
    const QByteArray jpeg = logo.isNull() ? QByteArray() : LogoStore::encoded(logo);
    if (!logo.isNull()) {
        // What earlier writes cut off left in the logo folder goes first.
        LogoStore::removeStaleTemporaries();
        lotto.nomeLoghi = nomeArchivio;
        lotto.loghi = [&](int prima) {
            return LogoStore::saveEncodedRun(nomeArchivio, prima, n, jpeg, [&](int scritti) {
                if (avanzamento && scritti % 256 == 0)
                    avanzamento(n + scritti, totale);
            });
        };
    }
    {
        AperturaArchivio aperto(archivio);
        const EsitoLottoSchede fatto = archivio.accodaLotto(lotto);
        esito.primaPosizione = fatto.primaPosizione;
        esito.logoNonSalvati = fatto.loghiNonSalvati;
        aperto.chiudi();
    }
    if (esito.primaPosizione == 0)
        return esito;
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
