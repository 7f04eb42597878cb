#include "workstation/LogoView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

QImage blankLogoImage()
{
    QImage image(244, 244, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/workstation/images/logo_bianco.svg"));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

LogoView::LogoView(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

void LogoView::setImage(const QImage &image)
{
    m_image = image;
    refresh();
}

void LogoView::refresh()
{
    if (m_image.isNull() || width() <= 0 || height() <= 0) {
        setPixmap(QPixmap());
        return;
    }
    const qreal dpr = devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(
        m_image.scaled(size() * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(dpr);
    setPixmap(pixmap);
}

void LogoView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void LogoView::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refresh();
}
