#pragma once
#include "report/ReportTemplate.h"

#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>

// The printed summary of values: landscape A4, the title, the chart of the
// months, the table as lines of columns, the date of printing.
namespace StampaRiepilogoValori {

// The chart's place on the page, in mm: the whole width inside the margins.
QSizeF misuraGrafico();

Report::Prepared prepara(const QString &titolo, const QImage &grafico, const QStringList &righe,
                         const QDate &data = QDate::currentDate());

}
