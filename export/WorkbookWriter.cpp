#include "export/WorkbookWriter.h"

#include "export/RecordsModel.h"
#include "export/ValoriCella.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/TextRules.h"
#include "platform/ZipVerifier.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <cstdio>
#include <memory>

#include <xlsxwriter.h>

namespace WorkbookWriter {

namespace {

constexpr int kValoreColumn = RecordsModel::colPosto;
constexpr int kInizioColumn = RecordsModel::colEvento;
constexpr int kFineColumn = RecordsModel::colLuogo;

// Any error of the library ends the export: the temporary file is dropped.
struct LibraryError
{
    lxw_error code;
};

void check(lxw_error code)
{
    if (code != LXW_NO_ERROR)
        throw LibraryError{code};
}

// Owns the workbook until it is closed, so that an error midway still frees it.
class Workbook
{
public:
    explicit Workbook(const QString &path)
    {
        lxw_workbook_options options = {};
        // Rows go to a temporary file as they are written: memory stays flat
        // whatever the size of the archive. The library's temporary files go
        // beside the workbook, on the disk that must hold it anyway.
        options.constant_memory = LXW_TRUE;
        m_folder = QFile::encodeName(QFileInfo(path).absolutePath());
        options.tmpdir = m_folder.data();
        m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        if (!m_book)
            throw LibraryError{LXW_ERROR_MEMORY_MALLOC_FAILED};
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    lxw_workbook *get() const { return m_book; }
    void close()
    {
        lxw_workbook *book = m_book;
        m_book = nullptr;
        check(workbook_close(book));
    }

private:
    QByteArray m_folder;
    lxw_workbook *m_book = nullptr;
};

void writeText(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QString &text, lxw_format *format)
{
    check(worksheet_write_string(sheet, row, col, text.toUtf8().constData(), format));
}

void writeCell(lxw_worksheet *sheet, lxw_row_t row, int column, const QString &text, lxw_format *euro,
               lxw_format *date)
{
    if (text.isEmpty())
        return;
    const lxw_col_t col = lxw_col_t(column - 1);
    if (column == kValoreColumn) {
        double value = 0;
        if (ValoriCella::importo(text, &value)) {
            check(worksheet_write_number(sheet, row, col, value, euro));
            return;
        }
    } else if (column == kInizioColumn || column == kFineColumn) {
        QDate day;
        // Before 1 March 1900 programs read a serial number a day apart
        // (the year 1900 is a leap year to some of them): such a day stays
        // text, as typed.
        if (ValoriCella::data(text, &day) && day >= QDate(1900, 3, 1)) {
            lxw_datetime when = {day.year(), day.month(), day.day(), 0, 0, 0};
            check(worksheet_write_datetime(sheet, row, col, &when, date));
            return;
        }
    }
    writeText(sheet, row, col, text, nullptr);
}

void write(const QString &path, int rowCount, const SpreadsheetWriter::CellSource &cell,
           const SpreadsheetWriter::Progress &progress)
{
    Workbook book(path);
    lxw_worksheet *sheet
        = workbook_add_worksheet(book.get(), SpreadsheetWriter::worksheetName().toUtf8().constData());
    if (!sheet)
        throw LibraryError{LXW_ERROR_MEMORY_MALLOC_FAILED};
    lxw_format *bold = workbook_add_format(book.get());
    format_set_bold(bold);
    lxw_format *euro = workbook_add_format(book.get());
    format_set_num_format(euro, euroFormat());
    lxw_format *date = workbook_add_format(book.get());
    format_set_num_format(date, dateFormat());

    constexpr int kColumns = SpreadsheetWriter::kCellsPerRow;
    for (int column = 1; column <= kColumns; ++column) {
        const lxw_col_t col = lxw_col_t(column - 1);
        check(worksheet_set_column_pixels(sheet, col, col, uint32_t(RecordsModel::columnWidth(column)), nullptr));
    }
    worksheet_freeze_panes(sheet, 1, 0);
    check(worksheet_autofilter(sheet, 0, 0, lxw_row_t(rowCount), lxw_col_t(kColumns - 1)));
    for (int column = 1; column <= kColumns; ++column)
        writeText(sheet, 0, lxw_col_t(column - 1), RecordsModel::headerText(column), bold);

    for (int row = 0; row < rowCount; ++row) {
        for (int column = 1; column <= kColumns; ++column)
            writeCell(sheet, lxw_row_t(row + 1), column, TextRules::trimmed(TextRules::blankControls(cell(row, column))), euro, date);
        if (progress && (row + 1) % 2000 == 0)
            progress(row + 1);
    }
    // The library writes the rows to its temporary file without looking at
    // the result: a full disk or a size limit there would leave a cut sheet
    // in a workbook that closes without error. Its stream tells.
    if (sheet->optimize_tmpfile
        && (std::fflush(sheet->optimize_tmpfile) != 0 || std::ferror(sheet->optimize_tmpfile)))
        throw LibraryError{LXW_ERROR_CREATING_TMPFILE};
    book.close();
    if (progress)
        progress(rowCount);
}

// The library builds each part in a temporary file without checking its
// writes, then zips it whole: a part cut by a full disk or a size limit is a
// sound zip entry holding half a document. Every part is XML, so each must
// read back as a whole document, besides the zip checks.
class WholeParts
{
public:
    bool check(const QString &entry, const QByteArray &chunk, bool last, QString *error)
    {
        if (!m_reader || entry != m_entry) {
            m_entry = entry;
            m_reader = std::make_unique<QXmlStreamReader>();
        }
        m_reader->addData(chunk);
        while (!m_reader->atEnd())
            m_reader->readNext();
        const bool waiting = m_reader->error() == QXmlStreamReader::PrematureEndOfDocumentError;
        if ((m_reader->hasError() && !(waiting && !last)) || (last && !m_reader->hasError() && !m_reader->atEnd())) {
            *error = entry + QStringLiteral(": ") + m_reader->errorString();
            return false;
        }
        if (last)
            m_reader.reset();
        return true;
    }

private:
    QString m_entry;
    std::unique_ptr<QXmlStreamReader> m_reader;
};

bool verify(const QString &path, QString *error)
{
    WholeParts parts;
    const ZipVerifier verifier([&parts](const QString &entry, const QByteArray &chunk, bool last, QString *err) {
        return parts.check(entry, chunk, last, err);
    });
    return verifier.verify(path, error);
}

}

QString fileName() { return QStringLiteral("Buoni_Pasto.xlsx"); }

QString filePath() { return ProgramFolder::path() + fileName(); }

const char *euroFormat() { return "[$\xE2\x82\xAC-410] #,##0.00"; }

const char *dateFormat() { return "dd/mm/yyyy"; }

void save(const QString &path, int rowCount, const SpreadsheetWriter::CellSource &cell,
          const SpreadsheetWriter::Progress &progress)
{
    QString error = QStringLiteral("Scrittura non riuscita");
    const bool written = FileSystem::writeAtomicallyWith(
        path,
        [&](const QString &temporary, QString *err) {
            try {
                write(temporary, rowCount, cell, progress);
                // Read back before it replaces the old file.
                return verify(temporary, err);
            } catch (const LibraryError &e) {
                *err = QString::fromUtf8(lxw_strerror(e.code));
                return false;
            }
        },
        &error);
    if (!written)
        throw IoError(error);
}

}
