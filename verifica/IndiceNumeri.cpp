/*
 * Keeps a sorted in-memory table from the hash of a voucher number to the record's position, so
 * that a lookup is a binary search. costruisci fills it in blocks and aggiorna extends it with
 * appended records; both go through aggiungi, and posizioni hashes the number asked for with the
 * same chiave. m_schede says how many records the table covers and is where aggiorna resumes.
 */
#include "verifica/IndiceNumeri.h"

#include "archive/ArchivioSchede.h"
#include "archive/Scheda.h"
#include "text/Cp1252.h"
#include "text/TextRules.h"

#include <algorithm>

namespace {
constexpr int kBlocco = 4096;
}

quint64 IndiceNumeri::chiave(const QByteArray &numero)
{
    int inizio = 0;
    int fine = int(numero.size());
    TextRules::trimBounds(numero.constData(), &inizio, &fine);
    // FNV-1a, 64 bits.
    quint64 h = 14695981039346656037ull;
    for (int i = inizio; i < fine; ++i) {
        quint8 c = quint8(numero[i]);
        // Only plain a-z are folded; accented Windows-1252 letters keep their case and hash
        // differently.
        if (c >= 'a' && c <= 'z')
            c = quint8(c - 'a' + 'A');
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

void IndiceNumeri::aggiungi(const QByteArray &blocco, int primaPosizione)
{
    const int n = int(blocco.size() / TScheda::kSize);
    for (int i = 0; i < n; ++i) {
        // The number is hashed where it lies in blocco, without a copy, so it must not be kept
        // beyond this step.
        const CampoRecord numero =
            TScheda::campo(blocco.constData() + qsizetype(i) * TScheda::kSize, TScheda::Numero);
        m_voci.emplace_back(chiave(QByteArray::fromRawData(numero.testo, numero.lunghezza)), primaPosizione + i);
    }
}

bool IndiceNumeri::costruisci(ArchivioSchede &archivio, const Avanzamento &avanzamento)
{
    m_voci.clear();
    m_schede = 0;
    const int totale = archivio.numeroSchede();
    m_voci.reserve(size_t(totale));
    // Positions start at 1. With 10000 records the blocks start at 1, 4097 and 8193, and the last
    // holds 1808.
    for (int prima = 1; prima <= totale; prima += kBlocco) {
        if (avanzamento && !avanzamento(prima - 1, totale)) {
            // m_schede is still 0 here, so a later aggiorna would start again from the first
            // record.
            m_voci.clear();
            m_voci.shrink_to_fit();
            return false;
        }
        aggiungi(archivio.leggiBlocco(prima, std::min(kBlocco, totale - prima + 1)), prima);
    }
    std::sort(m_voci.begin(), m_voci.end());
    m_schede = totale;
    return true;
}

void IndiceNumeri::aggiorna(ArchivioSchede &archivio)
{
    const int totale = archivio.numeroSchede();
    if (totale <= m_schede)
        return;
    const size_t prima = m_voci.size();
    for (int p = m_schede + 1; p <= totale; p += kBlocco)
        aggiungi(archivio.leggiBlocco(p, std::min(kBlocco, totale - p + 1)), p);
    // Only the new tail is sorted, then merged with the part already in order. Entries already in
    // the table are not read again.
    std::sort(m_voci.begin() + qsizetype(prima), m_voci.end());
    std::inplace_merge(m_voci.begin(), m_voci.begin() + qsizetype(prima), m_voci.end());
    m_schede = totale;
}

QVector<int> IndiceNumeri::posizioni(const QString &numero) const
{
    const quint64 k = chiave(Cp1252::encode(numero));
    QVector<int> out;
    // No position is 0, so (k, 0) sorts before every entry with hash k, and the matches follow in
    // ascending position.
    auto it = std::lower_bound(m_voci.begin(), m_voci.end(), std::make_pair(k, 0));
    for (; it != m_voci.end() && it->first == k; ++it)
        out.append(it->second);
    return out;
}
