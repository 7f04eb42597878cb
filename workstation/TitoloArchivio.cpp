/*
 * Draws a label's text cut to the width it has, while text() stays whole. Each paint works the cut
 * out afresh, so a resize leaves no stored copy to refresh.
 */
#include "workstation/TitoloArchivio.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

TitoloArchivio::TitoloArchivio(const QString &text, QWidget *parent) : QLabel(text, parent) {}

QString TitoloArchivio::testoMostrato() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize TitoloArchivio::minimumSizeHint() const
{
    // A long name must not widen the band: it is cut short instead.
    const QSize least = QLabel::minimumSizeHint();
    // With margins of 2 on each side and an ellipsis 12 wide, the label may shrink to 16.
    const QMargins margins = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)) + margins.left() + margins.right(), least.height());
}

bool TitoloArchivio::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void TitoloArchivio::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // QLabel's own painting is replaced, not extended, so the frame has to be drawn here.
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), testoMostrato(), foregroundRole());
}
