/*
 * Writes a table of texts, header row first, once as an HTML table and once as a workbook through
 * libxlsxwriter. The HTML is built whole in memory and its cells stay text. The workbook is built
 * at a temporary path, where the chosen columns are turned back from texts into numbers. Both
 * results go through the atomic writers of FileSystem, and a false return becomes an IoError with
 * the message left in error.
 */
#include "riepilogo/EsportaRiepilogo.h"

#include "core/Importo.h"
#include "export/SpreadsheetWriter.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/ZipVerifier.h"

#include <QFile>

#include <xlsxwriter.h>

namespace EsportaRiepilogo {

QString nomeXls() { return QStringLiteral("Riepilogo_Valori.xls"); }
QString nomeXlsx() { return QStringLiteral("Riepilogo_Valori.xlsx"); }

void salvaXls(const QString &path, const QVector<QStringList> &righe)
{
    QByteArray out = SpreadsheetWriter::head();
    for (int r = 0; r < righe.size(); ++r) {
        out.append("<tr>");
        for (const QString &cella : righe.at(r)) {
            // Row 0 is the header and is bold. The other cells carry the text format, so that a
            // month such as "03/2024" is not turned into a date or a number on opening.
            out.append(r == 0 ? "<td style=\"font-weight: bold;\">"
                              : "<td style=\"mso-number-format:'\\@';\" x:str sdnum=\"1040;0;@\">");
            // Places and names come from the archive as typed: marked as text.
            if (r == 0)
                SpreadsheetWriter::appendCellText(out, cella);
            else
                SpreadsheetWriter::appendMarkedText(out, cella);
            out.append("</td>");
        }
        out.append("</tr>");
    }
    out.append(SpreadsheetWriter::tail());
    // This text stands when the writer fails without setting a message of its own.
    QString error = QStringLiteral("Scrittura non riuscita");
    if (!FileSystem::writeAtomically(path, out, &error))
        throw IoError(error);
}

namespace {

bool scriviXlsx(const QString &path, const QVector<QStringList> &righe, const QVector<int> &numeriche,
                const QVector<int> &importi, QString *error)
{
    lxw_workbook_options options = {};
    // With constant_memory off, the library holds the cells in memory until workbook_close.
    options.constant_memory = LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book) {
        *error = QStringLiteral("Memoria insufficiente");
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Riepilogo valori");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *euro = workbook_add_format(book);
    format_set_num_format(euro, "[$\xE2\x82\xAC-410] #,##0.00");
    for (int r = 0; r < righe.size(); ++r) {
        const QStringList &celle = righe.at(r);
        for (int c = 0; c < celle.size(); ++c) {
            const QByteArray testo = celle.at(c).toUtf8();
            // Stays false for the header, for text columns and for a number that cannot be read.
            // Those cells are all written as text below, so an unreadable value still appears as
            // it was shown.
            bool ok = false;
            if (r > 0 && numeriche.contains(c)) {
                const qint64 n = celle.at(c).toLongLong(&ok);
                if (ok)
                    worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), double(n), nullptr);
            } else if (r > 0 && importi.contains(c)) {
                QString campo = celle.at(c);
                // The euro sign and its blank go before parsing; an amount of 123450 cents is then
                // written as 1234.5 and the cell format adds the sign again.
                campo.remove(QStringLiteral("\u20AC "));
                const std::optional<Importo> valore = Importo::leggi(campo);
                ok = valore.has_value();
                if (ok)
                    worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), double(valore->centesimi()) / 100.0,
                                           euro);
            }
            if (!ok)
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), testo.constData(), r == 0 ? bold : nullptr);
        }
    }
    worksheet_set_column(sheet, 0, 0, 40, nullptr);
    // With eight headings this sets columns 1 to 7. An empty table gives -1 here, which qMax
    // raises to 1.
    worksheet_set_column(sheet, 1, lxw_col_t(qMax(1, int(righe.value(0).size()) - 1)), 18, nullptr);
    // Closing writes the file and frees the workbook, on failure too, so book, sheet and the
    // formats must not be used after it.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    // Read back before it replaces the old file.
    return ZipVerifier().verify(path, error);
}

}

void salvaXlsx(const QString &path, const QVector<QStringList> &righe, const QVector<int> &numeriche,
               const QVector<int> &importi)
{
    QString error = QStringLiteral("Scrittura non riuscita");
    if (!FileSystem::writeAtomicallyWith(
            path, [&](const QString &temporary, QString *err) { return scriviXlsx(temporary, righe, numeriche, importi, err); },
            &error))
        throw IoError(error);
}

}
