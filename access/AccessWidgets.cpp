/*
 * Draws the banner and builds the styled boxes, fields and fonts from which the password windows
 * are put together. The banner takes both its fixed height and its painting from the same layout
 * routine, so the two agree. The field wrapper takes over a frame and an edit, and shows or hides
 * the frame as focus events of the edit pass through its filter. A window first calls
 * setUpAccessWindow, fills the panel it gets back, and centres itself once its size is fixed.
 */
#include "access/AccessWidgets.h"

#include "app/PageWindow.h"
#include "app/PictureButton.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace AccessWidgets {

namespace {
constexpr int kBannerWidth = 440;
constexpr int kTop = 10;
constexpr int kPadlockLeft = 14;
// Width of the golden rim left visible on each side of the edit.
constexpr int kHighlightMargin = 4;
const QSize kPadlockSize(84, 100);
}

PadlockBanner::PadlockBanner(const QString &title, const QStringList &lines, QWidget *parent)
    : QWidget(parent), m_title(title), m_lines(lines)
{
    // The measuring needs m_title and m_lines, which the initialiser list has already set. Neither
    // changes later, so this size stays right.
    setFixedSize(kBannerWidth, layout().height);
    // The text is painted rather than held in labels, so assistive tools learn it from these two
    // properties.
    setAccessibleName(title);
    setAccessibleDescription(lines.join(QLatin1Char(' ')));
}

QSize PadlockBanner::sizeHint() const { return {kBannerWidth, layout().height}; }

PadlockBanner::Layout PadlockBanner::layout() const
{
    Layout l;
    // The text column starts at 14 + 84 + 18 = 116 and is 440 - 116 - 10 = 314 pixels wide.
    const int textLeft = kPadlockLeft + kPadlockSize.width() + 18;
    const int textWidth = kBannerWidth - textLeft - 10;

    l.titleFont = QFont(QStringLiteral("Verdana"));
    l.titleFont.setBold(true);
    // Stops at the first size that fits; a title too wide even at 12 points stays at 12.
    for (int points = 24; points >= 12; --points) {
        l.titleFont.setPointSize(points);
        if (QFontMetrics(l.titleFont).horizontalAdvance(m_title) <= textWidth)
            break;
    }
    l.titleRect = QRect(textLeft, kTop, textWidth, QFontMetrics(l.titleFont).height());

    // QRect::bottom() is the last row inside the rectangle: a title 30 high starting at 10 ends at
    // 39, so the lines start at 49.
    int y = l.titleRect.bottom() + 10;
    for (int i = 0; i < m_lines.size(); ++i) {
        QFont f(QStringLiteral("Verdana"));
        f.setPointSize(9);
        // The last of several lines is the one to remember: it stands out.
        f.setBold(i == m_lines.size() - 1 && m_lines.size() > 1);
        // The height of 1000 is just room to wrap in; the result holds the height really used. A
        // text 28 high moves the next one down by 36.
        const QRect bounds = QFontMetrics(f).boundingRect(QRect(textLeft, y, textWidth, 1000),
                                                         Qt::AlignLeft | Qt::TextWordWrap, m_lines.at(i));
        l.lineFonts.append(f);
        l.lineRects.append(QRect(textLeft, y, textWidth, bounds.height()));
        y += bounds.height() + 8;
    }
    // y already includes the 8 pixel gap after the last line, so 2 more leave 10 below it. The
    // padlock sets a minimum of 10 + 100 + 10 = 120.
    l.height = qMax(kTop + kPadlockSize.height() + 10, y + 2);
    return l;
}

void PadlockBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QPixmap padlock = renderPicture(QStringLiteral(":/access/images/lucchetto.svg"), kPadlockSize,
                                          devicePixelRatioF());
    painter.drawPixmap(QPoint(kPadlockLeft, kTop), padlock);

    const Layout l = layout();
    painter.setFont(l.titleFont);
    // A soft shadow keeps the white title readable on the light end of the gradient.
    painter.setPen(QColor(0, 0, 0, 90));
    // The shadow goes first, two pixels down and right, so that the white title covers it.
    painter.drawText(l.titleRect.translated(2, 2), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    painter.setPen(Qt::white);
    painter.drawText(l.titleRect, Qt::AlignLeft | Qt::AlignVCenter, m_title);

    painter.setPen(QColor(0x1c, 0x3a, 0x5e));
    // layout() appends one font and one rectangle per line, so one index serves all three lists.
    for (int i = 0; i < m_lines.size(); ++i) {
        painter.setFont(l.lineFonts.at(i));
        painter.drawText(l.lineRects.at(i), Qt::AlignLeft | Qt::TextWordWrap, m_lines.at(i));
    }
}

HighlightedField::HighlightedField(QFrame *highlight, QLineEdit *edit, QWidget *parent)
    : QWidget(parent), m_highlight(highlight), m_edit(edit)
{
    // Reparenting hands both widgets to this one, which deletes them with itself; the caller's
    // pointers are then plain references.
    m_highlight->setParent(this);
    m_edit->setParent(this);
    // The frame fills the whole widget and would cover the edit if it were stacked above it.
    m_highlight->lower();
    m_highlight->hide();
    m_edit->installEventFilter(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize HighlightedField::sizeHint() const
{
    const QSize edit = m_edit->sizeHint();
    return {edit.width() + 2 * kHighlightMargin, edit.height() + 2 * kHighlightMargin};
}

void HighlightedField::resizeEvent(QResizeEvent *)
{
    // No layout manages the children, so they are placed by hand. At 300 by 44 the edit gets 292
    // by 36, starting at (4, 4).
    m_highlight->setGeometry(rect());
    m_edit->setGeometry(rect().adjusted(kHighlightMargin, kHighlightMargin, -kHighlightMargin,
                                        -kHighlightMargin));
}

bool HighlightedField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn)
            m_highlight->show();
        else if (event->type() == QEvent::FocusOut)
            m_highlight->hide();
    }
    // The focus event is observed and not consumed, so the edit still handles it.
    return QWidget::eventFilter(watched, event);
}

QWidget *setUpAccessWindow(PageWindow *window, const QString &caption)
{
    window->setWindowTitle(caption);
    // Set before the window is shown, because changing the flags of a visible window hides it.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->setWindowIcon(QIcon(QStringLiteral(":/app/images/icona.svg")));
    window->setGradient(QColor(0x46, 0x82, 0xB4), Qt::white);

    auto *panel = new QWidget(window);
    panel->setObjectName(QStringLiteral("panContainer"));
    // Callers cast the panel's layout back to QVBoxLayout, so this type must stay. They also place
    // the panel in a layout of their own.
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return panel;
}

QFrame *gradientBox(const QString &name, const QColor &top, const QColor &bottom, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(name);
    // The object name limits the rule to this box. QLabel derives from QFrame, so a bare QFrame
    // selector would give the labels inside a border and gradient too.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid rgba(255, 255, 255, 150); border-radius: 8px;"
                                      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %2, stop:1 %3); }")
                           .arg(name, top.name(), bottom.name()));
    return box;
}

QFrame *highlightFrame(const QString &name, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: #ffd700; border: 1px solid #d4a800;"
                                        " border-radius: 5px; }")
                             .arg(name));
    return frame;
}

QLineEdit *passwordEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(15);
    font.setBold(true);
    edit->setFont(font);
    edit->setMinimumHeight(36);
    return edit;
}

QFont labelFont()
{
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(10);
    font.setBold(true);
    return font;
}

QFont buttonFont()
{
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(10);
    return font;
}

void centreOnScreen(QWidget *window)
{
    // The window needs its final size by now. With 1920 by 1040 available from the origin, a 500
    // by 400 window goes to (959 - 249, 519 - 199) = (710, 320). Without a screen it stays where
    // it is.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

}
