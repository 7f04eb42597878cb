#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

// The summary table in the two spreadsheet formats the export window
// writes: the .xls (an HTML table spreadsheet programs open as a worksheet)
// and the typed .xlsx, where counts are numbers and amounts are euro.
namespace EsportaRiepilogo {

QString nomeXls();   // "Riepilogo_Valori.xls"
QString nomeXlsx();  // "Riepilogo_Valori.xlsx"

// righe: the header first, then the rows as shown. Columns listed in
// numeriche hold counts, those in importi hold "€ 1.234,50" amounts.
// Each file is written beside a temporary copy and put in place whole, so
// a failure leaves the previous file as it was. Throws IoError.
void salvaXls(const QString &path, const QVector<QStringList> &righe);
void salvaXlsx(const QString &path, const QVector<QStringList> &righe, const QVector<int> &numeriche,
               const QVector<int> &importi);

}
