#pragma once
#include <QString>

class QLabel;
class QWidget;

// The blue bar of the windows: a top-to-bottom gradient, white bold text,
// round corners. A window's title bar is one; the start window's big buttons
// and the backup buttons wear the same style on a picture button.
namespace FasciaBlu {

// The bar's style sheet for a QLabel. famiglie: the CSS font families, as
// written ("'Verdana'"); punti: the text's size in points; aggiunta: the
// declarations a bar adds ("letter-spacing: 2px;"), empty for none.
QString stile(const QString &famiglie, int punti, const QString &aggiunta = QString());

// A window's title bar: the text centred, spaced capitals, the height fixed.
QLabel *titolo(const QString &testo, int altezza, int punti, QWidget *parent);

}
