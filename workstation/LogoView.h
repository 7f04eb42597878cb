#pragma once
#include "archive/LogoStore.h"

#include <QImage>
#include <QLabel>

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

// A picture the user picked as a logo. The decoder follows the file's
// extension; *known is false when no decoder exists for it. A file that
// cannot be read or decoded gives a null image and says why in *problem.
// A large picture comes scaled down to the logo's largest size; transparent
// parts are laid on white, as the stored JPEG will have them.
QImage loadPickedPicture(const QString &path, bool *known, LogoStore::Problem *problem = nullptr);
// The logo picker of the card and of the batch window: the file dialog, then
// the picked file read by loadPickedPicture. scelto is false when the user
// picked nothing or a file of no known picture kind; otherwise immagine is
// the picture, or null with problema saying why.
struct LogoScelto
{
    bool scelto = false;
    QImage immagine;
    LogoStore::Problem problema = LogoStore::Problem::None;
};
LogoScelto scegliLogo(QWidget *owner);

// The warning for a picked picture that cannot be a logo (loadPickedPicture
// gave a null image), on the card and in the batch window alike.
QString messaggioLogoInutilizzabile(LogoStore::Problem problem);
