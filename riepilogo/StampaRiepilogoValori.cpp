/*
 * Composes the printed summary from four bands in page order: title, chart, table and foot. The
 * table's height is worked out from its number of lines, and its band may continue on further
 * sheets. The finished template goes to prepare, which does the paging.
 */
#include "riepilogo/StampaRiepilogoValori.h"

#include "report/PaginaRiepilogo.h"
#include "text/LocaleSettings.h"

using namespace Report;

namespace StampaRiepilogoValori {

namespace {

constexpr double kLarghezza = 277;      // A4 landscape less two 10 mm margins
constexpr double kAltezzaGrafico = 80;
// About 3.39 mm, so 30 lines take about 101.8 mm.
constexpr double kAltezzaRiga = 12.822 * kUnitMm;

}

// 273 by 76 mm, which leaves 2 mm free on each side of the picture in its band.
QSizeF misuraGrafico() { return QSizeF(kLarghezza - 4, kAltezzaGrafico - 4); }

Prepared prepara(const QString &titolo, const QImage &grafico, const QStringList &righe, const QDate &data)
{
    Template rep = PaginaRiepilogo::pagina(QStringLiteral("Riepilogo valori"));
    rep.addBand(PaginaRiepilogo::titolo(8, QRectF(2, 1, kLarghezza - 4, 5), titolo));

    Band chart;
    chart.name = QStringLiteral("Grafico");
    chart.heightMm = kAltezzaGrafico;
    Object imgGrafico = pictureBox(QStringLiteral("imgGrafico"), QRectF(QPointF(2, 2), misuraGrafico()));
    imgGrafico.picture = grafico;
    chart.objects.append(imgGrafico);
    rep.addBand(chart);

    Band table;
    table.name = QStringLiteral("MasterData");
    // The extra 4 mm are the 2 above the text, where the box starts, and 2 below it.
    table.heightMm = righe.size() * kAltezzaRiga + 4;
    table.canSplit = true;
    Object txtTabella = textBox(QStringLiteral("txtTabella"), QRectF(3, 2, kLarghezza - 4, righe.size() * kAltezzaRiga),
                                font(QStringLiteral("Courier New"), 8, false), Qt::black, HAlign::Left,
                                VAlign::Centre, QString());
    // The box becomes a memo so that each string has its own line slot; the slot height must be
    // the one used for the band's height.
    txtTabella.kind = Kind::Memo;
    txtTabella.lineHeightMm = kAltezzaRiga;
    table.objects.append(txtTabella);
    rep.addBand(table);
    // setLines finds the box by name in the template, so its band has to be added first.
    rep.setLines(QStringLiteral("txtTabella"), righe);

    rep.addBand(PaginaRiepilogo::piede(8, QRectF(3, 2, kLarghezza - 5, 5), LocaleSettings::shortDate(data)));
    return prepare(rep);
}

}
