/*
 * Lays out a meal voucher as a report template and fills it with one voucher's data. The page
 * holds two parts side by side: the main voucher, and a narrower stub that repeats most of its
 * fields under names ending in _A. CreaModelloBiglietto must run first, since RiempiBiglietto
 * finds the objects by the names given there. Objects added later lie over earlier ones, so each
 * background is added before the text or box it carries.
 */
#include "printing/ModelloBiglietto.h"


using namespace Report;

namespace {

const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kOrange(0xFF, 0xA5, 0x00);
const QColor kBeige(0xF5, 0xF5, 0xDC);
const QColor kCrimson(0xDC, 0x14, 0x3C);
const QColor kNavy(0x00, 0x00, 0x80);

// Bold unless told otherwise; only the conditions line, txtScritta, asks for the regular weight.
FontSpec arial(double points, bool bold = true)
{
    FontSpec font;
    font.family = QStringLiteral("Arial");
    font.pointSize = points;
    font.bold = bold;
    return font;
}

// Converts nothing: it marks the four numbers as millimetres, given as left, top, width and height
// rather than as two corners.
QRectF mm(double left, double top, double width, double height) { return QRectF(left, top, width, height); }

// Never reaches paper: the logo always replaces it.
QImage designPicture()
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(0xD3, 0xD3, 0xD3));
    return image;
}

}

// Builds the layout with sample texts. Those in the txt boxes are replaced at filling, while the
// Memo captions are printed as they stand here.
Report::Template CreaModelloBiglietto()
{
    Template rep(QStringLiteral("repBiglietto"), QStringLiteral("Buono Pasto"));
    rep.setPaper(QSizeF(210, 297));
    rep.setOrientation(QPageLayout::Portrait);
    // The layout brings its own border: the frames start at 10 mm and the stub ends at 146 + 54 =
    // 200 on a page 210 wide.
    rep.setMarginMm(0);

    const auto L = HAlign::Left;
    const auto C = HAlign::Centre;
    const auto VC = VAlign::Centre;
    const auto VB = VAlign::Bottom;

    // Outlines lie inside their rectangles: the employee frame reaches one line
    // width under the stub frame, which covers its right outline with its own
    // left one, so that the two parts share a single dividing line.
    rep.add(rectangle(QStringLiteral("shpBuono"), mm(10, 10, 136 + 25.4 / 96, 54), kWhite, kBlack));
    // The 44 mm square fills the height between the orange bands: the header ends at 11 + 3 = 14,
    // the logo runs from 15 to 59, and the footer starts at 60.
    Object logo = pictureBox(QStringLiteral("imgFoto"), mm(11, 15, 44, 44));
    logo.picture = designPicture();
    rep.add(logo);
    rep.add(rectangle(QStringLiteral("shpHeader"), mm(11, 11, 133.8, 3), kOrange, kOrange));
    rep.add(rectangle(QStringLiteral("shpFooter"), mm(11, 60, 133.8, 3), kOrange, kOrange));
    rep.add(rectangle(QStringLiteral("shpDataScade"), mm(56, 15, 89, 44), kBeige, kBeige));
    // The stub frame. The main frame ends at 10 + 136 + 0.265 = 146.265 mm, this one starts at
    // 146, so it has to be added after it to cover that outline.
    rep.add(rectangle(QStringLiteral("Shape1"), mm(146, 10, 54, 54), kWhite, kBlack));
    rep.add(textBox(QStringLiteral("txtNum"), mm(58, 16, 41, 5), arial(9), kBlack, L, VC,
                    QStringLiteral("Buono n. 000")));
    rep.add(rectangle(QStringLiteral("Shape2"), mm(147, 15, 52, 44), kBeige, kBeige));
    // White panel on the beige one, which must already be there. The texts over it start at 59 and
    // are 83 wide, leaving 1 mm free on either side.
    rep.add(rectangle(QStringLiteral("shpDataRil"), mm(58, 28, 85, 16), kWhite, kWhite));
    rep.add(rectangle(QStringLiteral("Shape3"), mm(147, 11, 52, 3), kOrange, kOrange));
    rep.add(rectangle(QStringLiteral("Shape4"), mm(147, 60, 52, 3), kOrange, kOrange));
    rep.add(textBox(QStringLiteral("txtEvento"), mm(59, 29, 83, 8), arial(16), kCrimson, C, VC,
                    QStringLiteral("Buono pasto € 00,00")));
    rep.add(textBox(QStringLiteral("txtLuogo"), mm(59, 38, 83, 4), arial(9), kBlack, C, VC,
                    QStringLiteral("SPENDIBILE PRESSO")));
    rep.add(rectangle(QStringLiteral("Shape5"), mm(58, 49, 85, 5), kWhite, kCrimson));
    rep.add(rectangle(QStringLiteral("Shape6"), mm(102, 20, 41, 6), kWhite, kCrimson));
    rep.add(textBox(QStringLiteral("txtPosto"), mm(59, 49.4, 83, 4), arial(8), kBlack, C, VC,
                    QStringLiteral("Nome beneficiario")));
    rep.add(textBox(QStringLiteral("txtSpettatore"), mm(103, 20.6, 39, 5), arial(10), kBlack, C, VB,
                    QStringLiteral("GG/MM/AAAA")));
    rep.add(textBox(QStringLiteral("Memo1"), mm(58, 45, 85, 3.4), arial(6), kNavy, C, VB,
                    QStringLiteral("BENEFICIARIO")));
    rep.add(textBox(QStringLiteral("Memo2"), mm(102, 16, 41, 3.4), arial(6), kNavy, C, VB,
                    QStringLiteral("DATA SCADENZA")));
    rep.add(textBox(QStringLiteral("txtScritta"), mm(57, 55, 87, 4), arial(7, false), kNavy, C, VC,
                    QStringLiteral("CONDIZIONI DI UTILIZZO")));
    rep.add(textBox(QStringLiteral("txtPrezzo"), mm(58, 21.8, 41, 4), arial(8), kNavy, L, VC,
                    QStringLiteral("Valido dal GG/MM/AAAA")));
    rep.add(textBox(QStringLiteral("txtNum_A"), mm(148, 16, 50, 5), arial(9), kBlack, C, VC,
                    QStringLiteral("Buono pasto n. 000")));
    rep.add(textBox(QStringLiteral("txtPrezzo_A"), mm(148, 22, 50, 4), arial(8), kNavy, C, VC,
                    QStringLiteral("Valido dal GG/MM/AAAA")));
    rep.add(rectangle(QStringLiteral("Shape7"), mm(148, 32, 50, 6), kWhite, kCrimson));
    rep.add(textBox(QStringLiteral("Memo5"), mm(148, 28, 50, 3.4), arial(6), kNavy, C, VB,
                    QStringLiteral("DATA SCADENZA")));
    rep.add(textBox(QStringLiteral("txtSpettatore_A"), mm(149, 32.6, 48, 5), arial(8), kBlack, C, VC,
                    QStringLiteral("GG/MM/AAAA")));
    rep.add(textBox(QStringLiteral("txtEvento_A"), mm(148, 40, 50, 4), arial(8), kCrimson, C, VC,
                    QStringLiteral("Buono pasto € 0,00")));
    rep.add(textBox(QStringLiteral("txtLuogo_A"), mm(148, 44, 50, 4), arial(6), kBlack, C, VC,
                    QStringLiteral("SPENDIBILE PRESSO")));
    rep.add(rectangle(QStringLiteral("Shape8"), mm(148, 53, 50, 5), kWhite, kCrimson));
    rep.add(textBox(QStringLiteral("Memo9"), mm(148, 49, 50, 3.4), arial(6), kNavy, C, VB,
                    QStringLiteral("BENEFICIARIO")));
    rep.add(textBox(QStringLiteral("txtPosto_A"), mm(149, 53.6, 48, 4), arial(7), kBlack, C, VC,
                    QStringLiteral("Nome beneficiario")));
    return rep;
}

// Writes the same set of objects whatever the data, so a template filled again keeps no text of
// the voucher before. Object names are plain strings here: one renamed in CreaModelloBiglietto
// must be renamed here too.
void RiempiBiglietto(Report::Template &repBiglietto, const DatiBiglietto &dati)
{
    repBiglietto.setPicture(QStringLiteral("imgFoto"), dati.logo);
    // Values are joined to their prefix as received, with no formatting: a numero of 12 gives "N.
    // 12", and an empty one leaves the prefix alone.
    const QString numero = QStringLiteral("N. ") + dati.numero;
    repBiglietto.setText(QStringLiteral("txtNum"), numero);
    repBiglietto.setText(QStringLiteral("txtNum_A"), numero);
    const QString inizio = QStringLiteral("Valido dal ") + dati.inizioValidita;
    repBiglietto.setText(QStringLiteral("txtPrezzo"), inizio);
    repBiglietto.setText(QStringLiteral("txtPrezzo_A"), inizio);
    const QString valore = QStringLiteral("Buono pasto € ") + dati.valore;
    repBiglietto.setText(QStringLiteral("txtEvento"), valore);
    repBiglietto.setText(QStringLiteral("txtEvento_A"), valore);
    repBiglietto.setText(QStringLiteral("txtLuogo"), dati.luogo);
    repBiglietto.setText(QStringLiteral("txtLuogo_A"), dati.luogo);
    // The object names do not tell the content: txtSpettatore takes the expiry date, txtPosto the
    // beneficiary, and txtPrezzo above the first day of validity.
    repBiglietto.setText(QStringLiteral("txtSpettatore"), dati.fineValidita);
    repBiglietto.setText(QStringLiteral("txtSpettatore_A"), dati.fineValidita);
    repBiglietto.setText(QStringLiteral("txtPosto"), dati.beneficiario);
    repBiglietto.setText(QStringLiteral("txtPosto_A"), dati.beneficiario);
    // The conditions, like the logo, appear on the main part only; the stub has no object for
    // them.
    repBiglietto.setText(QStringLiteral("txtScritta"), dati.condizioni);
}
