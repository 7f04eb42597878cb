#include "search/ElencoSchede.h"

#include "archive/ArchivioSchede.h"
#include "core/TotaleValori.h"
#include "text/Cp1252.h"
#include "platform/LargePages.h"
#include "platform/ProcessHeap.h"
#include "text/TextRules.h"
#include "search/RigaElenco.h"
#include "search/RigheArchivio.h"

#include <QColor>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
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

}

ChiaveElenco chiaveElenco(const QChar *riga, int length)
{
    const Ranghi &r = ranghi();
    ChiaveElenco k{};
    const int n = qMin(length, ChiaveElenco::kCaratteri);
    for (int i = 0; i < n; ++i) {
        const QChar c(piegato(riga[i].unicode()));
        const int byte = Cp1252::byteFor(c);
        if (byte >= 0) {
            k.rango[i] = r.perByte[byte];
            continue;
        }
        // Outside the code page: the rank of the code just below it, then
        // the highest byte to the end, so that a line holding the code just
        // below (and anything after it) still sorts first.
        k.rango[i] = static_cast<unsigned char>(
            std::upper_bound(r.codici, r.codici + r.numero, c.unicode()) - r.codici);
        for (++i; i < ChiaveElenco::kCaratteri; ++i)
            k.rango[i] = 0xFF;
    }
    return k;
}

ChiaveElenco chiaveElencoDaRecord(const char *record)
{
    static_assert(ChiaveElenco::kCaratteri <= kLarghezzaColonne, "every line fills the key");
    const Ranghi &r = ranghi();
    unsigned char inizio[ChiaveElenco::kCaratteri];
    InizioRigaElenco(record, inizio, ChiaveElenco::kCaratteri);
    ChiaveElenco k;
    for (int i = 0; i < ChiaveElenco::kCaratteri; ++i)
        k.rango[i] = r.perByte[inizio[i]];
    return k;
}

namespace {

quint64 grandeFine(const unsigned char *b)
{
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | b[i];
    return v;
}

}

VociElenco::VociElenco(VociElenco &&other) noexcept
    : m_voci(std::exchange(other.m_voci, nullptr)), m_numero(std::exchange(other.m_numero, 0)),
      m_capienza(std::exchange(other.m_capienza, 0)), m_inizi(std::move(other.m_inizi))
{
    other.m_inizi.clear();
}

VociElenco &VociElenco::operator=(VociElenco &&other) noexcept
{
    if (this != &other) {
        std::free(m_voci);
        m_voci = std::exchange(other.m_voci, nullptr);
        m_numero = std::exchange(other.m_numero, 0);
        m_capienza = std::exchange(other.m_capienza, 0);
        m_inizi = std::move(other.m_inizi);
        other.m_inizi.clear();
    }
    return *this;
}

VociElenco::~VociElenco() { std::free(m_voci); }

void VociElenco::riserva(qsizetype n)
{
    if (n <= m_capienza)
        return;
    // realloc, not a copy beside the old block: a large block grows in place
    // (or is moved by the page tables), so the peak is never both.
    void *p = std::realloc(m_voci, size_t(n) * sizeof(Voce));
    if (!p)
        throw std::bad_alloc();
    m_voci = static_cast<Voce *>(p);
    m_capienza = n;
    LargePages::prefer(m_voci, m_capienza * qsizetype(sizeof(Voce)));
}

void VociElenco::clear()
{
    std::free(m_voci);
    m_voci = nullptr;
    m_numero = m_capienza = 0;
    m_inizi.clear();
}

void VociElenco::aggiungi(const ChiaveElenco &chiave, int posizione)
{
    if (m_numero == m_capienza)
        riserva(qMax<qsizetype>(64, m_capienza * 2));
    Inizio inizio;
    for (int p = 0; p < kInizio / 8; ++p)
        inizio.parte[p] = grandeFine(chiave.rango + 8 * p);
    auto it = m_inizi.constFind(inizio);
    if (it == m_inizi.constEnd())
        it = m_inizi.insert(inizio, quint32(m_inizi.size()));
    m_voci[m_numero++] = Voce{it.value(), posizione, grandeFine(chiave.rango + kInizio)};
}

namespace {

using Voce = VociElenco::Voce;

bool chiaveUguale(const Voce &a, const Voce &b) { return a.inizio == b.inizio && a.resto == b.resto; }

// An object, not a function, so that the sort inlines it.
struct Precede
{
    bool operator()(const Voce &a, const Voce &b) const
    {
        if (a.inizio != b.inizio)
            return a.inizio < b.inizio;
        if (a.resto != b.resto)
            return a.resto < b.resto;
        return a.posizione < b.posizione;
    }
};

// Byte k of a line's sort key: the start's rank (4 bytes), then the rest.
constexpr int kByteChiave = 4 + VociElenco::kResto;
unsigned byteChiave(const Voce &v, int k)
{
    return k < 4 ? (v.inizio >> (24 - 8 * k)) & 0xFFu : unsigned(v.resto >> (56 - 8 * (k - 4))) & 0xFFu;
}

// Sorts [begin, end), whose entries agree in their first k key bytes, by
// Precede: a long range is first spread in place by its byte k into 256
// groups, each sorted the same way (a comparison sort of a million entries
// spends most of its time waiting for memory); a short one is sorted
// outright.
void ordinaVoci(Voce *begin, Voce *end, int k)
{
    constexpr std::ptrdiff_t kCorto = 512;
    while (k < kByteChiave && end - begin >= kCorto) {
        std::ptrdiff_t quanti[256] = {};
        for (const Voce *v = begin; v != end; ++v)
            ++quanti[byteChiave(*v, k)];
        // All in one group (the high bytes of a small rank): nothing to move.
        if (quanti[byteChiave(*begin, k)] == end - begin) {
            ++k;
            continue;
        }
        Voce *inizio[257];
        Voce *prossimo[256];
        inizio[0] = begin;
        for (int c = 0; c < 256; ++c) {
            inizio[c + 1] = inizio[c] + quanti[c];
            prossimo[c] = inizio[c];
        }
        // Each entry is carried straight to its group, swapping out the one
        // found there, until every group holds only its own.
        for (int c = 0; c < 256; ++c) {
            while (prossimo[c] != inizio[c + 1]) {
                unsigned d = byteChiave(*prossimo[c], k);
                while (d != unsigned(c)) {
                    std::swap(*prossimo[c], *prossimo[d]++);
                    d = byteChiave(*prossimo[c], k);
                }
                ++prossimo[c];
            }
        }
        for (int c = 0; c < 256; ++c)
            if (inizio[c + 1] - inizio[c] > 1)
                ordinaVoci(inizio[c], inizio[c + 1], k + 1);
        return;
    }
    std::sort(begin, end, Precede());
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

void ElencoModel::Libera::operator()(int *p) const { std::free(p); }

void ElencoModel::setVoci(VociElenco voci, std::shared_ptr<FonteRighe> fonte)
{
    // Each distinct start's number becomes its rank among the starts, so
    // that comparing numbers compares the starts.
    {
        std::vector<std::pair<VociElenco::Inizio, quint32>> inizi;
        inizi.reserve(size_t(voci.m_inizi.size()));
        for (auto it = voci.m_inizi.cbegin(); it != voci.m_inizi.cend(); ++it)
            inizi.emplace_back(it.key(), it.value());
        voci.m_inizi.clear();
        std::sort(inizi.begin(), inizi.end(), [](const auto &a, const auto &b) {
            return std::lexicographical_compare(std::begin(a.first.parte), std::end(a.first.parte),
                                                std::begin(b.first.parte), std::end(b.first.parte));
        });
        std::vector<quint32> rango(inizi.size());
        for (size_t i = 0; i < inizi.size(); ++i)
            rango[inizi[i].second] = quint32(i);
        for (qsizetype i = 0; i < voci.m_numero; ++i)
            voci.m_voci[i].inizio = rango[voci.m_voci[i].inizio];
    }
    Voce *const v = voci.m_voci;
    const qsizetype n = voci.m_numero;
    // The packed keys settle most comparisons without building a line; the
    // position keeps file order among equal keys.
    ordinaVoci(v, v + n, 0);
    // Lines alike in their first 40 characters are compared in full, a run
    // at a time, still keeping file order among lines that compare equal.
    for (qsizetype first = 0; first < n;) {
        qsizetype last = first + 1;
        while (last < n && chiaveUguale(v[first], v[last]))
            ++last;
        if (last - first > 1) {
            std::vector<std::pair<QString, int>> run;
            run.reserve(size_t(last - first));
            for (qsizetype i = first; i < last; ++i)
                run.emplace_back(fonte->riga(v[i].posizione), v[i].posizione);
            std::stable_sort(run.begin(), run.end(), [](const auto &a, const auto &b) {
                return TextRules::compareSorted(a.first, b.first) < 0;
            });
            for (qsizetype i = first; i < last; ++i)
                v[i].posizione = run[size_t(i - first)].second;
        }
        first = last;
    }
    // The positions are written over the lines' own memory, from the front
    // (position i lies before line i once i > 0, and line 0 is read first),
    // and the memory is then cut to them: the list never holds both.
    int *posizioni = reinterpret_cast<int *>(v);
    for (qsizetype i = 0; i < n; ++i) {
        const int p = v[i].posizione;
        std::memcpy(posizioni + i, &p, sizeof p);
    }
    int *tenute = posizioni;
    if (n > 0) {
        if (void *ridotte = std::realloc(posizioni, size_t(n) * sizeof(int)))
            tenute = static_cast<int *>(ridotte);
    } else {
        std::free(posizioni);
        tenute = nullptr;
    }
    voci.m_voci = nullptr;
    voci.m_numero = voci.m_capienza = 0;
    beginResetModel();
    m_posizioni.reset(tenute);
    m_numero = int(n);
    m_fonte = std::move(fonte);
    endResetModel();
    // The sort's runs and the starts' table were freed inside the heap.
    ProcessHeap::giveBack();
}

void ElencoModel::clear()
{
    beginResetModel();
    m_posizioni.reset();
    m_numero = 0;
    m_fonte.reset();
    endResetModel();
    ProcessHeap::giveBack();
}

int ElencoModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_numero;
}

QString ElencoModel::riga(int row) const { return m_fonte->riga(posizione(row)); }

QVariant ElencoModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_numero)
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
    std::vector<int> rows(static_cast<size_t>(m_numero));
    std::iota(rows.begin(), rows.end(), 0);
    std::sort(rows.begin(), rows.end(), [this](int a, int b) { return posizione(a) < posizione(b); });
    return rows;
}

QStringList ElencoModel::righe() const
{
    // Built in file order, so that the records are read in one pass.
    QStringList out(m_numero);
    for (int row : righeInOrdineDiFile())
        out[row] = riga(row);
    return out;
}

std::vector<bool> ElencoModel::righeCon(const std::function<bool(const QString &)> &accetta) const
{
    std::vector<bool> out(static_cast<size_t>(m_numero));
    for (int row : righeInOrdineDiFile())
        out[size_t(row)] = accetta(riga(row));
    return out;
}

void ElencoModel::setAspetto(const QFont &font, const QSize &itemSize)
{
    m_font = font;
    m_itemSize = itemSize;
    if (m_numero > 0)
        emit dataChanged(index(0), index(m_numero - 1));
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
        const CampoRecord c = TScheda::campo(record, f);
        // Resized in place: the room of the last record's text is reused.
        QString &text = scheda[f];
        text.resize(c.lunghezza);
        Cp1252::decodeInto(c.testo, c.lunghezza, text.data());
    }
}

}

void LeggiVoci(ArchivioSchede &archivio, const std::function<bool(const TScheda &)> &accetta,
               VociElenco &voci, unsigned campiTest, const std::function<bool(int, int)> &progress,
               TotaleValori *totale)
{
    // About a megabyte per read: few system calls, little memory.
    constexpr int kBlocco = 1000;
    AperturaArchivio aperto(archivio);
    const int total = archivio.numeroSchede();
    // Room for every record at once: growing by copies would double the peak.
    // Pages never filled are never touched.
    voci.riserva(voci.size() + total);
    QByteArray block;
    // Only the tested fields are ever set: one record's text replaces the last's.
    TScheda scheda;
    for (int first = 1; first <= total; first += kBlocco) {
        const int count = qMin(kBlocco, total - first + 1);
        archivio.leggiBlocco(first, count, block);
        const char *record = block.constData();
        for (int i = 0; i < count; ++i, record += TScheda::kSize) {
            // The tested fields first; the key only for records kept.
            decodeFields(record, campiTest, scheda);
            if (!accetta(scheda))
                continue;
            voci.aggiungi(chiaveElencoDaRecord(record), first + i);
            if (totale) {
                // The value's bytes as stored: no text is built for it.
                const CampoRecord valore = TScheda::campo(record, TScheda::Valore);
                totale->aggiungi(valore.testo, valore.lunghezza);
            }
        }
        if (progress && !progress(first - 1 + count, total))
            break;
    }
    aperto.chiudi();
}
