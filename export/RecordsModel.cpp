#include "export/RecordsModel.h"

#include "platform/TextRules.h"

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
    m_rows = QVector<QStringList>(count, QStringList());
    m_numbered = QVector<bool>(count, false);
    endResetModel();
}

void RecordsModel::setRecord(int row, const TScheda &scheda)
{
    if (row < 0 || row >= m_rows.size())
        return;
    QStringList cells;
    cells.reserve(ColumnCount - 1);
    for (int column = 1; column < ColumnCount; ++column)
        cells.append(TextRules::trimmed(scheda[kColumns[column].field]));
    m_rows[row] = cells;
    m_numbered[row] = true;
}

void RecordsModel::setRecords(int firstRow, const QByteArray &block)
{
    const int count = int(block.size() / TScheda::kSize);
    const int last = qMin(firstRow + count, int(m_rows.size())) - 1;
    for (int i = 0; firstRow + i <= last; ++i)
        setRecord(firstRow + i, TScheda::decode(block.constData() + qsizetype(i) * TScheda::kSize));
    if (last >= firstRow)
        emit dataChanged(index(firstRow, 0), index(last, ColumnCount - 1));
}

QString RecordsModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || !validColumn(column))
        return QString();
    if (column == colNum)
        return m_numbered[row] ? QString::number(row + 1) : QString();
    const QStringList &cells = m_rows[row];
    return column - 1 < cells.size() ? cells[column - 1] : QString();
}

int RecordsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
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
    QStringList &cells = m_rows[index.row()];
    while (cells.size() < ColumnCount - 1)
        cells.append(QString());
    cells[index.column() - 1] = value.toString();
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
