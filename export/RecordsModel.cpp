#include "export/RecordsModel.h"

#include "platform/Cp1252.h"
#include "platform/TextRules.h"

#include <cstring>

namespace {

struct ColumnInfo {
    const char *name;
    const char16_t *header;
    int width;
    bool readOnly;
    int field;
};

const ColumnInfo kColumns[RecordsModel::ColumnCount] = {
    {"colNum", u"N.", 60, true, -1},
    {"colNumX", u"Buono n.", 150, true, TScheda::Numero},
    {"colAcquirente", u"Dipendente", 220, true, TScheda::Dipendente},
    {"colVia", u"Via e numero civico", 250, true, TScheda::Via},
    {"colCitta", u"Citt\u00E0", 200, true, TScheda::Citta},
    {"colCel", u"Cellulare", 180, true, TScheda::Cellulare},
    {"colEvento", u"Inizio validit\u00E0", 120, false, TScheda::InizioValidita},
    {"colLuogo", u"Fine validit\u00E0", 120, false, TScheda::FineValidita},
    {"coSpettatore", u"Beneficiario", 220, false, TScheda::Beneficiario},
    {"colPosto", u"Valore", 120, false, TScheda::Valore},
    {"colScritta", u"Luogo utilizzo", 300, false, TScheda::Luogo},
    {"colPrezzo", u"Condizioni utilizzo", 300, false, TScheda::Condizioni},
    {"colNote", u"Note", 300, false, TScheda::Note},
    {"colPagato", u"Incassato", 150, false, TScheda::Incassato},
};

bool validColumn(int column) { return column >= 0 && column < RecordsModel::ColumnCount; }

}

RecordsModel::RecordsModel(QObject *parent) : QAbstractTableModel(parent)
{
    resetRows(kEmptyRows);
}

QString RecordsModel::columnName(int column)
{
    return validColumn(column) ? QString::fromLatin1(kColumns[column].name) : QString();
}

QString RecordsModel::headerText(int column)
{
    return validColumn(column) ? QString::fromUtf16(kColumns[column].header) : QString();
}

int RecordsModel::columnWidth(int column) { return validColumn(column) ? kColumns[column].width : 0; }

bool RecordsModel::isReadOnly(int column) { return !validColumn(column) || kColumns[column].readOnly; }

int RecordsModel::fieldOf(int column) { return validColumn(column) ? kColumns[column].field : -1; }

void RecordsModel::resetRows(int count)
{
    beginResetModel();
    m_packed = QVector<QByteArray>(count);
    m_altre.clear();
    endResetModel();
}

void RecordsModel::setPacked(int row, QByteArray packed)
{
    // A row read again drops whatever was typed into it.
    if (!m_altre.isEmpty())
        for (int column = 1; column < ColumnCount; ++column)
            m_altre.remove(qint64(row) * ColumnCount + column);
    m_packed[row] = std::move(packed);
}

void RecordsModel::setRecord(int row, const TScheda &scheda)
{
    if (row < 0 || row >= m_packed.size())
        return;
    QByteArray packed;
    QHash<qint64, QString> altre;
    for (int column = 1; column < ColumnCount; ++column) {
        const QString text = TextRules::trimmed(scheda[kColumns[column].field]);
        bool fits = text.size() <= 255;
        for (qsizetype i = 0; fits && i < text.size(); ++i)
            fits = Cp1252::canEncode(text.at(i)) && !text.at(i).isSurrogate();
        if (fits) {
            packed.append(char(text.size()));
            packed.append(Cp1252::encode(text));
        } else {
            packed.append(char(0));
            altre.insert(qint64(row) * ColumnCount + column, text);
        }
    }
    setPacked(row, std::move(packed));
    m_altre.insert(altre);
}

void RecordsModel::setRecords(int firstRow, const QByteArray &block)
{
    const int count = int(block.size() / TScheda::kSize);
    const int last = qMin(firstRow + count, int(m_packed.size())) - 1;
    for (int i = 0; firstRow + i <= last; ++i) {
        const char *record = block.constData() + qsizetype(i) * TScheda::kSize;
        // Trimmed on the bytes: the code page keeps every byte up to 0x20 as
        // the character of that code, and puts nothing else there.
        char packed[TScheda::kSize];
        int size = 0;
        for (int column = 1; column < ColumnCount; ++column) {
            const int field = kColumns[column].field;
            const char *slot = record + TScheda::offset(field);
            int begin = 0;
            int end = qMin(int(static_cast<unsigned char>(slot[0])), TScheda::capacity(field));
            while (begin < end && static_cast<unsigned char>(slot[1 + begin]) <= 0x20)
                ++begin;
            while (end > begin && static_cast<unsigned char>(slot[end]) <= 0x20)
                --end;
            packed[size++] = char(end - begin);
            std::memcpy(packed + size, slot + 1 + begin, size_t(end - begin));
            size += end - begin;
        }
        setPacked(firstRow + i, QByteArray(packed, size));
    }
    if (last >= firstRow)
        emit dataChanged(index(firstRow, 0), index(last, ColumnCount - 1));
}

QString RecordsModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_packed.size() || !validColumn(column))
        return QString();
    const QByteArray &packed = m_packed.at(row);
    if (column == colNum)
        return packed.isNull() ? QString() : QString::number(row + 1);
    if (!m_altre.isEmpty()) {
        const auto other = m_altre.constFind(qint64(row) * ColumnCount + column);
        if (other != m_altre.constEnd())
            return *other;
    }
    if (packed.isNull())
        return QString();
    const char *p = packed.constData();
    for (int c = 1; c < column; ++c)
        p += 1 + static_cast<unsigned char>(*p);
    return Cp1252::decode(p + 1, static_cast<unsigned char>(*p));
}

int RecordsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_packed.size());
}

int RecordsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecordsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}

bool RecordsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || isReadOnly(index.column()))
        return false;
    m_altre.insert(qint64(index.row()) * ColumnCount + index.column(), value.toString());
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant RecordsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headerText(section);
    return QVariant();
}

Qt::ItemFlags RecordsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!isReadOnly(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}
