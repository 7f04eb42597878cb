#include "export/SpreadsheetWriter.h"

#include "text/Cp1252.h"
#include "platform/Errors.h"
#include "platform/FaultInjection.h"
#include "platform/FileSystem.h"
#include "platform/HeldFile.h"
#include "platform/ProgramFolder.h"
#include "text/TextRules.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace SpreadsheetWriter {

namespace {

const char kHead[] =
    "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
    "xmlns=\"http://www.w3.org/TR/REC-html40\">"
    "<head>"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
    "<!--[if gte mso 9]><xml>"
    "<x:ExcelWorkbook>"
    "<x:ExcelWorksheets>"
    "<x:ExcelWorksheet>"
    "<x:Name>Riepilogo Buoni Pasto</x:Name>"
    "<x:WorksheetOptions>"
    "<x:Selected/>"
    "<x:Panes>"
    "<x:Pane>"
    "<x:Number>1</x:Number>"
    "<x:ActiveRow>3</x:ActiveRow>"
    "</x:Pane>"
    "</x:Panes>"
    "<x:ProtectContents>False</x:ProtectContents>"
    "<x:ProtectObjects>False</x:ProtectObjects>"
    "<x:ProtectScenarios>False</x:ProtectScenarios>"
    "</x:WorksheetOptions>"
    "</x:ExcelWorksheet>"
    "</x:ExcelWorksheets>"
    "</x:ExcelWorkbook>"
    "</xml><![endif]-->"
    "</head>"
    "<body>"
    "<table x:str>";

const char kTail[] = "</table></body></html>";
const char kHeaderCellOpen[] = "<td style=\"text-align: left; font-weight: bold;\" width=";
// A data cell is marked as text for each reader, so that "0001", "1e5" or
// "=1+1" stay as typed instead of becoming numbers, dates or formulas: the
// number format "@" for Excel (style and x:str), and for LibreOffice its own
// number-format attribute (language 1040, format "@").
const char kCellOpen[] =
    "<td style=\"text-align: left; mso-number-format:'\\@';\" x:str sdnum=\"1040;0;@\">";
const char kCellClose[] = "</td>";
// Gnumeric reads none of those markers: it takes a cell's text as if typed,
// so that "=1+1" would be a formula and "0001" the number 1. An apostrophe
// first makes it text there, and Gnumeric drops the apostrophe; it reads the
// text of every element in a cell, LibreOffice and browsers show nothing of
// a title. So each cell with text opens with an apostrophe only Gnumeric
// sees.
const char kTextMark[] = "<title>'</title>";
constexpr qsizetype kTextMarkLength = qsizetype(sizeof(kTextMark) - 1);

struct HeaderCell {
    int width;
    const char16_t *text;
};

const HeaderCell kHeader[kCellsPerRow] = {
    {200, u"Buono n."},          {250, u"Dipendente"},   {300, u"Via e numero civico"},
    {250, u"Citt\u00E0"},        {200, u"Cellulare"},    {200, u"Inizio validit\u00E0"},
    {200, u"Fine validit\u00E0"}, {250, u"Beneficiario"}, {200, u"Valore"},
    {350, u"Luogo utilizzo"},    {400, u"Condizioni utilizzo"}, {400, u"Note"},
    {150, u"Incassato"},
};

// The characters up to U+00FF that stand for themselves: printable ASCII
// but the four markup characters, and Latin-1 from U+00A0.
constexpr std::array<bool, 256> plainCharacters()
{
    std::array<bool, 256> plain{};
    for (int u = 0; u < 256; ++u)
        plain[size_t(u)] = (u >= 0x20 && u < 0x7F && u != '&' && u != '<' && u != '>' && u != '"') || u >= 0xA0;
    return plain;
}
constexpr std::array<bool, 256> kPlain = plainCharacters();

// What each Windows-1252 byte of a cell becomes, when not itself: a blank,
// an entity or a reference, length[b] bytes at text[b].
struct ByteEscapes
{
    std::array<const char *, 256> text{};
    std::array<unsigned char, 256> length{};
    int longest = 1;
};

const ByteEscapes &byteEscapes();

void appendReference(QByteArray &out, uint code)
{
    out.append("&#");
    out.append(QByteArray::number(code));
    out.append(';');
}

// Writes the cell from its bytes at p, which has room for length bytes
// times the longest escape; returns the end.
char *writeCellBytes(char *p, const char *bytes, int length, const ByteEscapes &escapes, bool marked = false)
{
    int begin = 0;
    int end = length;
    TextRules::trimBounds(bytes, &begin, &end);
    if (marked && begin < end)
        p = std::copy_n(kTextMark, kTextMarkLength, p);
    for (int i = begin; i < end; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        const int n = escapes.length[b];
        if (n == 0) {
            *p++ = char(b);
        } else {
            std::memcpy(p, escapes.text[b], size_t(n));
            p += n;
        }
    }
    return p;
}

}

QString fileName() { return QStringLiteral("Buoni_Pasto.xls"); }

QString filePath() { return ProgramFolder::path() + fileName(); }

QString worksheetName() { return QStringLiteral("Riepilogo Buoni Pasto"); }

QByteArray head() { return QByteArray(kHead); }

QByteArray tail() { return QByteArray(kTail); }

QByteArray headerRow()
{
    QByteArray out("<tr>");
    for (const HeaderCell &cell : kHeader) {
        out.append(kHeaderCellOpen);
        out.append(QByteArray::number(cell.width));
        out.append('>');
        out.append(Cp1252::encode(QString::fromUtf16(cell.text)));
        out.append(kCellClose);
    }
    out.append("</tr>");
    return out;
}

void appendCellText(QByteArray &out, QStringView text)
{
    // Trimmed in place to spare a copy per cell.
    const QChar *cell = text.data();
    int begin = 0;
    int n = int(text.size());
    TextRules::trimBounds(text.utf16(), &begin, &n);
    // Most cells are plain text: their bytes go straight into the output,
    // until a character that needs more than one byte, if any.
    const qsizetype start = out.size();
    out.resize(start + (n - begin));
    char *plain = out.data() + start;
    int i = begin;
    for (; i < n; ++i) {
        const char16_t u = cell[i].unicode();
        if (u > 0xFF || !kPlain[u])
            break;
        *plain++ = char(u);
    }
    out.resize(plain - out.constData());
    for (; i < n; ++i) {
        const QChar c = cell[i];
        const char16_t u = c.unicode();
        switch (u) {
        case '&': out.append("&amp;"); continue;
        case '<': out.append("&lt;"); continue;
        case '>': out.append("&gt;"); continue;
        case '"': out.append("&quot;"); continue;
        default: break;
        }
        // A control character is nothing a cell can show, and &#0; is no
        // valid reference: a blank, as on the card and in the list lines.
        if (u < 0x20 || u == 0x7F) {
            out.append(' ');
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < n && cell[i + 1].isLowSurrogate()) {
            appendReference(out, QChar::surrogateToUcs4(c, cell[i + 1]));
            ++i;
            continue;
        }
        const int byte = Cp1252::byteFor(c);
        // The five bytes Windows-1252 leaves undefined decode to C1 controls;
        // a reference keeps them from being read back as something else.
        if (byte < 0 || (u >= 0x80 && u < 0xA0))
            appendReference(out, u);
        else
            out.append(char(byte));
    }
}

namespace {

const ByteEscapes &byteEscapes()
{
    // Each byte as appendCellText writes its character inside a cell.
    static const ByteEscapes escapes = [] {
        ByteEscapes e;
        static QByteArray written[256];
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            QByteArray out;
            appendCellText(out, Cp1252::decode(&byte, 1));
            // Alone, a blank or a control character is trimmed away; inside
            // a cell it is a blank.
            if (out.isEmpty())
                out = " ";
            if (out.size() == 1 && out.at(0) == byte)
                continue;
            written[b] = out;
            e.text[size_t(b)] = written[b].constData();
            e.length[size_t(b)] = static_cast<unsigned char>(out.size());
            e.longest = qMax(e.longest, int(out.size()));
        }
        return e;
    }();
    return escapes;
}

}

void appendCellBytes(QByteArray &out, const char *bytes, int length)
{
    const ByteEscapes &escapes = byteEscapes();
    const qsizetype at = out.size();
    out.resize(at + qsizetype(length) * escapes.longest);
    char *end = writeCellBytes(out.data() + at, bytes, length, escapes);
    out.resize(end - out.constData());
}

void appendMarkedText(QByteArray &out, QStringView text)
{
    const qsizetype at = out.size();
    out.append(kTextMark, kTextMarkLength);
    const qsizetype start = out.size();
    appendCellText(out, text);
    // An empty cell stays empty.
    if (out.size() == start)
        out.resize(at);
}

QByteArray cellText(const QString &text)
{
    QByteArray out;
    appendCellText(out, text);
    return out;
}

namespace {

constexpr qsizetype kCellOpenLength = qsizetype(sizeof(kCellOpen) - 1);
constexpr qsizetype kCellCloseLength = qsizetype(sizeof(kCellClose) - 1);

void appendDataRow(QByteArray &out, int row, const CellInto &cell, const CellBytes &bytes, QString &text)
{
    const ByteEscapes &escapes = byteEscapes();
    // Stored cells are written in place, in room for the longest a row of
    // them can take (a stored text has at most 255 bytes): one resize per
    // row instead of several per cell.
    const qsizetype room
        = 4 + kCellsPerRow * (kCellOpenLength + kTextMarkLength + 255 * escapes.longest + kCellCloseLength) + 5;
    qsizetype at = out.size();
    out.resize(at + room);
    char *p = out.data() + at;
    p = std::copy_n("<tr>", 4, p);
    for (int column = 1; column <= kCellsPerRow; ++column) {
        const char *stored = nullptr;
        int length = 0;
        const bool isStored = bytes && bytes(row, column, &stored, &length);
        if (isStored && length <= 255) {
            p = std::copy_n(kCellOpen, kCellOpenLength, p);
            p = writeCellBytes(p, stored, length, escapes, true);
            p = std::copy_n(kCellClose, kCellCloseLength, p);
            continue;
        }
        // A cell given as text (an edit may be of any length), or longer
        // than the room kept, is appended.
        out.resize(p - out.constData());
        out.append(kCellOpen, kCellOpenLength);
        if (isStored) {
            const qsizetype marked = out.size();
            out.append(kTextMark, kTextMarkLength);
            const qsizetype start = out.size();
            appendCellBytes(out, stored, length);
            // An empty cell stays empty.
            if (out.size() == start)
                out.resize(marked);
        } else {
            cell(row, column, text);
            appendMarkedText(out, text);
        }
        out.append(kCellClose, kCellCloseLength);
        at = out.size();
        out.resize(at + room);
        p = out.data() + at;
    }
    p = std::copy_n("</tr>", 5, p);
    out.resize(p - out.constData());
}

CellInto into(const CellSource &cell)
{
    return [&cell](int row, int column, QString &text) { text = cell(row, column); };
}

// Hands the document over a piece at a time; sink(piece) says whether the
// piece went where it goes. The sink may take the piece's bytes and leave
// other room in their place: the piece is emptied afterwards either way.
using Sink = std::function<bool(QByteArray &piece)>;

bool produce(int rowCount, const CellInto &cell, const CellBytes &bytes, const Progress &progress,
             const Sink &sink)
{
    // A quarter of a megabyte per piece: few writes, and little memory
    // whatever the number of rows (three pieces at most, see PieceWriter).
    constexpr qsizetype kPiece = 256 * 1024;
    QByteArray piece;
    piece.reserve(kPiece + 64 * 1024);
    piece.append(kHead);
    piece.append(headerRow());
    QString text;
    for (int row = 0; row < rowCount; ++row) {
        appendDataRow(piece, row, cell, bytes, text);
        if (piece.size() >= kPiece) {
            if (!sink(piece))
                return false;
            // Emptied, its room kept for the next piece.
            piece.resize(0);
        }
        if (progress && (row + 1) % 2000 == 0)
            progress(row + 1);
    }
    piece.append(kTail);
    if (!sink(piece))
        return false;
    if (progress)
        progress(rowCount);
    return true;
}

// Writes the pieces handed to it on a thread of its own: while the system
// copies one piece into the file, the next is being made (the copy took
// as long as making the text, and a machine has two cores at least).
class PieceWriter
{
public:
    explicit PieceWriter(QFile &file) : m_file(file), m_thread([this] { run(); }) {}
    ~PieceWriter()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    PieceWriter(const PieceWriter &) = delete;
    PieceWriter &operator=(const PieceWriter &) = delete;

    // Queues the piece's bytes, leaving emptied room of a piece written
    // before in their place; false once a write has failed.
    bool hand(QByteArray &piece)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // One piece waits while another is written: two pieces more than
        // writing on this thread.
        m_changed.wait(lock, [this] { return m_failed || m_queued.size() < kInFlight; });
        if (m_failed)
            return false;
        QByteArray room;
        if (!m_spare.empty()) {
            room = std::move(m_spare.back());
            m_spare.pop_back();
        } else {
            room.reserve(piece.capacity());
        }
        m_queued.push_back(std::move(piece));
        piece = std::move(room);
        lock.unlock();
        m_changed.notify_all();
        return true;
    }

    // Waits until every piece is written; false with error set when one
    // was not.
    bool finish(QString *error)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_failed || (m_queued.empty() && !m_writing); });
        if (m_failed)
            *error = m_error;
        return !m_failed;
    }

private:
    static constexpr size_t kInFlight = 1;
    static constexpr qint64 kWriteBackBytes = 16 << 20;

    void run()
    {
        qint64 sinceWriteBack = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_closing || !m_queued.empty(); });
            if (m_queued.empty() || m_failed)
                return;
            QByteArray piece = std::move(m_queued.front());
            m_queued.pop_front();
            m_writing = true;
            lock.unlock();
            // A large export goes to the disk as it is made: the sync
            // before the rename then waits for little.
            if ((sinceWriteBack += piece.size()) >= kWriteBackBytes) {
                FileSystem::startWriteBack(m_file);
                sinceWriteBack = 0;
            }
            QString error;
            const bool whole = writeWhole(piece, &error);
            piece.resize(0);
            lock.lock();
            m_writing = false;
            if (!whole) {
                m_failed = true;
                m_error = error;
            } else {
                m_spare.push_back(std::move(piece));
            }
            m_changed.notify_all();
        }
    }

    // A write may be cut short (a full disk, a size limit): carry on until
    // the system names the reason or the piece is written.
    bool writeWhole(const QByteArray &piece, QString *error)
    {
        qint64 done = 0;
        while (done < piece.size()) {
            const qint64 n = m_file.write(piece.constData() + done, piece.size() - done);
            if (n <= 0) {
                *error = n < 0 ? SystemErrors::lastText() : QStringLiteral("Scrittura non riuscita.");
                return false;
            }
            done += n;
        }
        return true;
    }

    QFile &m_file;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_queued;
    std::vector<QByteArray> m_spare;
    bool m_writing = false;
    bool m_failed = false;
    bool m_closing = false;
    QString m_error;
    // Last: started once the rest is in place.
    std::thread m_thread;
};

}

QByteArray document(int rowCount, const CellSource &cell, const Progress &progress)
{
    QByteArray out;
    produce(rowCount, into(cell), {}, progress, [&out](QByteArray &piece) {
        out.append(piece);
        return true;
    });
    return out;
}

void save(const QString &path, int rowCount, const CellSource &cell, const Progress &progress)
{
    save(path, rowCount, into(cell), progress);
}

void save(const QString &path, int rowCount, const CellInto &cell, const Progress &progress)
{
    save(path, rowCount, cell, {}, progress);
}

void save(const QString &path, int rowCount, const CellInto &cell, const CellBytes &bytes,
          const Progress &progress)
{
    QString error = QStringLiteral("Scrittura non riuscita");
    if (FaultInjection::fails(FaultInjection::ExportWrite))
        throw IoError(error);
    // The last export stays whole until the new one replaces it; its blocks
    // are freed afterwards, not while the user waits.
    const QString held = HeldFile::hold(path);
    const bool written = FileSystem::writeAtomicallyWith(
        path,
        [&](const QString &temporary, QString *err) {
            QFile file(temporary);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
                *err = SystemErrors::lastText();
                return false;
            }
            bool whole = false;
            {
                PieceWriter writer(file);
                whole = produce(rowCount, cell, bytes, progress, [&](QByteArray &piece) { return writer.hand(piece); });
                // A failed write ends the rows early and gives the reason.
                QString writeError;
                if (!writer.finish(&writeError)) {
                    *err = writeError;
                    whole = false;
                }
            }
            file.close();
            return whole && file.error() == QFileDevice::NoError;
        },
        &error);
    HeldFile::dropLater(held);
    if (!written)
        throw IoError(error);
}

}
