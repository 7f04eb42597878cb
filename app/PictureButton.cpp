#include "app/PictureButton.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

QPixmap renderPicture(const QString &resource, const QSize &size, qreal dpr)
{
    if (dpr <= 0)
        dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(size * dpr);
    pixmap.fill(Qt::transparent);
    if (resource.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(resource);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    } else {
        QImage image(resource);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pixmap.rect(), image);
    }
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

PictureButton::PictureButton(const QString &resource, const QSize &size, QWidget *parent)
    : PictureButton(parent)
{
    setPicture(resource, size);
}

PictureButton::PictureButton(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    setAlignment(Qt::AlignCenter);
}

void PictureButton::setPicture(const QString &resource, const QSize &size)
{
    setPixmap(renderPicture(resource, size));
    setFixedSize(size);
}

void PictureButton::setHint(const QString &hint)
{
    m_hint = hint;
    setToolTip(hint);
}

void PictureButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_down = true;
    emit pressed();
}

void PictureButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool wasDown = m_down;
    m_down = false;
    emit released();
    if (wasDown && rect().contains(event->position().toPoint()))
        emit clicked();
}

void PictureButton::mouseMoveEvent(QMouseEvent *event)
{
    QLabel::mouseMoveEvent(event);
    emit hovered(m_hint);
}

void PictureButton::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    emit hovered(m_hint);
}
