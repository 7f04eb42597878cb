/*
 * Turns the marked rows of a batch and one set of common texts into a numbered run of records that
 * are made only when asked for. The constructor applies the limits, then checks the common fields
 * once and each row with vouchers once, gathering errors and warnings. It also leaves running
 * totals in m_fine, and every later lookup by record index rests on them. A record joins its row,
 * the common texts and a number worked out from the archive's count; the functions at the end word
 * the messages.
 */
#include "emissione/PianoEmissione.h"

#include "archive/Archivio.h"
#include "core/RegoleScheda.h"
#include "text/Cp1252.h"
#include "text/TextRules.h"
#include "core/CaratteriSostituiti.h"
#include "core/RegoleCampo.h"

#include <algorithm>

namespace {
// The mobile as the card's field takes it when the same text is pasted in:
// digits only, up to the field's limit.
QString cellulareDellaScheda(const QString &testo)
{
    return testoInserito(regolaDelCampo(TScheda::Cellulare), QString(), testo, int(testo.size())).testo;
}

// The texts go to schedaDaTesti without names, so their position is all that tells one field from
// another: a new text must go in its field's place. The value is normalised here, so the checks
// and the finished records see the same text.
QStringList testiDi(const RigaDipendente &d, const PianoEmissione::CampiComuni &c, const QString &numero)
{
    QStringList t;
    t << d.dipendente << d.via << d.citta << cellulareDellaScheda(d.cellulare) << numero << c.inizioValidita << c.fineValidita
      << d.beneficiario << RegoleScheda::valoreNormalizzato(c.valore) << c.luogo << c.condizioni << c.note;
    return t;
}

// Must agree with testiDi on which texts come from CampiComuni: controlla uses it to report each
// field on one side only.
bool comune(int campo)
{
    return campo == TScheda::InizioValidita || campo == TScheda::FineValidita || campo == TScheda::Valore
           || campo == TScheda::Luogo || campo == TScheda::Condizioni || campo == TScheda::Note;
}
}

PianoEmissione::PianoEmissione(const QList<Voce> &voci, const CampiComuni &comuni, int numeroSchede)
    : m_comuni(comuni), m_numeroSchede(numeroSchede)
{
    // Summed in 64 bits: 30000 rows of 100000 vouchers make 3000000000, which an int cannot hold.
    // Negative counts add nothing.
    qint64 totale = 0;
    for (const Voce &v : voci)
        totale += qMax(0, v.quanti);
    // Both early returns leave m_fine empty, so quanti() is 0 and no record can be asked for.
    if (totale == 0) {
        m_errori.append({0, QStringLiteral("Nessun buono da emettere: scegliere almeno un dipendente.")});
        return;
    }
    // Past this test the total is at most kMassimoBuoni, so the int running total below cannot
    // overflow.
    if (totale > kMassimoBuoni || qint64(numeroSchede) + totale > TArchivio::kMassimoSchede) {
        m_errori.append({0, QStringLiteral("Troppi buoni in una volta: al massimo %1.").arg(kMassimoBuoni)});
        return;
    }

    // The common fields, checked once with the card's rule: the row's own
    // fields stand in filled.
    RigaDipendente segnaposto;
    segnaposto.dipendente = segnaposto.beneficiario = QStringLiteral("x");
    controlla(RegoleScheda::schedaDaTesti(testiDi(segnaposto, comuni, QStringLiteral("1")), false), 0, true);

    PianoEmissione::CampiComuni pieni;
    pieni.inizioValidita = pieni.fineValidita = pieni.valore = pieni.luogo = pieni.condizioni =
        QStringLiteral("x");
    int fine = 0;
    for (const Voce &v : voci) {
        // Skipped rows enter neither list, so m_voci and m_fine stay in step and the totals
        // strictly increase, as voceDi needs.
        if (v.quanti <= 0)
            continue;
        controlla(RegoleScheda::schedaDaTesti(testiDi(v.dipendente, pieni, QStringLiteral("1")), false),
                  v.dipendente.riga, false);
        const QString cellulare = cellulareDellaScheda(v.dipendente.cellulare);
        // Compared with the trimmed text, so blanks around the number raise no warning while a
        // space or a dash inside it does.
        if (cellulare != TextRules::trimmed(v.dipendente.cellulare))
            m_avvisi.append({v.dipendente.riga,
                             cellulare.isEmpty()
                                 ? QStringLiteral("il campo \"%1\" accetta solo cifre e rester\u00E0 vuoto.")
                                       .arg(nomeCampo(TScheda::Cellulare))
                                 : QStringLiteral("il campo \"%1\" accetta solo cifre e sar\u00E0 salvato come %2.")
                                       .arg(nomeCampo(TScheda::Cellulare), cellulare)});
        // Counts of 2, 0 and 3 leave totals of 2 and 5: records 0 and 1 come from the first row, 2
        // to 4 from the third.
        fine += v.quanti;
        m_voci.append(v);
        m_fine.append(fine);
    }
}

int PianoEmissione::voceDi(int indice) const
{
    Q_ASSERT(indice >= 0 && indice < quanti());
    // Finds the first total greater than the index. With totals 2 and 5, index 1 gives entry 0 and
    // index 2 gives entry 1; a search that also accepted an equal total would give index 2 to the
    // wrong row.
    return int(std::upper_bound(m_fine.cbegin(), m_fine.cend(), indice) - m_fine.cbegin());
}

TScheda PianoEmissione::scheda(int indice) const
{
    // Record indice takes the number proposed when the archive holds m_numeroSchede + indice
    // records, as if the vouchers before it were already saved.
    return RegoleScheda::schedaDaTesti(testiDi(m_voci.at(voceDi(indice)).dipendente, m_comuni,
                                               RegoleScheda::numeroProposto(m_numeroSchede + indice)),
                                       false);
}

// Checks the fields of one side (the common ones, or a row's own).
void PianoEmissione::controlla(const TScheda &scheda, int riga, bool comuni)
{
    // Only the first missing field is reported, so a call adds one error at most.
    if (const auto mancante = RegoleScheda::primoCampoMancante(scheda))
        m_errori.append({riga, mancante->messaggio});
    const QList<int> sostituiti = campiConCaratteriSostituiti(scheda);
    for (int f = 0; f < RegoleScheda::kCampiTesto; ++f) {
        if (f == TScheda::Numero || comune(f) != comuni)
            continue;
        // Measured on the encoded text with its control characters blanked, not on the text as
        // typed.
        const int lunghezza = int(Cp1252::encode(TextRules::blankControls(scheda[f])).size());
        if (lunghezza > TScheda::capacity(f))
            m_avvisi.append({riga, QStringLiteral("il campo \"%1\" supera i %2 caratteri e sar\u00E0 troncato.")
                                       .arg(nomeCampo(f))
                                       .arg(TScheda::capacity(f))});
        if (sostituiti.contains(f))
            m_avvisi.append({riga, QStringLiteral("il campo \"%1\" contiene caratteri che l'archivio non pu\u00F2 "
                                                  "conservare; saranno salvati come punti interrogativi (?).")
                                       .arg(nomeCampo(f))});
    }
}

QString PianoEmissione::primoNumero() const
{
    // An empty plan has no record 0 to ask for.
    return quanti() == 0 ? QString() : scheda(0)[TScheda::Numero];
}

QString PianoEmissione::ultimoNumero() const
{
    return quanti() == 0 ? QString() : scheda(quanti() - 1)[TScheda::Numero];
}

QString PianoEmissione::messaggioEmessi() const
{
    return QStringLiteral("Sono stati emessi %1 buoni, dal n. %2 al n. %3.")
        .arg(quanti())
        .arg(primoNumero(), ultimoNumero());
}

QString PianoEmissione::testo(const Problema &problema, const QString &dipendente)
{
    if (problema.riga == 0)
        return QStringLiteral("Campi comuni: ") + problema.messaggio;
    const QString nome = TextRules::trimmed(dipendente);
    return (nome.isEmpty() ? QStringLiteral("Riga %1: ").arg(problema.riga)
                           : QStringLiteral("Riga %1 (%2): ").arg(problema.riga).arg(nome))
           + problema.messaggio;
}

QString PianoEmissione::messaggioNumeriGiaAssegnati(const QList<NumeriGiaAssegnati::Doppione> &doppioni, bool domanda)
{
    // The card's own words for each number, the first ones listed.
    const int elencati = 10;
    QString testo = QStringLiteral("Attenzione: alcuni numeri dei buoni da emettere sono gi\u00E0 assegnati a schede "
                                   "dell'archivio:\r\n");
    for (int i = 0; i < doppioni.size() && i < elencati; ++i)
        testo += QStringLiteral("\r\n- il numero di buono pasto %1 \u00E8 gi\u00E0 assegnato alla scheda n. %2 "
                                "dell'archivio;")
                     .arg(doppioni.at(i).numero)
                     .arg(doppioni.at(i).posizione);
    // With 13 duplicates, 10 are listed and this line counts the other 3.
    if (doppioni.size() > elencati)
        testo += QStringLiteral("\r\n- e altri %1 numeri.").arg(doppioni.size() - elencati);
    if (domanda)
        testo += QStringLiteral("\r\n\r\nSi desidera emettere comunque i buoni con gli stessi numeri?");
    else
        testo += QStringLiteral("\r\n\r\nNessun buono \u00E8 stato emesso.");
    return testo;
}
