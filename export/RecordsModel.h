#pragma once
#include "archive/Scheda.h"

#include <QAbstractTableModel>
#include <QHash>

#include <memory>

class LetturaArchivio;

// The export grid's rows: every record of the archive as trimmed text, one
// row per record. Columns 6 to 13 can be edited; edits stay in the grid,
// over the archive, which is never written.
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
    ~RecordsModel() override;

    static QString columnName(int column);
    static QString headerText(int column);
    static int columnWidth(int column);
    static bool isReadOnly(int column);
    // The record field shown in a column, or -1 for the row number.
    static int fieldOf(int column);

    // count empty rows, none of them numbered yet, no archive behind them.
    void resetRows(int count);
    // One row for each of the first count records of the archive that
    // lettura reads (ArchivioSchede::lettura), each read when a cell of it
    // is wanted: a grid of a million rows holds no text; each row numbers
    // itself with its Posizione. Edits are dropped.
    void showArchive(std::unique_ptr<LetturaArchivio> lettura, int count);

    // The text of a cell as the grid holds it: the user's edit, else the
    // record's field trimmed; empty (and unnumbered) when the record cannot
    // be read any more.
    QString cell(int row, int column) const;
    // The same into text, whose room is reused: the export asks for every
    // cell of a large archive and should not allocate for each.
    void cellInto(int row, int column, QString &text) const;
    // The stored bytes of a cell (Windows-1252, untrimmed) when the grid
    // shows them unedited: the export writes them without decoding. False
    // for an edited cell, the row number, or a record that cannot be read.
    bool cellBytes(int row, int column, const char **bytes, int *length) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // The record of row, or null when it cannot be read.
    const char *record(int row) const;

    int m_rows = 0;
    // Reading is no change of the model's state: the reader and the last
    // record read (a view asks for a row's cells one after the other).
    mutable std::unique_ptr<LetturaArchivio> m_lettura;
    mutable int m_lastRow = -1;
    mutable bool m_lastRead = false;
    mutable char m_last[TScheda::kSize];
    // The user's edits, keyed by row * ColumnCount + column: the only text
    // the grid holds.
    QHash<qint64, QString> m_edits;
};
