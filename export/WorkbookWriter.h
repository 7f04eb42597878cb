#pragma once
#include "export/SpreadsheetWriter.h"

#include <QString>

// The typed workbook "Buoni_Pasto.xlsx" (Office Open XML) beside the .xls:
// the same rows, with Valore as an amount in euro and the validity dates as
// dates where they hold one, every other cell as text (never a formula).
namespace WorkbookWriter {

QString fileName();
// The program folder joined with fileName().
QString filePath();

// The number formats of the typed cells.
const char *euroFormat();
const char *dateFormat();

// Writes rowCount rows, cells from cell() as SpreadsheetWriter::document
// takes them, to path through a temporary file renamed into place, so that
// a failure leaves the previous file whole. Throws IoError.
void save(const QString &path, int rowCount, const SpreadsheetWriter::CellSource &cell,
          const SpreadsheetWriter::Progress &progress = {});
// The same with the cells' stored bytes where the source holds them
// (SpreadsheetWriter::CellBytes), the others from cell.
void save(const QString &path, int rowCount, const SpreadsheetWriter::CellInto &cell,
          const SpreadsheetWriter::CellBytes &bytes, const SpreadsheetWriter::Progress &progress = {});

}
