#include "search/ElencoSchede.h"

#include "archive/Archivio.h"
#include "platform/Cp1252.h"
#include "platform/TextRules.h"
#include "search/RigaElenco.h"

#include <QColor>

#include <algorithm>
#include <vector>

namespace {

// The first 48 characters of a line (the employee column, the mobile and
// the start of the number), each folded as the sorted order folds it (a-z
// as A-Z) and packed so that comparing the numbers compares the characters;
// a missing character counts as 0, below any other. Only lines alike that
// far are compared in full, then by file order: comparing the keys stays in
// one array, while reaching the lines themselves would jump about memory.
constexpr int kParti = 12;

struct ChiaveOrdine
{
    quint64 parti[kParti];
    int indice;
};

ChiaveOrdine chiaveOrdine(const QString &riga, int indice)
{
    ChiaveOrdine k{{}, indice};
    const QChar *p = riga.constData();
    const int n = qMin(int(riga.size()), kParti * 4);
    for (int i = 0; i < n; ++i) {
        char16_t c = p[i].unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
        k.parti[i / 4] |= quint64(c) << (48 - 16 * (i % 4));
    }
    return k;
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

void ElencoModel::setVoci(QVector<VoceElenco> voci)
{
    // Most comparisons are settled by the packed keys, without touching the
    // lines; the index settles ties, which keeps equal lines in file order.
    std::vector<ChiaveOrdine> chiavi;
    chiavi.reserve(size_t(voci.size()));
    for (int i = 0; i < voci.size(); ++i)
        chiavi.push_back(chiaveOrdine(voci.at(i).riga, i));
    std::sort(chiavi.begin(), chiavi.end(), [&voci](const ChiaveOrdine &a, const ChiaveOrdine &b) {
        for (int i = 0; i < kParti; ++i)
            if (a.parti[i] != b.parti[i])
                return a.parti[i] < b.parti[i];
        const int c = TextRules::compareSorted(voci.at(a.indice).riga, voci.at(b.indice).riga);
        return c != 0 ? c < 0 : a.indice < b.indice;
    });
    QVector<VoceElenco> ordinate;
    ordinate.reserve(voci.size());
    for (const ChiaveOrdine &k : chiavi)
        ordinate.append(std::move(voci[k.indice]));
    voci = QVector<VoceElenco>();
    beginResetModel();
    m_voci = std::move(ordinate);
    endResetModel();
}

void ElencoModel::clear()
{
    beginResetModel();
    m_voci.clear();
    endResetModel();
}

int ElencoModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_voci.size());
}

QVariant ElencoModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_voci.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return rigaMostrata(m_voci.at(index.row()).riga);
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

QStringList ElencoModel::righe() const
{
    QStringList out;
    out.reserve(m_voci.size());
    for (const VoceElenco &v : m_voci)
        out.append(v.riga);
    return out;
}

void ElencoModel::setAspetto(const QFont &font, const QSize &itemSize)
{
    m_font = font;
    m_itemSize = itemSize;
    if (!m_voci.isEmpty())
        emit dataChanged(index(0), index(int(m_voci.size()) - 1));
}

int TrovaRiga(const ElencoModel &model, int selected, const QString &typed, QString &ultimaRicerca)
{
    const int n = model.count();
    if (n == 0)
        return -1;
    if (selected < 0 || selected >= n)
        selected = 0;
    const QString t = TextRules::lowerAscii(typed);
    auto contiene = [&](int row) { return TextRules::containsFolded(model.riga(row), t); };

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
        scheda[f] = Cp1252::decode(slot + 1, length);
    }
}

}

void LeggiVoci(const QString &path, const std::function<bool(const TScheda &)> &accetta,
               QVector<VoceElenco> &voci, unsigned campiTest, const std::function<bool(int, int)> &progress)
{
    // About a megabyte per read: few system calls, little memory.
    constexpr int kBlocco = 1000;
    TArchivio archivio;
    archivio.Apri(path);
    const int total = archivio.NumeroSchede();
    for (int first = 1; first <= total; first += kBlocco) {
        const int count = qMin(kBlocco, total - first + 1);
        const QByteArray block = archivio.LeggiBlocco(first, count);
        const char *record = block.constData();
        for (int i = 0; i < count; ++i, record += TScheda::kSize) {
            // The tested fields first; the line only for records kept.
            TScheda scheda;
            decodeFields(record, campiTest, scheda);
            if (!accetta(scheda))
                continue;
            voci.append({RigaElencoDaRecord(record), first + i});
        }
        if (progress && !progress(first - 1 + count, total))
            break;
    }
    archivio.Chiudi();
}
