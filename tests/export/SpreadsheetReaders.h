#pragma once
// Real spreadsheet programs reading the exported files back, each cell as
// the program took it: LibreOffice (headless, per locale), Gnumeric's
// ssconvert and, for .xlsx, python3-openpyxl. Shared by the read-back tests
// of the voucher export and of the summary export.

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QXmlStreamReader>

#include <functional>

namespace SpreadsheetReaders {

// What a reader made of one cell.
struct Cell
{
    enum Kind { Empty, Text, Number, Date, Other };
    Kind kind = Empty;
    QString text;   // the text, or how the reader wrote a number or other value
    double number = 0;
    QDate date;
};
using Grid = QList<QList<Cell>>;

// What a cell must be: text, or (in the typed workbook) an amount or a date.
struct Expected
{
    Cell::Kind kind = Cell::Text;
    QString text;
    double number = 0;
    QDate date;
};

inline Expected text(const QString &t) { return Expected{Cell::Text, t, 0, QDate()}; }
inline Expected amount(double v, const QString &t) { return Expected{Cell::Number, t, v, QDate()}; }
inline Expected day(const QDate &d, const QString &t) { return Expected{Cell::Date, t, 0, d}; }

namespace detail {

inline bool run(const QString &program, const QStringList &arguments, QString *output, int timeoutMs = 180000,
                const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        *output = program + QStringLiteral(" did not finish in time");
        return false;
    }
    *output = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *output = program + QStringLiteral(" failed: ") + err + *output;
        return false;
    }
    return true;
}

// One CSV field and whether it was quoted: with "quote all text cells" on,
// LibreOffice quotes only text, so an unquoted field is a number, a date or
// a formula's result.
inline QList<QList<QPair<QString, bool>>> parseCsv(const QString &text)
{
    QList<QList<QPair<QString, bool>>> rows;
    QList<QPair<QString, bool>> row;
    QPair<QString, bool> field{QString(), false};
    bool inQuotes = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field.first += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                field.first += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            field.second = true;
        } else if (c == QLatin1Char(';')) {
            row.append(field);
            field = {QString(), false};
        } else if (c == QLatin1Char('\n')) {
            row.append(field);
            rows.append(row);
            row.clear();
            field = {QString(), false};
        } else if (c != QLatin1Char('\r')) {
            field.first += c;
        }
    }
    if (!field.first.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

inline void put(Grid &grid, int row, int column, const Cell &cell)
{
    while (grid.size() <= row)
        grid.append(QList<Cell>());
    while (grid[row].size() <= column)
        grid[row].append(Cell());
    grid[row][column] = cell;
}

// A day from a serial number of the 1900 system (from 1 March 1900 on, where
// every program agrees).
inline QDate fromSerial(double serial) { return QDate(1899, 12, 30).addDays(qint64(serial)); }

}

// LibreOffice in the given locale converts every file to CSV in outDir (one
// slow start for all); the grid of each is read with readLibreOffice.
inline bool convertWithLibreOffice(const QStringList &files, const QString &locale, const QString &outDir,
                                   QString *error)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        *error = QStringLiteral("LibreOffice (soffice) is needed to read the exports back: install libreoffice-calc-nogui");
        return false;
    }
    QDir().mkpath(outDir + QStringLiteral("/home"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), outDir + QStringLiteral("/home"));
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    // Semicolon separated, UTF-8, every text cell quoted, raw values.
    QStringList arguments{QStringLiteral("--headless"),
                          QStringLiteral("-env:UserInstallation=file://") + outDir + QStringLiteral("/profile"),
                          QStringLiteral("--convert-to"),
                          QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1,,0,true,true,false,true"),
                          QStringLiteral("--outdir"), outDir};
    arguments += files;
    QString output;
    if (!detail::run(soffice, arguments, &output, 180000, env)) {
        *error = output;
        return false;
    }
    return true;
}

// The CSV LibreOffice wrote for file in locale: quoted fields are text; an
// unquoted one is read as a number in the locale's decimal form or a date
// in its short date form.
inline Grid readLibreOffice(const QByteArray &csv, const QString &locale)
{
    const bool english = locale.startsWith(QLatin1String("en"));
    const QString dateForm = english ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy");
    Grid grid;
    const auto rows = detail::parseCsv(QString::fromUtf8(csv));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString &t = rows[r][c].first;
            Cell cell;
            cell.text = t;
            if (rows[r][c].second) {
                cell.kind = Cell::Text;
            } else if (t.isEmpty()) {
                cell.kind = Cell::Empty;
            } else {
                const QDate d = QDate::fromString(t, dateForm);
                bool ok = false;
                QString n = t;
                if (!english)
                    n.replace(QLatin1Char(','), QLatin1Char('.'));
                const double v = n.toDouble(&ok);
                if (d.isValid()) {
                    cell.kind = Cell::Date;
                    cell.date = d;
                } else if (ok) {
                    cell.kind = Cell::Number;
                    cell.number = v;
                } else {
                    cell.kind = Cell::Other;
                }
            }
            detail::put(grid, r, c, cell);
        }
    }
    return grid;
}

// Gnumeric's ssconvert reads file and saves it in its own XML format, where
// each cell names its value type (60 text, 40 number, 20 boolean) or holds
// a formula; a number with a date format is a date.
inline bool readGnumeric(const QString &file, const QString &workDir, Grid *grid, QString *error)
{
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (ssconvert.isEmpty()) {
        *error = QStringLiteral("Gnumeric (ssconvert) is needed to read the exports back: install gnumeric");
        return false;
    }
    const QString out = workDir + QLatin1Char('/') + QFileInfo(file).fileName() + QStringLiteral(".gnumeric");
    // The locale every system has: the test does not depend on the machine's.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    QString output;
    if (!detail::run(ssconvert, {file, out}, &output, 180000, env)) {
        *error = output;
        return false;
    }
    // Its files are gzip-compressed.
    QString xml;
    if (!detail::run(QStringLiteral("gzip"), {QStringLiteral("-dc"), out}, &xml)) {
        *error = xml;
        return false;
    }
    grid->clear();
    // A cell's number format is that of the style region it lies in, unless
    // the value carries its own.
    struct Region
    {
        int top, left, bottom, right;
        QString format;
    };
    QList<Region> regions;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("StyleRegion")) {
            const QXmlStreamAttributes r = reader.attributes();
            regions.append({r.value(QLatin1String("startRow")).toInt(), r.value(QLatin1String("startCol")).toInt(),
                            r.value(QLatin1String("endRow")).toInt(), r.value(QLatin1String("endCol")).toInt(),
                            QString()});
            continue;
        }
        if (reader.isStartElement() && reader.name() == QLatin1String("Style") && !regions.isEmpty()) {
            regions.last().format = reader.attributes().value(QLatin1String("Format")).toString();
            continue;
        }
        if (!reader.isStartElement() || reader.name() != QLatin1String("Cell"))
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        const int row = a.value(QLatin1String("Row")).toInt();
        const int column = a.value(QLatin1String("Col")).toInt();
        const QString type = a.value(QLatin1String("ValueType")).toString();
        QString format = a.value(QLatin1String("ValueFormat")).toString();
        for (const Region &r : std::as_const(regions))
            if (format.isEmpty() && row >= r.top && row <= r.bottom && column >= r.left && column <= r.right)
                format = r.format;
        const bool shared = a.hasAttribute(QLatin1String("ExprID"));
        Cell cell;
        cell.text = reader.readElementText();
        if (type == QLatin1String("60")) {
            cell.kind = Cell::Text;
        } else if ((type == QLatin1String("40") || type == QLatin1String("30")) && !shared) {
            cell.number = cell.text.toDouble();
            // Date formats hold d, m and y; a euro format holds none of d and y.
            if (format.contains(QLatin1Char('d')) && format.contains(QLatin1Char('y'))) {
                cell.kind = Cell::Date;
                cell.date = detail::fromSerial(cell.number);
            } else {
                cell.kind = Cell::Number;
            }
        } else {
            // A formula, a boolean or an error.
            cell.kind = Cell::Other;
            if (shared && cell.text.isEmpty())
                cell.text = QStringLiteral("(formula)");
        }
        detail::put(*grid, row, column, cell);
    }
    if (reader.hasError()) {
        *error = QStringLiteral("Gnumeric's file does not read: ") + reader.errorString();
        return false;
    }
    return true;
}

// python3-openpyxl reads the workbook's first sheet: each cell's data type
// and value.
inline bool readOpenpyxl(const QString &file, Grid *grid, QString *error)
{
    static const char script[] =
        "import json, sys, datetime\n"
        "try:\n"
        "    import openpyxl\n"
        "except ImportError:\n"
        "    sys.exit('python3-openpyxl is needed to read the exports back: install python3-openpyxl')\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "rows = []\n"
        "for row in ws.iter_rows():\n"
        "    out = []\n"
        "    for c in row:\n"
        "        v = c.value\n"
        "        if v is None: out.append(['e', ''])\n"
        "        elif isinstance(v, bool): out.append(['o', str(v)])\n"
        "        elif isinstance(v, (datetime.datetime, datetime.date)): out.append(['d', v.strftime('%Y-%m-%d')])\n"
        "        elif isinstance(v, (int, float)): out.append(['n', repr(v)])\n"
        "        elif c.data_type == 'f': out.append(['o', v])\n"
        "        else: out.append(['s', v])\n"
        "    rows.append(out)\n"
        "print(json.dumps(rows))\n";
    // The system's Python, the one Debian's python3-openpyxl is for, before
    // any other on the path.
    QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo(python).isExecutable())
        python = QStringLiteral("python3");
    QString output;
    if (!detail::run(python, {QStringLiteral("-c"), QString::fromLatin1(script), file}, &output)) {
        *error = output;
        return false;
    }
    grid->clear();
    const QJsonArray rows = QJsonDocument::fromJson(output.toUtf8()).array();
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonArray cells = rows[r].toArray();
        for (int c = 0; c < cells.size(); ++c) {
            const QString type = cells[c].toArray().at(0).toString();
            Cell cell;
            cell.text = cells[c].toArray().at(1).toString();
            if (type == QLatin1String("s")) {
                cell.kind = Cell::Text;
            } else if (type == QLatin1String("n")) {
                cell.kind = Cell::Number;
                cell.number = cell.text.toDouble();
            } else if (type == QLatin1String("d")) {
                cell.kind = Cell::Date;
                cell.date = QDate::fromString(cell.text, Qt::ISODate);
            } else if (type == QLatin1String("e")) {
                cell.kind = Cell::Empty;
            } else {
                cell.kind = Cell::Other;
            }
            detail::put(*grid, r, c, cell);
        }
    }
    if (rows.isEmpty()) {
        *error = QStringLiteral("openpyxl read no rows: ") + output;
        return false;
    }
    return true;
}

inline QString kindName(Cell::Kind kind)
{
    switch (kind) {
    case Cell::Empty: return QStringLiteral("empty");
    case Cell::Text: return QStringLiteral("text");
    case Cell::Number: return QStringLiteral("a number");
    case Cell::Date: return QStringLiteral("a date");
    case Cell::Other: return QStringLiteral("a formula or value");
    }
    return QString();
}

// Every cell the reader got wrong, one line each: an expected text must be
// text with the same characters (an empty one may also be an empty cell),
// an amount the same number, a date the same day.
inline QStringList wrongCells(const QList<QList<Expected>> &expected, const Grid &read)
{
    QStringList wrong;
    if (read.size() != expected.size())
        wrong << QStringLiteral("%1 rows read, %2 written").arg(read.size()).arg(expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        for (int c = 0; c < expected[r].size(); ++c) {
            const Expected &e = expected[r][c];
            const Cell got = r < read.size() && c < read[r].size() ? read[r][c] : Cell();
            bool right = false;
            switch (e.kind) {
            case Cell::Text:
                right = (got.kind == Cell::Text && got.text == e.text)
                        || (e.text.isEmpty() && got.kind == Cell::Empty);
                break;
            case Cell::Number: right = got.kind == Cell::Number && qAbs(got.number - e.number) < 1e-9; break;
            case Cell::Date: right = got.kind == Cell::Date && got.date == e.date; break;
            default: break;
            }
            if (!right)
                wrong << QStringLiteral("row %1, column %2: written \"%3\" as %4, read \"%5\" as %6")
                             .arg(r).arg(c + 1).arg(e.text, kindName(e.kind), got.text, kindName(got.kind));
        }
    }
    return wrong;
}

}
