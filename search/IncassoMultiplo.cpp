#include "search/IncassoMultiplo.h"

#include "archive/Archivio.h"
#include "platform/TextRules.h"

#include <QStringList>

#include <algorithm>

BuoniScelti LeggiBuoniScelti(const QString &path, QVector<int> posizioni)
{
    std::sort(posizioni.begin(), posizioni.end());
    BuoniScelti out;
    TArchivio archivio;
    archivio.Apri(path);
    for (int p : posizioni) {
        const TScheda scheda = archivio.LeggiScheda(p);
        if (TextRules::trimmed(scheda[TScheda::Incassato]) != incassatoNo())
            continue;
        out.posizioni.append(p);
        out.lette.append(scheda);
        out.valore.aggiungi(scheda[TScheda::Valore]);
    }
    archivio.Chiudi();
    return out;
}

EsitoIncasso SegnaIncassati(const QString &path, const BuoniScelti &scelti)
{
    EsitoIncasso esito;
    try {
        TArchivio archivio;
        archivio.Apri(path);
        for (int i = 0; i < scelti.posizioni.size(); ++i) {
            TScheda scheda = scelti.lette.at(i);
            scheda[TScheda::Incassato] = incassatoSi();
            try {
                archivio.ScriviScheda(scelti.posizioni.at(i), scheda, &scelti.lette.at(i));
            } catch (const SchedaModificata &) {
                esito.saltati.append(scelti.posizioni.at(i));
                continue;
            }
            esito.segnati.append(scelti.posizioni.at(i));
            esito.scritte.append(scheda);
        }
        archivio.Chiudi();
    } catch (const VelmoraError &e) {
        esito.errore = e.message();
    }
    return esito;
}

QString domandaIncasso(const BuoniScelti &scelti)
{
    const int n = int(scelti.posizioni.size());
    const QString valore = scelti.valore.totale().testoEuro();
    QString out = n == 1 ? QStringLiteral("Segnare come incassato 1 buono per un valore di %1?").arg(valore)
                         : QStringLiteral("Segnare come incassati %1 buoni per un valore di %2?").arg(n).arg(valore);
    const QString nonLeggibili = scelti.valore.testoNonLeggibili();
    if (!nonLeggibili.isEmpty())
        out += QLatin1Char('\n') + nonLeggibili;
    return out;
}

QString messaggioSaltati(const QVector<int> &saltati)
{
    if (saltati.isEmpty())
        return QString();
    QStringList posizioni;
    for (int p : saltati)
        posizioni.append(QString::number(p));
    if (saltati.size() == 1)
        return QStringLiteral("1 buono non \u00E8 stato segnato come incassato perch\u00E9 modificato da "
                              "un'altra postazione nel frattempo: posizione %1.")
            .arg(posizioni.first());
    return QStringLiteral("%1 buoni non sono stati segnati come incassati perch\u00E9 modificati da "
                          "un'altra postazione nel frattempo: posizioni %2.")
        .arg(saltati.size())
        .arg(posizioni.join(QStringLiteral(", ")));
}
