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
    const int n = int(piano.schede().size());
    const int totale = 2 * n;
    {
        TArchivio archivio;
        archivio.Apri(path);
        esito.primaPosizione = archivio.AccodaSchede(piano.schede(), piano.numeroSchedeAtteso(), [&](int scritte) {
            return !avanzamento || avanzamento(scritte, totale);
        });
        archivio.Chiudi();
    }
    if (esito.primaPosizione == 0)
        return esito;
    // One encoding for the whole batch; each file is then the same bytes.
    const QByteArray jpeg = logo.isNull() ? QByteArray() : LogoStore::encoded(logo);
    for (int i = 0; i < n; ++i) {
        if (!logo.isNull()
            && !LogoStore::saveEncoded(nomeArchivio, QString::number(esito.primaPosizione + i), jpeg))
            ++esito.logoNonSalvati;
        if (avanzamento && (i + 1) % 256 == 0)
            avanzamento(n + i + 1, totale);
    }
    if (avanzamento)
        avanzamento(totale, totale);
    return esito;
}
}
