/*
 * Adds up vouchers by place and starting month while the archive is read in blocks. Each record
 * finds its group, counts as issued, then as cashed or to cash; those to cash that end by the
 * limit are kept as position and date alone. After the last record, risultato turns the groups
 * into rows, months and a grand total, sorts them and hands over the expiring list. A reading
 * stopped early keeps its figures, but its overall sums are marked as incomplete.
 */
#include "riepilogo/RiepilogoValori.h"

#include "archive/ArchivioSchede.h"
#include "text/Cp1252.h"
#include "riepilogo/DataScheda.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
CampoRecord campo(const char *record, int field) { return TScheda::campo(record, field); }
}

void Conteggi::aggiungi(const Conteggi &altro)
{
    emessi += altro.emessi;
    incassati += altro.incassati;
    daIncassare += altro.daIncassare;
    valoreEmessi.aggiungi(altro.valoreEmessi);
    valoreIncassati.aggiungi(altro.valoreIncassati);
    valoreDaIncassare.aggiungi(altro.valoreDaIncassare);
}

// Marks the three sums of the total and the expiring sum. The sums inside righe and mesi are left
// alone, so code that shows those rows has to look at completo.
void Riepilogo::segnaIncompleto()
{
    completo = false;
    for (TotaleValori *t : {&totale.valoreEmessi, &totale.valoreIncassati, &totale.valoreDaIncassare, &scadenze.valore})
        t->segnaIncompleto();
}

// The limit day itself is included: 1 March 2024 with 30 days gives 31 March 2024.
CalcoloRiepilogo::CalcoloRiepilogo(const QDate &oggi, int giorni) : m_limite(oggi.addDays(giorni)) {}

// Returns a reference into m_gruppi, good until the next call, since a new group may move the
// vector's contents.
Conteggi &CalcoloRiepilogo::gruppo(const char *luogo, int length, int mese)
{
    // The key is looked up from a buffer on the stack: most records belong to
    // a group already seen and cost no allocation.
    char buffer[256];
    memcpy(buffer, luogo, size_t(length));
    buffer[length] = '\0';
    memcpy(buffer + length + 1, &mese, sizeof mese);
    const int n = length + 1 + int(sizeof mese);
    auto it = m_indice.constFind(QByteArray::fromRawData(buffer, n));
    if (it != m_indice.constEnd())
        return m_gruppi[*it];
    // The stored key needs its own copy of the bytes, because buffer ends with this call. The
    // index is the size before the appends, so the place, the month and the counts must be
    // appended together to keep one index for all three.
    m_indice.insert(QByteArray(buffer, n), int(m_gruppi.size()));
    m_luoghi.append(QByteArray(luogo, length));
    m_mesi.append(mese);
    m_gruppi.append(Conteggi());
    return m_gruppi.last();
}

void CalcoloRiepilogo::aggiungi(const char *record, int posizione)
{
    const CampoRecord luogo = campo(record, TScheda::Luogo).senzaSpazi();
    const CampoRecord inizio = campo(record, TScheda::InizioValidita);
    const QDate dal = leggiDataScheda(inizio.testo, inizio.lunghezza);
    // "15/03/2024" gives 2024 * 100 + 3 = 202403; an invalid date gives 0, which risultato splits
    // into year 0 and month 0.
    const int mese = dal.isValid() ? dal.year() * 100 + dal.month() : 0;
    Conteggi &c = gruppo(luogo.testo, luogo.lunghezza, mese);

    const CampoRecord valore = campo(record, TScheda::Valore);
    const CampoRecord incassato = campo(record, TScheda::Incassato).senzaSpazi();
    ++c.emessi;
    c.valoreEmessi.aggiungi(valore.testo, valore.lunghezza);
    // The comparison is on stored Cp1252 bytes, where \xEC is "ì". A field with any other text
    // counts as issued alone, so cashed and to cash together may be fewer than issued.
    if (incassato == "S\xEC") {
        ++c.incassati;
        c.valoreIncassati.aggiungi(valore.testo, valore.lunghezza);
    } else if (incassato == "No") {
        ++c.daIncassare;
        c.valoreDaIncassare.aggiungi(valore.testo, valore.lunghezza);
        const CampoRecord fine = campo(record, TScheda::FineValidita);
        const QDate al = leggiDataScheda(fine.testo, fine.lunghezza);
        if (!al.isValid()) {
            // Without an end date the voucher still counts as to cash, but it cannot enter the
            // expiring list or its sum.
            ++m_scadenze.dateNonValide;
        } else if (al <= m_limite) {
            // There is no lower limit, so vouchers that expired long ago are listed too.
            m_scadenze.buoni.append({posizione, al});
            m_scadenze.valore.aggiungi(valore.testo, valore.lunghezza);
        }
    }
}

void CalcoloRiepilogo::aggiungi(const TScheda &scheda, int posizione)
{
    // The encoded bytes live until the end of this statement, which covers the whole call.
    aggiungi(scheda.encode().constData(), posizione);
}

Riepilogo CalcoloRiepilogo::risultato()
{
    Riepilogo r;
    // Maps yyyymm to an index in r.mesi. The first group of a month becomes its row, with the
    // place cleared, and later groups are added to it. The indexes hold because r.mesi is sorted
    // after the loop.
    QHash<int, int> perMese;
    for (int i = 0; i < m_gruppi.size(); ++i) {
        RigaRiepilogo riga;
        riga.luogo = Cp1252::decode(m_luoghi.at(i).constData(), int(m_luoghi.at(i).size()));
        riga.anno = m_mesi.at(i) / 100;
        riga.mese = m_mesi.at(i) % 100;
        riga.conteggi = m_gruppi.at(i);
        r.righe.append(riga);
        r.totale.aggiungi(riga.conteggi);
        auto it = perMese.constFind(m_mesi.at(i));
        if (it == perMese.constEnd()) {
            perMese.insert(m_mesi.at(i), int(r.mesi.size()));
            RigaRiepilogo mese = riga;
            mese.luogo.clear();
            r.mesi.append(mese);
        } else {
            r.mesi[*it].conteggi.aggiungi(riga.conteggi);
        }
    }
    // Invalid start dates (month 0) after every real month.
    const auto chiaveMese = [](const RigaRiepilogo &x) { return x.mese == 0 ? 999999 : x.anno * 100 + x.mese; };
    // Groups are keyed by exact bytes, so "Roma" and "ROMA" are separate rows; they compare equal
    // here and are ordered together by month.
    std::sort(r.righe.begin(), r.righe.end(), [&](const RigaRiepilogo &a, const RigaRiepilogo &b) {
        const int c = QString::compare(a.luogo, b.luogo, Qt::CaseInsensitive);
        if (c != 0)
            return c < 0;
        return chiaveMese(a) < chiaveMese(b);
    });
    std::sort(r.mesi.begin(), r.mesi.end(),
              [&](const RigaRiepilogo &a, const RigaRiepilogo &b) { return chiaveMese(a) < chiaveMese(b); });
    r.scadenze = std::move(m_scadenze);
    // The groups stay but the expiring list is gone, so a second call would return the same rows
    // with no expiring vouchers.
    m_scadenze = Scadenze();
    std::sort(r.scadenze.buoni.begin(), r.scadenze.buoni.end(), [](const BuonoInScadenza &a, const BuonoInScadenza &b) {
        // The position settles equal dates, because std::sort does not keep the order of equal
        // elements.
        return a.fine != b.fine ? a.fine < b.fine : a.posizione < b.posizione;
    });
    return r;
}

Riepilogo RiepilogoArchivio(ArchivioSchede &archivio, const QDate &oggi, int giorni,
                            const std::function<bool(int, int)> &progress)
{
    constexpr int kBlocco = 1000;
    CalcoloRiepilogo calcolo(oggi, giorni);
    AperturaArchivio aperto(archivio);
    const int total = archivio.numeroSchede();
    bool interrotto = false;
    for (int first = 1; first <= total; first += kBlocco) {
        // Positions start at 1 and the last block may be shorter: 2500 records are read as 1000,
        // 1000 and 500.
        const int count = qMin(kBlocco, total - first + 1);
        const QByteArray block = archivio.leggiBlocco(first, count);
        for (int i = 0; i < count; ++i)
            calcolo.aggiungi(block.constData() + qsizetype(i) * TScheda::kSize, first + i);
        // progress is called after the last block as well, but a false there does not count as an
        // interruption, since every record has been read.
        if (progress && !progress(first - 1 + count, total) && first - 1 + count < total) {
            interrotto = true;
            break;
        }
    }
    aperto.chiudi();
    Riepilogo r = calcolo.risultato();
    if (interrotto)
        r.segnaIncompleto();
    return r;
}

QString testoMese(int anno, int mese)
{
    if (mese == 0)
        return QStringLiteral("senza data");
    // The month is padded to two digits: 3 and 2024 give "03/2024".
    return QStringLiteral("%1/%2").arg(mese, 2, 10, QLatin1Char('0')).arg(anno);
}
