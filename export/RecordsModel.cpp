/*
 * Serves the export grid's cells on demand: a cell's text is the user's edit if there is one, else
 * it comes from the row's record, which is kept until a different row is asked for. One column
 * table ties each grid column to its heading, width, editability and record field. The two reset
 * methods replace reader, row count, kept record and edits together, between the model's reset
 * signals. Const reads change the kept record, so calls on one model must not overlap across
 * threads.
 */
#include "export/RecordsModel.h"

#include "archive/ArchivioSchede.h"
#include "text/Cp1252.h"

namespace {

// A field of -1 marks the row number, which no record holds: such a column must be answered before
// TScheda::campo is reached.
struct ColumnInfo {
    const char *name;
    const char16_t *header;
    int width;
    bool readOnly;
    int field;
};

// Indexed by Column, so the rows must follow the enum's order; the compiler rejects an extra row,
// not a missing or swapped one.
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

// A column out of range counts as read-only, so setData and flags refuse it without a check of
// their own.
bool RecordsModel::isReadOnly(int column) { return !validColumn(column) || kColumns[column].readOnly; }

int RecordsModel::fieldOf(int column) { return validColumn(column) ? kColumns[column].field : -1; }

void RecordsModel::resetRows(int count)
{
    beginResetModel();
    m_lettura.reset();
    m_rows = count;
    m_lastRow = -1;
    m_edits.clear();
    endResetModel();
}

// Defined here because unique_ptr needs the complete LetturaArchivio to delete it.
RecordsModel::~RecordsModel() = default;

void RecordsModel::showArchive(std::unique_ptr<LetturaArchivio> lettura, int count)
{
    beginResetModel();
    m_rows = count;
    m_lastRow = -1;
    // Edits are keyed by position and would otherwise show over other records.
    m_edits.clear();
    m_lettura = std::move(lettura);
    endResetModel();
}

const char *RecordsModel::record(int row) const
{
    // A failed read is kept too: the same row is not tried again until another row is read or the
    // model is reset.
    if (row != m_lastRow) {
        m_lastRow = row;
        // Positions count from 1, so row 0 reads record 1.
        m_lastRead = m_lettura && m_lettura->leggi(row + 1, m_last);
    }
    return m_lastRead ? m_last : nullptr;
}

QString RecordsModel::cell(int row, int column) const
{
    QString text;
    cellInto(row, column, text);
    return text;
}

void RecordsModel::cellInto(int row, int column, QString &text) const
{
    text.resize(0);
    if (row < 0 || row >= m_rows || !validColumn(column))
        return;
    if (column != colNum && !m_edits.isEmpty()) {
        // Row 2, column 7 gives 2 * 14 + 7 = 35; widening the row first keeps the product from
        // overflowing int.
        const auto edit = m_edits.constFind(qint64(row) * ColumnCount + column);
        if (edit != m_edits.constEnd()) {
            text = *edit;
            return;
        }
    }
    // Read even for the row number, so that a row without a record stays unnumbered.
    const char *bytes = record(row);
    if (!bytes)
        return;
    if (column == colNum) {
        text.setNum(row + 1);
        return;
    }
    const CampoRecord campo = TScheda::campo(bytes, kColumns[column].field).senzaSpazi();
    // Windows-1252 has one byte per character, so the byte count is the text's length.
    text.resize(campo.lunghezza);
    Cp1252::decodeInto(campo.testo, campo.lunghezza, text.data());
}

bool RecordsModel::cellBytes(int row, int column, const char **bytes, int *length) const
{
    if (row < 0 || row >= m_rows || !validColumn(column) || column == colNum)
        return false;
    // Refusing an edited cell sends the export to cellInto, which returns the edit.
    if (!m_edits.isEmpty() && m_edits.contains(qint64(row) * ColumnCount + column))
        return false;
    const char *record = this->record(row);
    if (!record)
        return false;
    // The bytes lie in m_last and last only until another row is read.
    const CampoRecord campo = TScheda::campo(record, kColumns[column].field);
    *bytes = campo.testo;
    *length = campo.lunghezza;
    return true;
}

int RecordsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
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
    // An empty value is stored as well, and hides the record's text.
    m_edits.insert(qint64(index.row()) * ColumnCount + index.column(), value.toString());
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
