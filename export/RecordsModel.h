#pragma once
#include "archive/Scheda.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVector>

// The export grid's rows: every record of the archive as trimmed text, one
// row per record. Columns 6 to 13 can be edited; edits stay in the grid.
class RecordsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        colNum, colNumX, colAcquirente, colVia, colCitta, colCel, colEvento, colLuogo,
        coSpettatore, colPosto, colScritta, colPrezzo, colNote, colPagato, ColumnCount
    };
    static constexpr int kEmptyRows = 10;

    explicit RecordsModel(QObject *parent = nullptr);

    static QString columnName(int column);
    static QString headerText(int column);
    static int columnWidth(int column);
    static bool isReadOnly(int column);
    // The record field shown in a column, or -1 for the row number.
    static int fieldOf(int column);

    // count empty rows, none of them numbered yet.
    void resetRows(int count);
    // Puts the records of block (whole 1055-byte records) into the rows from
    // firstRow on; each row numbers itself with its Posizione.
    void setRecords(int firstRow, const QByteArray &block);
    void setRecord(int row, const TScheda &scheda);

    // The text of a cell as the grid holds it.
    QString cell(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void setPacked(int row, QByteArray packed);

    // Columns 1..13 of each row read so far, packed: per cell a length byte
    // and the trimmed Windows-1252 text, about a third of a record and one
    // block per row. A null entry is a row not read (not numbered either).
    QVector<QByteArray> m_packed;
    // Cells that differ from the packed text: the user's edits, and texts the
    // packing cannot hold. Keyed by row * ColumnCount + column.
    QHash<qint64, QString> m_altre;
};
