/*
 * Builds the printed list as a template of title, body and footer bands, then fills it and
 * prepares the sheets. The two steps meet only through object names such as txtRiepilogo and
 * MasterData, so a name changed in one must change in the other.
 */
#include "search/ModelloElenco.h"

#include "report/PaginaRiepilogo.h"
#include "text/LocaleSettings.h"

using namespace Report;

namespace {

const QString kDate = QStringLiteral("[DATE]");

QRectF units(double left, double top, double width, double height)
{
    return QRectF(unitsToMm(left), unitsToMm(top), unitsToMm(width), unitsToMm(height));
}

}

Report::Template CreaModelloRiepilogo()
{
    Template rep = PaginaRiepilogo::pagina(QStringLiteral("Riepilogo dati"));
    rep.addBand(PaginaRiepilogo::titolo(unitsToMm(30.23624), units(7.55906, 3.77953, 1031.81169, 18.89765),
                                        QStringLiteral("Riepilogo")));

    Band data;
    data.name = QStringLiteral("MasterData");
    // Holds only until RiempiRiepilogo sets the height from the number of lines.
    data.heightMm = 28;
    data.canSplit = true;
    Object txtRiepilogo = textBox(QStringLiteral("txtRiepilogo"), QRectF(unitsToMm(11.33859), 0, unitsToMm(1031.81169), 27),
                                  font(QStringLiteral("Courier New"), 8, false), Qt::black, HAlign::Left,
                                  VAlign::Centre, QString());
    txtRiepilogo.kind = Kind::Memo;
    // The same constant sizes the box in RiempiRiepilogo; with two different values the text would
    // no longer fit its box.
    txtRiepilogo.lineHeightMm = unitsToMm(kAltezzaRigaElenco);
    data.objects.append(txtRiepilogo);
    rep.addBand(data);

    rep.addBand(PaginaRiepilogo::piede(unitsToMm(30.23624), units(11.33859, 7.55906, 1028.03216, 18.89765), kDate));
    return rep;
}

void RiempiRiepilogo(Report::Template &rep, const QString &titolo, const QStringList &righe, const QDate &data)
{
    rep.setText(QStringLiteral("txtTitolo"), titolo);
    rep.setLines(QStringLiteral("txtRiepilogo"), righe);
    // 100 lines take 1282.2 units, and the band around them 1292.2.
    const double altezza = righe.size() * kAltezzaRigaElenco;
    rep.setHeightMm(QStringLiteral("txtRiepilogo"), unitsToMm(altezza));
    rep.setHeightMm(QStringLiteral("MasterData"), unitsToMm(altezza + 10));
    // Composed from the full wording each time, so a template filled before takes a new date too.
    rep.setText(QStringLiteral("txtPagina"),
                QString(QStringLiteral("Stampa eseguita in data ") + kDate).replace(kDate, LocaleSettings::shortDate(data)));
}

Report::Prepared PreparaElenco(const QString &titolo, const QStringList &righe, const QDate &data)
{
    Template rep = CreaModelloRiepilogo();
    RiempiRiepilogo(rep, titolo, righe, data);
    return prepare(rep);
}
