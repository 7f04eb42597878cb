#pragma once
#include "report/ReportTemplate.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The printed list of record lines under a title, on landscape A4 sheets,
// as the search and the unpaid-voucher windows print it: the sheets only;
// printing them is StampaElenco.h.

// Height of one list line on paper, in 1/96 inch.
constexpr double kAltezzaRigaElenco = 12.822;

Report::Template CreaModelloRiepilogo();

// Sets title, lines, heights and the footer's date afresh.
void RiempiRiepilogo(Report::Template &rep, const QString &titolo, const QStringList &righe, const QDate &data);

// The sheets as they will be printed.
Report::Prepared PreparaElenco(const QString &titolo, const QStringList &righe,
                               const QDate &data = QDate::currentDate());
