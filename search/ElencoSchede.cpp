#include "search/ElencoSchede.h"

#include "archive/Archivio.h"
#include "platform/Cp1252.h"
#include "platform/TextRules.h"
#include "search/RigaElenco.h"

#include <QColor>

#include <algorithm>

void ElencoModel::setVoci(QVector<VoceElenco> voci)
{
    std::stable_sort(voci.begin(), voci.end(), [](const VoceElenco &a, const VoceElenco &b) {
        return TextRules::compareSorted(a.riga, b.riga) < 0;
    });
    beginResetModel();
    m_voci = std::move(voci);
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
        return m_voci.at(index.row()).riga;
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

// The fields of a record that a list line shows.
const unsigned kCampiRiga = campo(TScheda::Dipendente) | campo(TScheda::Cellulare) | campo(TScheda::Numero)
                            | campo(TScheda::InizioValidita) | campo(TScheda::FineValidita)
                            | campo(TScheda::Beneficiario) | campo(TScheda::Valore);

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
            // The tested fields first; the line's own only for records kept.
            TScheda scheda;
            decodeFields(record, campiTest, scheda);
            if (!accetta(scheda))
                continue;
            decodeFields(record, kCampiRiga & ~campiTest, scheda);
            voci.append({RigaElenco(scheda), first + i});
        }
        if (progress && !progress(first - 1 + count, total))
            break;
    }
    archivio.Chiudi();
}
