#pragma once
#include "report/ReportTemplate.h"

// The page the program's summaries and lists print on: A4 landscape with
// 10 mm margins, a title on top and the day of printing at the foot, both in
// white bold Verdana on slate grey. The bands between are each report's own.
namespace PaginaRiepilogo {

// The empty page; nome is the template's name and the print job's title.
Report::Template pagina(const QString &nome);
// The band "ReportTitle" of that height, its box "txtTitolo" at riquadro
// (millimetres) showing titolo.
Report::Band titolo(double altezzaMm, const QRectF &riquadro, const QString &titolo);
// The band "Footer" of that height, its box "txtPagina" at riquadro showing
// "Stampa eseguita in data " and data.
Report::Band piede(double altezzaMm, const QRectF &riquadro, const QString &data);

}
