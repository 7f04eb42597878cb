#pragma once
// Shared set-up of the export tests: an archive in the test's program folder
// and the exact bytes the export writes.
#include "archive/Archivio.h"
#include "archive/Scheda.h"
#include "support/SchedeProva.h"

#include <QList>

namespace ExportFixture {

// The exact pieces of the file, written out here rather than taken from
// the program, so that the tests catch any change to them.
inline QByteArray head()
{
    return QByteArrayLiteral(
        "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
        "xmlns=\"http://www.w3.org/TR/REC-html40\"><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=windows-1252\"><!--[if gte mso 9]><xml><x:ExcelWorkbook><x:ExcelWorksheets><x:ExcelWorksheet>"
        "<x:Name>Riepilogo Buoni Pasto</x:Name><x:WorksheetOptions><x:Selected/><x:Panes><x:Pane>"
        "<x:Number>1</x:Number><x:ActiveRow>3</x:ActiveRow></x:Pane></x:Panes>"
        "<x:ProtectContents>False</x:ProtectContents><x:ProtectObjects>False</x:ProtectObjects>"
        "<x:ProtectScenarios>False</x:ProtectScenarios></x:WorksheetOptions></x:ExcelWorksheet>"
        "</x:ExcelWorksheets></x:ExcelWorkbook></xml><![endif]--></head><body><table x:str>");
}

inline QByteArray headerRow()
{
    const char *open = "<td style=\"text-align: left; font-weight: bold;\" width=";
    return QByteArray("<tr>") + open + "200>Buono n.</td>" + open + "250>Dipendente</td>" + open
           + "300>Via e numero civico</td>" + open + "250>Citt\xE0</td>" + open + "200>Cellulare</td>" + open
           + "200>Inizio validit\xE0</td>" + open + "200>Fine validit\xE0</td>" + open
           + "250>Beneficiario</td>" + open + "200>Valore</td>" + open + "350>Luogo utilizzo</td>" + open
           + "400>Condizioni utilizzo</td>" + open + "400>Note</td>" + open + "150>Incassato</td></tr>";
}

// A data cell's tag: marked as text for Excel and for LibreOffice.
inline QByteArray cellTag()
{
    return QByteArrayLiteral("<td style=\"text-align: left; mso-number-format:'\\@';\" x:str sdnum=\"1040;0;@\">");
}

// What opens a data cell with text: its tag, then an apostrophe inside a
// title, which only Gnumeric reads and which makes the cell text there.
inline QByteArray cellOpen() { return cellTag() + "<title>'</title>"; }

// A data row from its thirteen cells, already as file bytes.
inline QByteArray row(const QList<QByteArray> &cells)
{
    QByteArray out("<tr>");
    for (const QByteArray &cell : cells)
        out += (cell.isEmpty() ? cellTag() : cellOpen()) + cell + "</td>";
    return out + "</tr>";
}

inline QByteArray emptyRow() { return row(QList<QByteArray>(13, QByteArray())); }

inline QByteArray tail() { return QByteArrayLiteral("</table></body></html>"); }

// Dipendente, Via, Citta, Cellulare, Numero, InizioValidita, FineValidita,
// Beneficiario, Valore, Luogo, Condizioni, Note, Incassato.
inline QList<TScheda> threeRecords()
{
    return {
        SchedeProva::inOrdine(
            {QStringLiteral("  Mario Rossi "), QStringLiteral("Via Roma 1"), QStringLiteral("Forlì"),
             QStringLiteral("3331234567"), QStringLiteral("0001"), QStringLiteral("01/03/2024"),
             QStringLiteral("31/03/2024"), QStringLiteral("Mario Rossi"), QStringLiteral("8,00"),
             QStringLiteral("Trattoria \"Da Gino\""), QStringLiteral("No alcolici"),
             QStringLiteral("pane < 2 & vino > 1"), QStringLiteral("S\u00EC")}),
        SchedeProva::inOrdine(
            {QStringLiteral("Anna Bianchi"), QStringLiteral("Corso Italia 22"), QStringLiteral("Milano"),
             QStringLiteral("3479876543"), QStringLiteral("0002"), QStringLiteral("01/03/2024"),
             QStringLiteral("31/03/2024"), QStringLiteral("Luca Bianchi"), QStringLiteral("10,50"),
             QStringLiteral("Bar Centrale"), QStringLiteral("Solo pranzo"), QStringLiteral("</td>"),
             QStringLiteral("No")}),
        SchedeProva::inOrdine(
            {QStringLiteral("Piero Verdi"), QString(), QString(), QString(), QStringLiteral("0003"),
             QString(), QString(), QString(), QStringLiteral("7,00"), QString(), QString(), QString(),
             QStringLiteral("No")}),
    };
}

// The data rows the three records give, column by column as the file has them.
inline QByteArray threeRows()
{
    return row({"0001", "Mario Rossi", "Via Roma 1", "Forl\xEC", "3331234567", "01/03/2024", "31/03/2024",
                "Mario Rossi", "8,00", "Trattoria &quot;Da Gino&quot;", "No alcolici",
                "pane &lt; 2 &amp; vino &gt; 1", "S\xEC"})
           + row({"0002", "Anna Bianchi", "Corso Italia 22", "Milano", "3479876543", "01/03/2024", "31/03/2024",
                  "Luca Bianchi", "10,50", "Bar Centrale", "Solo pranzo", "&lt;/td&gt;", "No"})
           + row({"0003", "Piero Verdi", "", "", "", "", "", "", "7,00", "", "", "", "No"});
}

// Creates the archive name in the program folder with records; returns its path.
inline QString makeArchive(const QString &name, const QList<TScheda> &records)
{
    TArchivio::Crea(name);
    const QString path = TArchivio::pathFor(name);
    SchedeProva::accoda(path, records);
    return path;
}

}
