/*
 * Gives the program's modal windows their common behaviour: a gradient background, a size fixed at
 * opening, a centred position and an optional block on Esc. Subclasses set colours and options in
 * their constructors, and showEvent applies size and position when the window opens.
 */
#include "app/DialogWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>

DialogWindow::DialogWindow(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setModal(true);
}

void DialogWindow::setGradient(const QColor &top, const QColor &bottom)
{
    m_top = top;
    m_bottom = bottom;
    update();
}

void DialogWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restore; centring again
    // would undo a move by the user.
    if (event->spontaneous())
        return;
    setFixedSize(size());
    QRect area;
    if (m_centreOnOwner && parentWidget() && parentWidget()->isVisible())
        area = parentWidget()->window()->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // For a 400x300 dialog on an area of 1000x800 at the origin, the centres are (499,399) and
    // (199,149), so it moves to (300,250).
    if (area.isValid())
        move(area.center() - rect().center());
}

void DialogWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, m_top);
    gradient.setColorAt(1, m_bottom);
    painter.fillRect(rect(), gradient);
}

void DialogWindow::keyPressEvent(QKeyEvent *event)
{
    // Accepting the key without passing it on keeps QDialog from rejecting the dialog.
    if (!m_escapeCloses && event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
