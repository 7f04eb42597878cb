#include "riepilogo/StampaRiepilogoValori.h"

#include "text/LocaleSettings.h"

using namespace Report;

namespace StampaRiepilogoValori {

namespace {

const QColor kSlateGrey(0x70, 0x80, 0x90);
constexpr double kLarghezza = 277;      // A4 landscape less two 10 mm margins
constexpr double kAltezzaGrafico = 80;
constexpr double kAltezzaRiga = 12.822 * kUnitMm;

}

QSizeF misuraGrafico() { return QSizeF(kLarghezza - 4, kAltezzaGrafico - 4); }

Prepared prepara(const QString &titolo, const QImage &grafico, const QStringList &righe, const QDate &data)
{
    Template rep(QStringLiteral("Riepilogo valori"), QStringLiteral("Riepilogo valori"));
    rep.setPaper(QSizeF(210, 297));
    rep.setOrientation(QPageLayout::Landscape);
    rep.setMarginMm(10);

    Band title;
    title.name = QStringLiteral("ReportTitle");
    title.heightMm = 8;
    Object txtTitolo = textBox(QStringLiteral("txtTitolo"), QRectF(2, 1, kLarghezza - 4, 5),
                               font(QStringLiteral("Verdana"), 9, true), Qt::white, HAlign::Centre,
                               VAlign::Centre, titolo);
    txtTitolo.background = kSlateGrey;
    title.objects.append(txtTitolo);
    rep.addBand(title);

    Band chart;
    chart.name = QStringLiteral("Grafico");
    chart.heightMm = kAltezzaGrafico;
    Object imgGrafico = pictureBox(QStringLiteral("imgGrafico"), QRectF(QPointF(2, 2), misuraGrafico()));
    imgGrafico.picture = grafico;
    chart.objects.append(imgGrafico);
    rep.addBand(chart);

    Band table;
    table.name = QStringLiteral("MasterData");
    table.heightMm = righe.size() * kAltezzaRiga + 4;
    table.canSplit = true;
    Object txtTabella = textBox(QStringLiteral("txtTabella"), QRectF(3, 2, kLarghezza - 4, righe.size() * kAltezzaRiga),
                                font(QStringLiteral("Courier New"), 8, false), Qt::black, HAlign::Left,
                                VAlign::Centre, QString());
    txtTabella.kind = Kind::Memo;
    txtTabella.lineHeightMm = kAltezzaRiga;
    table.objects.append(txtTabella);
    rep.addBand(table);
    rep.setLines(QStringLiteral("txtTabella"), righe);

    Band footer;
    footer.name = QStringLiteral("Footer");
    footer.heightMm = 8;
    Object txtPagina = textBox(QStringLiteral("txtPagina"), QRectF(3, 2, kLarghezza - 5, 5),
                               font(QStringLiteral("Verdana"), 8, true), Qt::white, HAlign::Centre, VAlign::Centre,
                               QStringLiteral("Stampa eseguita in data ") + LocaleSettings::shortDate(data));
    txtPagina.background = kSlateGrey;
    footer.objects.append(txtPagina);
    rep.addBand(footer);
    return prepare(rep);
}

}
