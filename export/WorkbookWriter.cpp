#include "export/WorkbookWriter.h"

#include "export/RecordsModel.h"
#include "export/ValoriCella.h"
#include "text/Cp1252.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/HeldFile.h"
#include "platform/ProgramFolder.h"
#include "text/TextRules.h"
#include "platform/ZipDeflateLevel.h"
#include "platform/ZipVerifier.h"

#include <QByteArrayMatcher>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

void writeText(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const char *utf8, lxw_format *format)
{
    check(worksheet_write_string(sheet, row, col, utf8, format));
}

// A Windows-1252 byte as the UTF-8 the sheet holds, control characters as
// blanks (a cell is one line of text).
struct Utf8Table
{
    char bytes[256][4];
    unsigned char length[256];
    Utf8Table()
    {
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            QString text = Cp1252::decode(&byte, 1);
            text = TextRules::blankControls(text);
            const QByteArray utf8 = text.toUtf8();
            length[b] = static_cast<unsigned char>(utf8.size());
            std::memcpy(bytes[b], utf8.constData(), size_t(utf8.size()));
        }
    }
};

const Utf8Table &utf8Table()
{
    static const Utf8Table table;
    return table;
}

// What the grid's text of a cell becomes in the sheet: its control
// characters blanked, then trimmed.
bool cutAtEnds(unsigned char byte) { return TextRules::cutWhenTrimmed(byte) || byte == 0x7F; }

// One cell's text, in room kept from cell to cell: a million rows make no
// allocation per cell.
class CellText
{
public:
    CellText(const SpreadsheetWriter::CellInto &cell, const SpreadsheetWriter::CellBytes &bytes)
        : m_cell(cell), m_bytes(bytes), m_table(utf8Table())
    {
    }

    // Fetches the cell; false when it is empty.
    bool fetch(int row, int column)
    {
        const char *stored = nullptr;
        int length = 0;
        if (m_bytes && m_bytes(row, column, &stored, &length)) {
            int begin = 0;
            int end = length;
            while (begin < end && cutAtEnds(static_cast<unsigned char>(stored[begin])))
                ++begin;
            while (end > begin && cutAtEnds(static_cast<unsigned char>(stored[end - 1])))
                --end;
            m_stored = stored + begin;
            m_length = end - begin;
            m_fromBytes = true;
            m_decoded = false;
            m_encoded = false;
            return m_length > 0;
        }
        m_fromBytes = false;
        m_cell(row, column, m_text);
        m_text = TextRules::trimmed(TextRules::blankControls(m_text));
        m_decoded = true;
        m_encoded = false;
        return !m_text.isEmpty();
    }

    const QString &text()
    {
        if (!m_decoded) {
            m_text.resize(m_length);
            Cp1252::decodeInto(m_stored, m_length, m_text.data());
            m_decoded = true;
        }
        return m_text;
    }

    const char *utf8()
    {
        if (m_encoded)
            return m_utf8.c_str();
        m_encoded = true;
        if (!m_fromBytes) {
            const QByteArray utf8 = m_text.toUtf8();
            m_utf8.assign(utf8.constData(), size_t(utf8.size()));
            return m_utf8.c_str();
        }
        m_utf8.resize(size_t(m_length) * 3);
        char *p = m_utf8.data();
        for (int i = 0; i < m_length; ++i) {
            const unsigned char b = static_cast<unsigned char>(m_stored[i]);
            const int n = m_table.length[b];
            std::memcpy(p, m_table.bytes[b], size_t(n));
            p += n;
        }
        m_utf8.resize(size_t(p - m_utf8.data()));
        return m_utf8.c_str();
    }

private:
    const SpreadsheetWriter::CellInto &m_cell;
    const SpreadsheetWriter::CellBytes &m_bytes;
    const Utf8Table &m_table;
    const char *m_stored = nullptr;
    int m_length = 0;
    bool m_fromBytes = false;
    bool m_decoded = false;
    bool m_encoded = false;
    QString m_text;
    std::string m_utf8;
};

// A cell as the sheet gets it, made ready on the calling thread (which
// alone reads the grid's model) for the thread that hands it to the library.
struct ReadyCell
{
    enum Kind : unsigned char { Text, Amount, Day };
    Kind kind = Text;
    lxw_col_t col = 0;
    lxw_row_t row = 0;
    double amount = 0;
    lxw_datetime day = {};
    // Text: where its UTF-8 bytes, ended by a zero, start in the batch.
    size_t at = 0;
};

// The cells of some rows, in order; the empty ones are left out.
struct Batch
{
    std::vector<ReadyCell> cells;
    std::string text;
    void clear()
    {
        cells.clear();
        text.clear();
    }
};

void prepareCell(Batch &batch, lxw_row_t row, int column, CellText &text)
{
    ReadyCell ready;
    ready.row = row;
    ready.col = lxw_col_t(column - 1);
    if (column == kValoreColumn) {
        double value = 0;
        if (ValoriCella::importo(text.text(), &value)) {
            ready.kind = ReadyCell::Amount;
            ready.amount = value;
            batch.cells.push_back(ready);
            return;
        }
    } else if (column == kInizioColumn || column == kFineColumn) {
        QDate day;
        // Before 1 March 1900 programs read a serial number a day apart
        // (the year 1900 is a leap year to some of them): such a day stays
        // text, as typed.
        if (ValoriCella::data(text.text(), &day) && day >= QDate(1900, 3, 1)) {
            ready.kind = ReadyCell::Day;
            ready.day = {day.year(), day.month(), day.day(), 0, 0, 0};
            batch.cells.push_back(ready);
            return;
        }
    }
    ready.at = batch.text.size();
    batch.text.append(text.utf8());
    batch.text.push_back('\0');
    batch.cells.push_back(ready);
}

void writeBatch(lxw_worksheet *sheet, Batch &batch, lxw_format *euro, lxw_format *date)
{
    for (ReadyCell &cell : batch.cells) {
        switch (cell.kind) {
        case ReadyCell::Amount: check(worksheet_write_number(sheet, cell.row, cell.col, cell.amount, euro)); break;
        case ReadyCell::Day: check(worksheet_write_datetime(sheet, cell.row, cell.col, &cell.day, date)); break;
        case ReadyCell::Text: writeText(sheet, cell.row, cell.col, batch.text.data() + cell.at, nullptr); break;
        }
    }
}

// Hands batches of cells to the library on a thread of its own: making the
// cells (reading the records, the amounts and dates, the UTF-8) took a
// third of what the library takes to write them, and a machine has two
// cores at least. Only that thread calls the library until finish().
class SheetFeeder
{
public:
    SheetFeeder(lxw_worksheet *sheet, lxw_format *euro, lxw_format *date)
        : m_sheet(sheet), m_euro(euro), m_date(date), m_thread([this] { run(); })
    {
    }
    ~SheetFeeder()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    SheetFeeder(const SheetFeeder &) = delete;
    SheetFeeder &operator=(const SheetFeeder &) = delete;

    // Queues the batch's cells, leaving an emptied batch written before in
    // their place; false once the library has failed.
    bool hand(Batch &batch)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_failed || m_queued.size() < kInFlight; });
        if (m_failed)
            return false;
        Batch room;
        if (!m_spare.empty()) {
            room = std::move(m_spare.back());
            m_spare.pop_back();
        }
        m_queued.push_back(std::move(batch));
        batch = std::move(room);
        batch.clear();
        lock.unlock();
        m_changed.notify_all();
        return true;
    }

    // Waits until the library has every cell; throws the library's error.
    void finish()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_failed || (m_queued.empty() && !m_writing); });
        if (m_failed)
            throw LibraryError{m_error};
    }

private:
    static constexpr size_t kInFlight = 2;

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_closing || !m_queued.empty(); });
            if (m_queued.empty() || m_failed)
                return;
            Batch batch = std::move(m_queued.front());
            m_queued.pop_front();
            m_writing = true;
            lock.unlock();
            lxw_error error = LXW_NO_ERROR;
            try {
                writeBatch(m_sheet, batch, m_euro, m_date);
            } catch (const LibraryError &e) {
                error = e.code;
            }
            lock.lock();
            m_writing = false;
            if (error != LXW_NO_ERROR) {
                m_failed = true;
                m_error = error;
            } else {
                m_spare.push_back(std::move(batch));
            }
            m_changed.notify_all();
        }
    }

    lxw_worksheet *m_sheet;
    lxw_format *m_euro;
    lxw_format *m_date;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_queued;
    std::vector<Batch> m_spare;
    bool m_writing = false;
    bool m_failed = false;
    bool m_closing = false;
    lxw_error m_error = LXW_NO_ERROR;
    // Last: started once the rest is in place.
    std::thread m_thread;
};

// The rows the sheet holds: the library writes none for a row without a
// cell.
struct RowsWritten
{
    qint64 count = 0;
    qint64 last = 0;
};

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

// The sheet holds nearly the whole workbook: parsed as XML it took longer
// than writing it. What a cut or a hole can take from it is read instead:
// it opens as XML, ends with its closing tag, and holds every row written,
// numbered in order up to the last (a lost piece of the file takes a row
// start with it, or the end).
class SheetRows
{
public:
    explicit SheetRows(RowsWritten expected) : m_expected(expected), m_rowStart("<row r=\"") {}

    bool check(const QByteArray &chunk, bool last, QString *error)
    {
        if (m_seen == 0 && !chunk.isEmpty() && !chunk.startsWith("<?xml"))
            return fail(error, QStringLiteral("inizio mancante"));
        m_seen += chunk.size();
        m_window.append(chunk);
        qsizetype from = m_searched;
        for (;;) {
            const qsizetype at = m_rowStart.indexIn(m_window, from);
            if (at < 0) {
                from = qMax(from, m_window.size() - (kMarker - 1));
                break;
            }
            qsizetype digit = at + kMarker;
            qint64 number = 0;
            while (digit < m_window.size() && m_window.at(digit) >= '0' && m_window.at(digit) <= '9'
                   && number <= m_expected.last)
                number = number * 10 + (m_window.at(digit++) - '0');
            if (digit == m_window.size()) {
                // The number goes on in the next piece.
                from = at;
                break;
            }
            if (m_window.at(digit) != '"' || number <= m_lastRow || number > m_expected.last)
                return fail(error, QStringLiteral("riga dopo la %1 illeggibile").arg(m_lastRow));
            m_lastRow = number;
            ++m_rows;
            from = digit;
        }
        // Only what a row start may still begin in is kept.
        const qsizetype keep = qMin<qsizetype>(from, m_window.size() - kTail);
        if (keep > 0) {
            m_window.remove(0, keep);
            from -= keep;
        }
        m_searched = from;
        if (!last)
            return true;
        if (m_rows != m_expected.count || m_lastRow != m_expected.last)
            return fail(error, QStringLiteral("%1 righe invece di %2").arg(m_rows).arg(m_expected.count));
        if (!m_window.trimmed().endsWith("</worksheet>"))
            return fail(error, QStringLiteral("fine mancante"));
        return true;
    }

private:
    static bool fail(QString *error, const QString &why)
    {
        *error = QStringLiteral("xl/worksheets/sheet1.xml: ") + why;
        return false;
    }
    static constexpr qsizetype kMarker = 8;
    static constexpr qsizetype kTail = 64;
    RowsWritten m_expected;
    QByteArrayMatcher m_rowStart;
    QByteArray m_window;
    qsizetype m_searched = 0;
    qint64 m_seen = 0;
    qint64 m_rows = 0;
    qint64 m_lastRow = 0;
};

// Every part's checks, the sheet's and the others'.
class PartChecks
{
public:
    bool check(const QString &entry, const QByteArray &chunk, bool last, QString *error)
    {
        if (entry == m_sheet) {
            if (!m_rows)
                return fail(error, entry + QStringLiteral(": parte ripetuta"));
            const bool whole = m_rows->check(chunk, last, error);
            if (last)
                m_rows.reset();
            return whole;
        }
        return m_parts.check(entry, chunk, last, error);
    }
    void expect(RowsWritten written) { m_rows = std::make_unique<SheetRows>(written); }
    // Whether the sheet was seen to its end.
    bool sheetSeen() const { return !m_rows; }

private:
    static bool fail(QString *error, const QString &why)
    {
        *error = why;
        return false;
    }
    const QString m_sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    WholeParts m_parts;
    std::unique_ptr<SheetRows> m_rows;
};

// The parts read back from the finished file, inflated.
bool verify(const QString &path, RowsWritten written, QString *error)
{
    PartChecks checks;
    checks.expect(written);
    const ZipVerifier verifier([&](const QString &entry, const QByteArray &chunk, bool last, QString *err) {
        return checks.check(entry, chunk, last, err);
    });
    if (!verifier.verify(path, error))
        return false;
    if (!checks.sheetSeen()) {
        *error = QStringLiteral("xl/worksheets/sheet1.xml mancante");
        return false;
    }
    return true;
}

// The same checks on the parts as the library hands them to the zip, on a
// thread of their own while the library deflates: reading the sheet back
// and inflating it again took a fifth of the export. The finished file is
// then read back for its directory (ZipVerifier::verifyDirectory): every
// part there, of the size checked. What the zip's own writes could lose
// the library reports, and the sync before the rename follows.
class PartsAsZipped : public ZipDeflateLevel::EntryWatcher
{
public:
    PartsAsZipped() : m_thread([this] { run(); }) {}
    ~PartsAsZipped() override
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    PartsAsZipped(const PartsAsZipped &) = delete;
    PartsAsZipped &operator=(const PartsAsZipped &) = delete;

    // The rows the sheet must hold; before the library closes the workbook.
    void expect(RowsWritten written)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_checks.expect(written);
    }

    void opened(const char *name) override
    {
        m_entry = QString::fromUtf8(name);
        m_size = 0;
        m_pending.resize(0);
    }
    void data(const char *bytes, unsigned size) override
    {
        // Room for a piece and the library's last chunk, kept from piece to
        // piece.
        if (m_pending.capacity() < kPiece + qsizetype(size))
            m_pending.reserve(kPiece + qsizetype(size));
        m_pending.append(bytes, qsizetype(size));
        m_size += size;
        if (m_pending.size() >= kPiece)
            send(false);
    }
    void closed() override
    {
        send(true);
        m_entries.append({m_entry, m_size});
    }

    // Waits for the checks: whether every part was whole, the sheet among
    // them; entries are the parts seen, in order (none where the zip's
    // entries cannot be watched).
    bool finish(QList<ZipVerifier::Entry> *entries, QString *error)
    {
        *entries = m_entries;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_failed || (m_queued.empty() && !m_checking); });
        if (m_failed) {
            *error = m_error;
            return false;
        }
        if (!m_entries.isEmpty() && !m_checks.sheetSeen()) {
            *error = QStringLiteral("xl/worksheets/sheet1.xml mancante");
            return false;
        }
        return true;
    }

private:
    // A quarter of a megabyte at a time, two waiting at most: the checks
    // keep up with the deflating, and the memory stays flat.
    static constexpr qsizetype kPiece = 256 * 1024;
    static constexpr size_t kInFlight = 2;
    struct Piece
    {
        QString entry;
        QByteArray bytes;
        bool last = false;
    };

    void send(bool last)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_failed || m_queued.size() < kInFlight; });
        if (m_failed)
            return;
        QByteArray room;
        if (!m_spare.empty()) {
            room = std::move(m_spare.back());
            m_spare.pop_back();
        }
        m_queued.push_back({m_entry, std::move(m_pending), last});
        m_pending = std::move(room);
        m_pending.resize(0);
        lock.unlock();
        m_changed.notify_all();
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_closing || !m_queued.empty(); });
            if (m_queued.empty())
                return;
            Piece piece = std::move(m_queued.front());
            m_queued.pop_front();
            if (m_failed)
                continue;
            m_checking = true;
            lock.unlock();
            QString error;
            const bool whole = m_checks.check(piece.entry, piece.bytes, piece.last, &error);
            piece.bytes.resize(0);
            lock.lock();
            m_checking = false;
            if (!whole) {
                m_failed = true;
                m_error = error;
            } else {
                m_spare.push_back(std::move(piece.bytes));
            }
            m_changed.notify_all();
        }
    }

    // The library's thread only.
    QString m_entry;
    qint64 m_size = 0;
    QByteArray m_pending;
    QList<ZipVerifier::Entry> m_entries;
    // The checks' thread, once started.
    PartChecks m_checks;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Piece> m_queued;
    std::vector<QByteArray> m_spare;
    bool m_checking = false;
    bool m_failed = false;
    bool m_closing = false;
    QString m_error;
    // Last: started once the rest is in place.
    std::thread m_thread;
};

RowsWritten write(const QString &path, int rowCount, const SpreadsheetWriter::CellInto &cell,
                  const SpreadsheetWriter::CellBytes &bytes, const SpreadsheetWriter::Progress &progress,
                  PartsAsZipped *watcher)
{
    // The library's temporary files, the rows' and each part's, move a
    // quarter of a megabyte per call to the system instead of a few
    // kilobytes. Declared first, so that the buffers outlive the workbook,
    // which closes the files.
    const ZipDeflateLevel::LargeBuffers buffers;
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
        writeText(sheet, 0, lxw_col_t(column - 1), RecordsModel::headerText(column).toUtf8().constData(), bold);

    RowsWritten rows{1, 1};
    {
        // Small batches: the memory in flight stays under a megabyte.
        constexpr int kBatchRows = 64;
        CellText text(cell, bytes);
        SheetFeeder feeder(sheet, euro, date);
        Batch batch;
        for (int row = 0; row < rowCount; ++row) {
            bool written = false;
            for (int column = 1; column <= kColumns; ++column)
                if (text.fetch(row, column)) {
                    prepareCell(batch, lxw_row_t(row + 1), column, text);
                    written = true;
                }
            if (written) {
                ++rows.count;
                // Rows are numbered from 1, the headers' row first.
                rows.last = row + 2;
            }
            if ((row + 1) % kBatchRows == 0 && !feeder.hand(batch))
                break;
            if (progress && (row + 1) % 2000 == 0)
                progress(row + 1);
        }
        feeder.hand(batch);
        feeder.finish();
    }
    // The library writes the rows to its temporary file without looking at
    // the result: a full disk or a size limit there would leave a cut sheet
    // in a workbook that closes without error. Its stream tells, once the
    // writes are done (the seek waits for those made on their own thread).
    if (sheet->optimize_tmpfile
        && (std::fflush(sheet->optimize_tmpfile) != 0 || std::fseek(sheet->optimize_tmpfile, 0, SEEK_END) != 0
            || std::ferror(sheet->optimize_tmpfile)))
        throw LibraryError{LXW_ERROR_CREATING_TMPFILE};
    if (watcher)
        watcher->expect(rows);
    {
        // The library zips the parts as it closes: at the fastest level,
        // deflated in pieces on every core (one took 3.5 s over the sheet
        // of a million rows), each part shown to the check as it goes in.
        const ZipDeflateLevel::Scope fastest(1);
        const ZipDeflateLevel::InPieces onEveryCore;
        const ZipDeflateLevel::Watch watch(watcher);
        book.close();
    }
    if (progress)
        progress(rowCount);
    return rows;
}

}

QString fileName() { return QStringLiteral("Buoni_Pasto.xlsx"); }

QString filePath() { return ProgramFolder::path() + fileName(); }

const char *euroFormat() { return "[$\xE2\x82\xAC-410] #,##0.00"; }

const char *dateFormat() { return "dd/mm/yyyy"; }

void save(const QString &path, int rowCount, const SpreadsheetWriter::CellSource &cell,
          const SpreadsheetWriter::Progress &progress)
{
    const SpreadsheetWriter::CellInto into = [&cell](int row, int column, QString &text) { text = cell(row, column); };
    save(path, rowCount, into, {}, progress);
}

void save(const QString &path, int rowCount, const SpreadsheetWriter::CellInto &cell,
          const SpreadsheetWriter::CellBytes &bytes, const SpreadsheetWriter::Progress &progress)
{
    QString error = QStringLiteral("Scrittura non riuscita");
    // The last export's blocks are freed after it is replaced (HeldFile).
    const QString held = HeldFile::hold(path);
    const bool written = FileSystem::writeAtomicallyWith(
        path,
        [&](const QString &temporary, QString *err) {
            try {
                PartsAsZipped asZipped;
                const RowsWritten rows = write(temporary, rowCount, cell, bytes, progress, &asZipped);
                QList<ZipVerifier::Entry> entries;
                if (!asZipped.finish(&entries, err))
                    return false;
                // Read back before it replaces the old file: its directory
                // where the parts were checked on their way in, else all of it.
                if (!entries.isEmpty())
                    return ZipVerifier::verifyDirectory(temporary, entries, err);
                return verify(temporary, rows, err);
            } catch (const LibraryError &e) {
                *err = QString::fromUtf8(lxw_strerror(e.code));
                return false;
            }
        },
        &error);
    HeldFile::dropLater(held);
    if (!written)
        throw IoError(error);
}

}
