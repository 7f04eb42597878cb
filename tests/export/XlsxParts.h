#pragma once
// Reads the parts of an .xlsx file as a spreadsheet program finds them:
// the zip entries through unzip, the cells of the sheet with their types and
// number formats. Under Windows, with no unzip to start, through libzip.
#include <QHash>
#include <QProcess>
#include <QString>
#include <QXmlStreamReader>

#ifdef Q_OS_WIN
#include "platform/FileSystem.h"

#include <zip.h>
#endif

namespace XlsxParts {

// One entry of the zip, or empty with error set.
inline QByteArray entry(const QString &zip, const QString &name, QString *error)
{
#ifdef Q_OS_WIN
    int code = 0;
    zip_t *archive = zip_open(FileSystem::zipFileName(zip).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        *error = QStringLiteral("%1 is no zip (libzip error %2)").arg(zip).arg(code);
        return QByteArray();
    }
    QByteArray bytes;
    bool read = false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name.toUtf8().constData(), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
        if (zip_file_t *file = zip_fopen(archive, name.toUtf8().constData(), 0)) {
            bytes.resize(qsizetype(stat.size));
            read = zip_fread(file, bytes.data(), stat.size) == zip_int64_t(stat.size);
            zip_fclose(file);
        }
    }
    if (!read)
        *error = QStringLiteral("%1 in %2: %3").arg(name, zip, QString::fromUtf8(zip_strerror(archive)));
    zip_discard(archive);
    return read ? bytes : QByteArray();
#else
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, name});
    if (!unzip.waitForFinished(60000) || unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0) {
        *error = QStringLiteral("unzip -p %1 %2 failed (is unzip installed?): %3")
                     .arg(zip, name, unzip.errorString() + QString::fromLocal8Bit(unzip.readAllStandardError()));
        return QByteArray();
    }
    return unzip.readAllStandardOutput();
#endif
}

struct Cell
{
    QString type;        // the t attribute: "inlineStr", "s", "str", "b", or empty for a number
    QString text;        // the inline string's text or the <v> value
    int style = 0;       // index into the cell formats
    bool formula = false;
};

struct Sheet
{
    QHash<QString, Cell> cells;  // by reference, "A1"
    QString pane;                // topLeftCell and state of the pane, "A2 frozen"
    QString autoFilter;          // its ref
    int columns = 0;             // <col> elements
    QString error;
};

inline Sheet sheet(const QByteArray &xml)
{
    Sheet out;
    QXmlStreamReader r(xml);
    QString ref;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const QStringView name = r.name();
        const QXmlStreamAttributes a = r.attributes();
        if (name == u"c") {
            ref = a.value(QLatin1String("r")).toString();
            Cell &c = out.cells[ref];
            c.type = a.value(QLatin1String("t")).toString();
            c.style = a.value(QLatin1String("s")).toInt();
        } else if (name == u"f") {
            out.cells[ref].formula = true;
        } else if (name == u"v" || name == u"t") {
            out.cells[ref].text += r.readElementText();
        } else if (name == u"pane") {
            out.pane = a.value(QLatin1String("topLeftCell")).toString() + QLatin1Char(' ') + a.value(QLatin1String("state")).toString();
        } else if (name == u"autoFilter") {
            out.autoFilter = a.value(QLatin1String("ref")).toString();
        } else if (name == u"col") {
            ++out.columns;
        }
    }
    if (r.hasError())
        out.error = r.errorString();
    return out;
}

// The number format code of each cell format (cellXfs), "General" for the
// built-in format 0, and whether it is bold.
struct Styles
{
    QList<QString> formats;
    QList<bool> bold;
};

inline Styles styles(const QByteArray &xml)
{
    Styles out;
    QHash<int, QString> codes = {{0, QStringLiteral("General")}, {49, QStringLiteral("@")}};
    QList<bool> fontBold;
    bool inXfs = false;
    bool inFonts = false;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement() && r.name() == u"cellXfs")
            inXfs = false;
        if (r.isEndElement() && r.name() == u"fonts")
            inFonts = false;
        if (!r.isStartElement())
            continue;
        const QXmlStreamAttributes a = r.attributes();
        if (r.name() == u"numFmt") {
            codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
        } else if (r.name() == u"fonts") {
            inFonts = true;
        } else if (inFonts && r.name() == u"font") {
            fontBold.append(false);
        } else if (inFonts && r.name() == u"b" && !fontBold.isEmpty()) {
            fontBold.last() = true;
        } else if (r.name() == u"cellXfs") {
            inXfs = true;
        } else if (inXfs && r.name() == u"xf") {
            out.formats.append(codes.value(a.value(QLatin1String("numFmtId")).toInt(), QStringLiteral("?")));
            out.bold.append(fontBold.value(a.value(QLatin1String("fontId")).toInt()));
        }
    }
    return out;
}

// "A1" style reference of a zero-based row and column (up to column Z).
inline QString ref(int row, int column)
{
    return QString(QChar(u'A' + column)) + QString::number(row + 1);
}

}
