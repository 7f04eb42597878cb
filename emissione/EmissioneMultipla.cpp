#include "emissione/EmissioneMultipla.h"

#include "archive/Archivio.h"
#include "archive/LogoStore.h"

namespace EmissioneMultipla {

QImage logoPredefinito(const QString &nomeArchivio)
{
    QImage image;
    LogoStore::load(nomeArchivio, QStringLiteral("1"), &image);
    return image;
}

Esito emetti(const QString &path, const QString &nomeArchivio, const PianoEmissione &piano, const QImage &logo,
             const std::function<bool(int, int)> &avanzamento)
{
    Esito esito;
    const int n = piano.quanti();
    const int totale = 2 * n;
    {
        TArchivio archivio;
        archivio.Apri(path);
        esito.primaPosizione = archivio.AccodaSchede(
            n, [&](int i) { return piano.scheda(i); }, piano.numeroSchedeAtteso(),
            [&](int scritte) { return !avanzamento || avanzamento(scritte, totale); });
        archivio.Chiudi();
    }
    if (esito.primaPosizione == 0)
        return esito;
    // One encoding for the whole batch; each file is then the same bytes,
    // and the disk is flushed once per block of them.
    if (!logo.isNull())
        esito.logoNonSalvati = LogoStore::saveEncodedRun(
            nomeArchivio, esito.primaPosizione, n, LogoStore::encoded(logo), [&](int scritti) {
                if (avanzamento && scritti % 256 == 0)
                    avanzamento(n + scritti, totale);
            });
    if (avanzamento)
        avanzamento(totale, totale);
    return esito;
}
}
