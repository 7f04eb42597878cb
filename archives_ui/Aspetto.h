#pragma once
#include <QString>
#include <QStringList>

class PictureButton;
class QBoxLayout;
class QFrame;
class QLabel;
class QWidget;

// The look the two archive windows share: a steel-blue panel of white boxes,
// the program icon beside a banner of title and instructions, picture buttons.
namespace Aspetto {
// The centred steel-blue panel (bkgSfondo02 is its own background).
QFrame *pannello(QWidget *window, int width);
QFrame *riquadroBianco(QWidget *parent, const QString &name);
// The top row: white square with the program icon, then the banner.
void intestazione(QWidget *parent, QBoxLayout *into, const QString &titolo, const QStringList &righe);
PictureButton *pulsanteGuida(QWidget *parent);
QLabel *manoInGiu(QWidget *parent);
PictureButton *pulsanteImmagine(const QString &name, const QString &picture, const QString &hint,
                                QWidget *parent);
}
