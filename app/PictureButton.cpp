/*
 * Draws an image at the screen's scale and makes a label behave as a button. Mouse and keyboard
 * end in the same pressed, released and clicked signals; m_down carries a left press over to its
 * release, and the hint text travels with hovered. The keyboard takes part only once
 * setKeyboardReachable lets the picture have focus.
 */
#include "app/PictureButton.h"

#include <QGuiApplication>
#include <QKeyEvent>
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
    // At scale 1.5 a 28x28 picture gets 42x42 pixels. The ratio is set only after painting, so
    // that the painter works in real pixels; set earlier, the bitmap branch would draw too large.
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
    // Without tracking, moves arrive only while a button is held, and hovered would miss the rest.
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
    // A click needs a left press here and a release inside; released is emitted even when the
    // mouse was dragged off.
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

void PictureButton::setKeyboardReachable(bool reachable)
{
    setFocusPolicy(reachable ? Qt::TabFocus : Qt::NoFocus);
    update();
}

void PictureButton::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // The keypad's Enter carries KeypadModifier, so that one is masked out. Repeats of a held key
    // are swallowed, which gives one click per press.
    if (hasFocus() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        if (!event->isAutoRepeat()) {
            emit pressed();
            emit released();
            emit clicked();
        }
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void PictureButton::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0xFF, 0x8C, 0x00), 2, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Inset by 1, half the pen's width, so that the stroke is not clipped at the edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}
