#pragma once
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
