#pragma once
#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>

// The spreadsheet file "Buoni_Pasto.xls": an HTML table with the markers that
// spreadsheet programs read as a worksheet, in Windows-1252, on one line.
namespace SpreadsheetWriter {

// Cells of a data row: the grid's columns 1 to 13 (column 0, the row
// number, is not exported).
inline constexpr int kCellsPerRow = 13;

QString fileName();
// The program folder joined with fileName().
QString filePath();
// The name of the one worksheet.
QString worksheetName();

QByteArray head();
QByteArray headerRow();
QByteArray tail();

// A cell's text as it goes between its tags: trimmed, in Windows-1252, with
// &, <, > and " as entities so that the table keeps its shape and the
// spreadsheet shows the text as typed; characters the code page lacks (and
// control characters, so that the file stays one line) as &#N;.
QByteArray cellText(const QString &text);
void appendCellText(QByteArray &out, QStringView text);
// A data cell's text as it goes between its tags: as appendCellText, after
// a mark that makes every spreadsheet program take it as text, unseen by
// those that read the cell's markers (nothing for an empty cell).
void appendMarkedText(QByteArray &out, QStringView text);
// The same from a text's Windows-1252 bytes, without decoding them: what
// appendCellText writes for the decoded text.
void appendCellBytes(QByteArray &out, const char *bytes, int length);

// cell(row, column) gives the text of grid column 1..13 of a row.
using CellSource = std::function<QString(int row, int column)>;
// The same filling text, whose room is kept from cell to cell: no
// allocation per cell on a large archive.
using CellInto = std::function<void(int row, int column, QString &text)>;
// A cell's text as stored bytes in Windows-1252, when the source holds it
// so: sets *bytes and *length and returns true. False sends the cell to the
// text source instead. Spares decoding and encoding every cell.
using CellBytes = std::function<bool(int row, int column, const char **bytes, int *length)>;
// progress(rowsDone) is called now and then while rows are written.
using Progress = std::function<void(int rowsDone)>;

// The whole document of rowCount rows in memory.
QByteArray document(int rowCount, const CellSource &cell, const Progress &progress = {});

// Writes the document of rowCount rows to path as the rows are made, a
// buffer at a time, into a temporary file renamed into place only when
// whole, so that a failure leaves the previous file whole. Throws IoError.
void save(const QString &path, int rowCount, const CellSource &cell, const Progress &progress = {});
void save(const QString &path, int rowCount, const CellInto &cell, const Progress &progress = {});
void save(const QString &path, int rowCount, const CellInto &cell, const CellBytes &bytes,
          const Progress &progress = {});
}
