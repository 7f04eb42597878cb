#pragma once
#include <QStringList>
#include <QWidget>

class PageWindow;
class QFrame;
class QLineEdit;

// Pieces the two access windows share.
namespace AccessWidgets {

// The picture at the top of an access window: a padlock, a title and a few
// lines of text, painted in one piece.
class PadlockBanner : public QWidget
{
public:
    PadlockBanner(const QString &title, const QStringList &lines, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QStringList lines() const { return m_lines; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Where the title and each line go; the title font shrinks until it fits.
    struct Layout {
        QFont titleFont;
        QRect titleRect;
        QList<QFont> lineFonts;
        QList<QRect> lineRects;
        int height = 0;
    };
    Layout layout() const;

    QString m_title;
    QStringList m_lines;
};

// Holds an edit with its highlight frame behind it; the frame shows while
// the edit has the keyboard focus.
class HighlightedField : public QWidget
{
public:
    HighlightedField(QFrame *highlight, QLineEdit *edit, QWidget *parent);
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFrame *m_highlight;
    QLineEdit *m_edit;
};

// Gives an access window its caption, frame without title-bar buttons, icon
// and background, and returns its centred panel with a vertical layout.
QWidget *setUpAccessWindow(PageWindow *window, const QString &caption);

QFrame *gradientBox(const QString &name, const QColor &top, const QColor &bottom, QWidget *parent);
QFrame *highlightFrame(const QString &name, QWidget *parent);
QLineEdit *passwordEdit(const QString &name, QWidget *parent);
QFont labelFont();
QFont buttonFont();
// Places a fixed-size window in the middle of the primary screen.
void centreOnScreen(QWidget *window);

}
