/*
 * Cashes a choice of vouchers in two stages, a read and a later write, and words the questions and
 * messages around them. LeggiBuoniScelti yields a BuoniScelti, which SenzaScaduti can narrow and
 * SegnaIncassati takes. The copies in lette are what the write is checked against, so posizioni
 * and lette must stay in step, index for index. The outcome then goes to messaggioFinale together
 * with the vouchers found paid in the first stage.
 */
#include "search/IncassoMultiplo.h"

#include "archive/ArchivioSchede.h"
#include "text/TextRules.h"
#include "verifica/CassaBuoni.h"

#include <QStringList>

#include <algorithm>

namespace {

QString elenco(const QVector<int> &posizioni)
{
    QStringList out;
    for (int p : posizioni)
        out.append(QString::number(p));
    return out.join(QStringLiteral(", "));
}

}

BuoniScelti LeggiBuoniScelti(ArchivioSchede &archivio, QVector<int> posizioni, const QDate &oggi)
{
    // Sorts its own copy, so the caller's order is untouched and every list filled below comes out
    // ascending.
    std::sort(posizioni.begin(), posizioni.end());
    // Read once for the whole loop; a cashing logged later is caught by incassa when the vouchers
    // are written.
    const QList<VoceIncasso> registro = archivio.registroIncassi();
    BuoniScelti out;
    AperturaArchivio aperto(archivio);
    for (int p : posizioni) {
        const TScheda scheda = archivio.leggiScheda(p);
        // A record that already reads as cashed is dropped without a mention; giaPagati is only
        // for those where record and log disagree.
        if (TextRules::trimmed(scheda[TScheda::Incassato]) != incassatoNo())
            continue;
        if (IncassiArchivio::pagatoIn(registro, p, scheda[TScheda::Numero])) {
            out.giaPagati.append(p);
            continue;
        }
        // From here the voucher is part of the choice, value included, even if it proves expired:
        // scaduti only marks it, and SenzaScaduti takes it out.
        out.posizioni.append(p);
        out.lette.append(scheda);
        out.valore.aggiungi(scheda[TScheda::Valore]);
        const QDate fine = CassaBuoni::fineValidita(scheda);
        // The last day itself still counts: with fine on 31 March, a voucher is good on 31 March
        // and expired on 1 April.
        if (!fine.isValid() || fine < oggi)
            out.scaduti.append(p);
    }
    aperto.chiudi();
    return out;
}

BuoniScelti SenzaScaduti(const BuoniScelti &scelti)
{
    BuoniScelti out;
    // Carried over so that the final message can still name them; scaduti stays empty, so
    // domandaScaduti has nothing to ask about the result.
    out.giaPagati = scelti.giaPagati;
    for (int i = 0; i < scelti.posizioni.size(); ++i) {
        if (scelti.scaduti.contains(scelti.posizioni.at(i)))
            continue;
        out.posizioni.append(scelti.posizioni.at(i));
        out.lette.append(scelti.lette.at(i));
        // The total is added up afresh from the records kept.
        out.valore.aggiungi(scelti.lette.at(i)[TScheda::Valore]);
    }
    return out;
}

// Failures come at two levels: a record changed meanwhile costs only that record, while any other
// VelmoraError ends the loop and lands in errore. What was cashed before it stays listed in the
// result, and the positions not reached appear in no list.
EsitoIncasso SegnaIncassati(ArchivioSchede &archivio, const BuoniScelti &scelti, const QDateTime &quando)
{
    EsitoIncasso esito;
    try {
        AperturaArchivio aperto(archivio);
        {
            // The inner block ends the session before the archive is closed below.
            const auto sessione = archivio.incassi();
            for (int i = 0; i < scelti.posizioni.size(); ++i) {
                const int p = scelti.posizioni.at(i);
                const TScheda &letta = scelti.lette.at(i);
                try {
                    // True means the log already shows the voucher paid, so nothing is counted for
                    // it.
                    if (sessione->incassa(p, letta, quando)) {
                        esito.giaPagati.append(p);
                        continue;
                    }
                } catch (const SchedaModificata &) {
                    esito.saltati.append(p);
                    continue;
                }
                TScheda scheda = letta;
                scheda[TScheda::Incassato] = incassatoSi();
                // Reached only once incassa has returned normally, so segnati, scritte and valore
                // cover just the vouchers cashed, and stay in step.
                esito.segnati.append(p);
                esito.scritte.append(scheda);
                esito.valore.aggiungi(scheda[TScheda::Valore]);
            }
        }
        aperto.chiudi();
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

QString domandaScaduti(const BuoniScelti &scelti)
{
    const int n = int(scelti.scaduti.size());
    if (n == 0)
        return QString();
    // Positions 4 and 9 give "2 buoni sono scaduti ... (posizioni 4, 9)."; the count fills %1
    // first, then the list fills %2.
    const QString quali = n == 1 ? QStringLiteral("1 buono \u00E8 scaduto o senza una data di scadenza valida "
                                                  "(posizione %1).")
                                       .arg(elenco(scelti.scaduti))
                                 : QStringLiteral("%1 buoni sono scaduti o senza una data di scadenza valida "
                                                  "(posizioni %2).")
                                       .arg(n)
                                       .arg(elenco(scelti.scaduti));
    return QStringLiteral("Tra i buoni scelti, ") + quali
           + (n == 1 ? QStringLiteral("\nIncassare anche il buono scaduto?")
                     : QStringLiteral("\nIncassare anche i buoni scaduti?"));
}

QString messaggioGiaPagati(const QVector<int> &giaPagati)
{
    if (giaPagati.isEmpty())
        return QString();
    if (giaPagati.size() == 1)
        return QStringLiteral("1 buono non \u00E8 stato segnato come incassato perch\u00E9 risulta gi\u00E0 "
                              "incassato nel registro degli incassi: posizione %1.")
            .arg(elenco(giaPagati));
    return QStringLiteral("%1 buoni non sono stati segnati come incassati perch\u00E9 risultano gi\u00E0 "
                          "incassati nel registro degli incassi: posizioni %2.")
        .arg(giaPagati.size())
        .arg(elenco(giaPagati));
}

QString messaggioFinale(const EsitoIncasso &esito, const QVector<int> &giaPagatiPrima)
{
    const int n = int(esito.segnati.size());
    const QString valore = esito.valore.totale().testoEuro();
    QString out = n == 0   ? QStringLiteral("Nessun buono \u00E8 stato segnato come incassato.")
                  : n == 1 ? QStringLiteral("Segnato come incassato 1 buono per un valore di %1.").arg(valore)
                           : QStringLiteral("Segnati come incassati %1 buoni per un valore di %2.").arg(n).arg(valore);
    const QString nonLeggibili = esito.valore.testoNonLeggibili();
    // With no voucher cashed there is no total, so a note on unreadable values would refer to
    // nothing.
    if (n > 0 && !nonLeggibili.isEmpty())
        out += QLatin1Char('\n') + nonLeggibili;
    // Both lists are ascending but can interleave: 8 found at the first reading and 3 at the
    // writing must read "3, 8".
    QVector<int> giaPagati = giaPagatiPrima + esito.giaPagati;
    std::sort(giaPagati.begin(), giaPagati.end());
    // Each notice that has text forms its own paragraph, the failure last.
    for (const QString &avviso : {messaggioSaltati(esito.saltati), messaggioGiaPagati(giaPagati), esito.errore})
        if (!avviso.isEmpty())
            out += QStringLiteral("\n\n") + avviso;
    return out;
}

bool esitoConAvvisi(const EsitoIncasso &esito, const QVector<int> &giaPagatiPrima)
{
    // Unreadable values do not count here, though messaggioFinale mentions them.
    return !esito.saltati.isEmpty() || !esito.giaPagati.isEmpty() || !giaPagatiPrima.isEmpty()
           || !esito.errore.isEmpty();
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
