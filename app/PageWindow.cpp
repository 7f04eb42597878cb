/*
 * Provides what the long-lived pages share: showing and raising, the gradient, and the FormShow
 * and FormClose hooks. Qt's show and close events drive the hooks, so subclasses override those
 * and leave the events alone.
 */
#include "app/PageWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QLinearGradient>
#include <QPainter>
#include <QShowEvent>

PageWindow::PageWindow(QWidget *parent) : QWidget(parent, Qt::Window) {}

void PageWindow::showPage()
{
    if (m_maximised) {
        // Without a window manager a maximise request is ignored: fill the screen anyway.
        if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
            setGeometry(screen->availableGeometry());
        showMaximized();
    }
    else
        show();
    // For a page already visible show() brings no new show event, so FormShow does not run again;
    // these two calls still bring it forward.
    raise();
    activateWindow();
}

void PageWindow::setGradient(const QColor &top, const QColor &bottom)
{
    m_top = top;
    m_bottom = bottom;
    update();
}

void PageWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void PageWindow::closeEvent(QCloseEvent *event)
{
    // Accepting only hides the page unless Qt::WA_DeleteOnClose is set, so it can be shown again.
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

void PageWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, m_top);
    gradient.setColorAt(1, m_bottom);
    painter.fillRect(rect(), gradient);
}
