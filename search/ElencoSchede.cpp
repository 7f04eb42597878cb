#include "search/ElencoSchede.h"

#include "archive/Archivio.h"
#include "core/TotaleValori.h"
#include "platform/Cp1252.h"
#include "platform/LargePages.h"
#include "platform/TextRules.h"
#include "search/RigaElenco.h"
#include "search/RigheArchivio.h"

#include <QColor>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <vector>

namespace {

// The rank of each character of the code page in the sorted order, from 1.
struct Ranghi
{
    unsigned char perByte[256];
    // The codes ranked, in order: rank r is codici[r - 1].
    char16_t codici[256];
    int numero;
};

char16_t piegato(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

const Ranghi &ranghi()
{
    static const Ranghi r = [] {
        Ranghi out{};
        char16_t codice[256];
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            QChar c;
            Cp1252::decodeInto(&byte, 1, &c);
            codice[b] = piegato(c.unicode());
            out.codici[b] = codice[b];
        }
        std::sort(std::begin(out.codici), std::end(out.codici));
        out.numero = int(std::unique(std::begin(out.codici), std::end(out.codici)) - std::begin(out.codici));
        Q_ASSERT(out.numero < 0xFF);
        for (int b = 0; b < 256; ++b)
            out.perByte[b] = static_cast<unsigned char>(
                std::lower_bound(out.codici, out.codici + out.numero, codice[b]) - out.codici + 1);
        return out;
    }();
    return r;
}

void metti(VoceElenco &v, int i, unsigned char rango)
{
    v.chiave[i / 8] |= quint64(rango) << (56 - 8 * (i % 8));
}

}

VoceElenco voceElenco(const QChar *riga, int length, int posizione)
{
    const Ranghi &r = ranghi();
    VoceElenco v{{}, posizione};
    const int n = qMin(length, VoceElenco::kCaratteri);
    for (int i = 0; i < n; ++i) {
        const QChar c(piegato(riga[i].unicode()));
        const int byte = Cp1252::byteFor(c);
        if (byte >= 0) {
            metti(v, i, r.perByte[byte]);
            continue;
        }
        // Outside the code page: the rank of the code just below it, then
        // the highest byte to the end, so that a line holding the code just
        // below (and anything after it) still sorts first.
        metti(v, i, static_cast<unsigned char>(
                        std::upper_bound(r.codici, r.codici + r.numero, c.unicode()) - r.codici));
        for (++i; i < VoceElenco::kCaratteri; ++i)
            metti(v, i, 0xFF);
    }
    return v;
}

VoceElenco voceElencoDaRecord(const char *record, int posizione)
{
    static_assert(VoceElenco::kCaratteri <= kLarghezzaColonne, "every line fills the key");
    const Ranghi &r = ranghi();
    unsigned char inizio[VoceElenco::kCaratteri];
    InizioRigaElenco(record, inizio, VoceElenco::kCaratteri);
    VoceElenco v;
    v.posizione = posizione;
    for (int p = 0; p < VoceElenco::kParti; ++p) {
        quint64 parte = 0;
        for (int i = 0; i < 8; ++i)
            parte = (parte << 8) | r.perByte[inizio[p * 8 + i]];
        v.chiave[p] = parte;
    }
    return v;
}

namespace {

// An object, not a function, so that the sort inlines it.
struct Precede
{
    bool operator()(const VoceElenco &a, const VoceElenco &b) const
    {
        for (int i = 0; i < VoceElenco::kParti; ++i)
            if (a.chiave[i] != b.chiave[i])
                return a.chiave[i] < b.chiave[i];
        return a.posizione < b.posizione;
    }
};

unsigned carattere(const VoceElenco &v, int k)
{
    return unsigned(v.chiave[k / 8] >> (56 - 8 * (k % 8))) & 0xFFu;
}

// Sorts [begin, end), whose entries agree in their first k characters, by
// Precede: a long range is first spread in place by its character k into
// 256 groups, each sorted the same way (a comparison sort of a million
// entries of this size spends most of its time waiting for memory); a short
// one is sorted outright.
void ordinaVoci(VoceElenco *begin, VoceElenco *end, int k)
{
    constexpr std::ptrdiff_t kCorto = 512;
    if (end - begin < kCorto || k == VoceElenco::kCaratteri) {
        std::sort(begin, end, Precede());
        return;
    }
    std::ptrdiff_t quanti[256] = {};
    for (const VoceElenco *v = begin; v != end; ++v)
        ++quanti[carattere(*v, k)];
    VoceElenco *inizio[257];
    VoceElenco *prossimo[256];
    inizio[0] = begin;
    for (int c = 0; c < 256; ++c) {
        inizio[c + 1] = inizio[c] + quanti[c];
        prossimo[c] = inizio[c];
    }
    // Each entry is carried straight to its group, swapping out the one
    // found there, until every group holds only its own.
    for (int c = 0; c < 256; ++c) {
        while (prossimo[c] != inizio[c + 1]) {
            unsigned d = carattere(*prossimo[c], k);
            while (d != unsigned(c)) {
                std::swap(*prossimo[c], *prossimo[d]++);
                d = carattere(*prossimo[c], k);
            }
            ++prossimo[c];
        }
    }
    for (int c = 0; c < 256; ++c)
        if (inizio[c + 1] - inizio[c] > 1)
            ordinaVoci(inizio[c], inizio[c + 1], k + 1);
}

bool chiaveUguale(const VoceElenco &a, const VoceElenco &b)
{
    return std::equal(std::begin(a.chiave), std::end(a.chiave), std::begin(b.chiave));
}

// A tab or another control character stored by another program would be
// expanded or drawn as a mark and push the columns after it out of line: on
// screen each one shows as one blank. The line itself keeps them.
QString rigaMostrata(const QString &riga)
{
    const auto controllo = [](QChar c) { return c.unicode() < 32 || c.unicode() == 127; };
    if (std::none_of(riga.cbegin(), riga.cend(), controllo))
        return riga;
    QString out = riga;
    for (QChar &c : out)
        if (controllo(c))
            c = QLatin1Char(' ');
    return out;
}

}

ElencoModel::~ElencoModel() = default;

void ElencoModel::setVoci(QVector<VoceElenco> voci, std::shared_ptr<FonteRighe> fonte)
{
    // The packed keys settle most comparisons without building a line; the
    // position keeps file order among equal keys.
    ordinaVoci(voci.data(), voci.data() + voci.size(), 0);
    // Lines alike in their first 48 characters are compared in full, a run
    // at a time, still keeping file order among lines that compare equal.
    for (int first = 0; first < voci.size();) {
        int last = first + 1;
        while (last < voci.size() && chiaveUguale(voci.at(first), voci.at(last)))
            ++last;
        if (last - first > 1) {
            std::vector<std::pair<QString, int>> run;
            run.reserve(size_t(last - first));
            for (int i = first; i < last; ++i)
                run.emplace_back(fonte->riga(voci.at(i).posizione), voci.at(i).posizione);
            std::stable_sort(run.begin(), run.end(), [](const auto &a, const auto &b) {
                return TextRules::compareSorted(a.first, b.first) < 0;
            });
            for (int i = first; i < last; ++i)
                voci[i].posizione = run[size_t(i - first)].second;
        }
        first = last;
    }
    QVector<int> posizioni;
    posizioni.reserve(voci.size());
    LargePages::prefer(posizioni.data(), posizioni.capacity() * qsizetype(sizeof(int)));
    for (const VoceElenco &v : voci)
        posizioni.append(v.posizione);
    voci = QVector<VoceElenco>();
    beginResetModel();
    m_posizioni = std::move(posizioni);
    m_fonte = std::move(fonte);
    endResetModel();
}

void ElencoModel::clear()
{
    beginResetModel();
    m_posizioni.clear();
    m_fonte.reset();
    endResetModel();
}

int ElencoModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_posizioni.size());
}

QString ElencoModel::riga(int row) const { return m_fonte->riga(m_posizioni.at(row)); }

QVariant ElencoModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_posizioni.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return rigaMostrata(riga(index.row()));
    case Qt::FontRole:
        return m_font;
    case Qt::ForegroundRole:
        return QColor::fromRgba(0xFF000000u);
    case Qt::SizeHintRole:
        return m_itemSize.isValid() ? QVariant(m_itemSize) : QVariant();
    default:
        return QVariant();
    }
}

std::vector<int> ElencoModel::righeInOrdineDiFile() const
{
    std::vector<int> rows(size_t(m_posizioni.size()));
    std::iota(rows.begin(), rows.end(), 0);
    std::sort(rows.begin(), rows.end(), [this](int a, int b) { return m_posizioni.at(a) < m_posizioni.at(b); });
    return rows;
}

QStringList ElencoModel::righe() const
{
    // Built in file order, so that the records are read in one pass.
    QStringList out(m_posizioni.size());
    for (int row : righeInOrdineDiFile())
        out[row] = riga(row);
    return out;
}

std::vector<bool> ElencoModel::righeCon(const std::function<bool(const QString &)> &accetta) const
{
    std::vector<bool> out(size_t(m_posizioni.size()));
    for (int row : righeInOrdineDiFile())
        out[size_t(row)] = accetta(riga(row));
    return out;
}

void ElencoModel::setAspetto(const QFont &font, const QSize &itemSize)
{
    m_font = font;
    m_itemSize = itemSize;
    if (!m_posizioni.isEmpty())
        emit dataChanged(index(0), index(int(m_posizioni.size()) - 1));
}

int TrovaRiga(const ElencoModel &model, int selected, const QString &typed, QString &ultimaRicerca)
{
    const int n = model.count();
    if (n == 0)
        return -1;
    if (selected < 0 || selected >= n)
        selected = 0;
    const QString t = TextRules::lowerAscii(typed);
    // The lines near the start are read one by one; a find that goes on
    // further reads every line once, in file order, which is far quicker on
    // a long list than reading the sorted lines here and there in the file.
    constexpr int kUnoAUno = 256;
    int letti = 0;
    std::vector<bool> tutte;
    auto contiene = [&](int row) {
        if (++letti <= kUnoAUno)
            return TextRules::containsFolded(model.riga(row), t);
        if (tutte.empty())
            tutte = model.righeCon([&t](const QString &riga) { return TextRules::containsFolded(riga, t); });
        return bool(tutte[size_t(row)]);
    };

    int found = -1;
    int start = selected;
    if (t != ultimaRicerca) {
        start = 0;
        if (contiene(0))
            found = 0;
    }
    int row = start;
    while (found < 0) {
        row = (row + 1) % n;
        if (contiene(row))
            found = row;
        if (row == start)
            break;
    }
    ultimaRicerca = t;
    return found >= 0 ? found : selected;
}

namespace {

void decodeFields(const char *record, unsigned fields, TScheda &scheda)
{
    for (int f = 0; f < TScheda::FieldCount; ++f) {
        if (!(fields & campo(f)))
            continue;
        const char *slot = record + TScheda::offset(f);
        const int length = qMin(int(static_cast<unsigned char>(slot[0])), TScheda::capacity(f));
        // Resized in place: the room of the last record's text is reused.
        QString &text = scheda[f];
        text.resize(length);
        Cp1252::decodeInto(slot + 1, length, text.data());
    }
}

}

void LeggiVoci(const QString &path, const std::function<bool(const TScheda &)> &accetta,
               QVector<VoceElenco> &voci, unsigned campiTest, const std::function<bool(int, int)> &progress,
               TotaleValori *totale)
{
    // About a megabyte per read: few system calls, little memory.
    constexpr int kBlocco = 1000;
    TArchivio archivio;
    archivio.Apri(path);
    const int total = archivio.NumeroSchede();
    // Room for every record at once: growing by copies would double the peak.
    // Pages never filled are never touched.
    voci.reserve(voci.size() + total);
    LargePages::prefer(voci.data(), voci.capacity() * qsizetype(sizeof(VoceElenco)));
    QByteArray block;
    // Only the tested fields are ever set: one record's text replaces the last's.
    TScheda scheda;
    for (int first = 1; first <= total; first += kBlocco) {
        const int count = qMin(kBlocco, total - first + 1);
        archivio.LeggiBlocco(first, count, block);
        const char *record = block.constData();
        for (int i = 0; i < count; ++i, record += TScheda::kSize) {
            // The tested fields first; the key only for records kept.
            decodeFields(record, campiTest, scheda);
            if (!accetta(scheda))
                continue;
            voci.append(voceElencoDaRecord(record, first + i));
            if (totale) {
                // The value's bytes as stored: no text is built for it.
                const char *slot = record + TScheda::offset(TScheda::Valore);
                totale->aggiungi(slot + 1, qMin(int(static_cast<unsigned char>(slot[0])),
                                                TScheda::capacity(TScheda::Valore)));
            }
        }
        if (progress && !progress(first - 1 + count, total))
            break;
    }
    archivio.Chiudi();
}
