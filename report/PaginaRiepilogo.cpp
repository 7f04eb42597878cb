/*
 * Builds the frame of a summary page: an empty landscape template plus a title band and a closing
 * band, both made by fascia() as one coloured text box in a band. The caller adds the bands to the
 * template in printing order.
 */
#include "report/PaginaRiepilogo.h"

using namespace Report;

namespace PaginaRiepilogo {

namespace {

const QColor kSlateGrey(0x70, 0x80, 0x90);

Band fascia(const QString &banda, double altezzaMm, const QString &casella, const QRectF &riquadro, double punti,
            const QString &testo)
{
    Band band;
    band.name = banda;
    band.heightMm = altezzaMm;
    Object box = textBox(casella, riquadro, font(QStringLiteral("Verdana"), punti, true), Qt::white, HAlign::Centre,
                         VAlign::Centre, testo);
    box.background = kSlateGrey;
    band.objects.append(box);
    return band;
}

}

Template pagina(const QString &nome)
{
    Template rep(nome, nome);
    // The paper is given upright; the landscape setting makes the template swap the sides to 297 x
    // 210.
    rep.setPaper(QSizeF(210, 297));
    rep.setOrientation(QPageLayout::Landscape);
    rep.setMarginMm(10);
    return rep;
}

Band titolo(double altezzaMm, const QRectF &riquadro, const QString &titolo)
{
    return fascia(QStringLiteral("ReportTitle"), altezzaMm, QStringLiteral("txtTitolo"), riquadro, 9, titolo);
}

// An ordinary band: prepare() places it where it was added, not on every sheet.
Band piede(double altezzaMm, const QRectF &riquadro, const QString &data)
{
    return fascia(QStringLiteral("Footer"), altezzaMm, QStringLiteral("txtPagina"), riquadro, 8,
                  QStringLiteral("Stampa eseguita in data ") + data);
}

}
