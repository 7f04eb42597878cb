#pragma once
#include <QImage>
#include <QLabel>

#include "archive/LogoScelto.h"

// The voucher's logo: a picture shown scaled to fit its square, clickable.
class LogoView : public QLabel
{
    Q_OBJECT
public:
    explicit LogoView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    QImage image() const { return m_image; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    QImage m_image;
};

// The placeholder shown when a record has no logo: 244 x 244, transparent corners.
QImage blankLogoImage();

// The logo picker of the card and of the batch window: the file dialog, then
// the picked file read by LogoScelto::leggi. scelto is false when the user
// picked nothing or a file of no known picture kind; otherwise immagine is
// the picture, or null with problema saying why.
struct LogoPreso
{
    bool scelto = false;
    QImage immagine;
    LogoScelto::Problema problema = LogoScelto::Problema::Nessuno;
};
LogoPreso scegliLogo(QWidget *owner);

// The warning for a picked picture that cannot be a logo, on the card and in
// the batch window alike.
QString messaggioLogoInutilizzabile(LogoScelto::Problema problema);
