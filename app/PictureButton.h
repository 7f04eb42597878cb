#pragma once
#include <QLabel>
#include <QString>

// A clickable picture with the hand cursor, as the program's tool bars and
// tiles use. Reports press, release, click and the mouse moving over it.
class PictureButton : public QLabel
{
    Q_OBJECT
public:
    // resource: an image in the program's resources (SVG or bitmap).
    explicit PictureButton(const QString &resource, const QSize &size, QWidget *parent = nullptr);
    PictureButton(QWidget *parent = nullptr);

    void setPicture(const QString &resource, const QSize &size);
    void setHint(const QString &hint);
    QString hint() const { return m_hint; }
    // Lets tests and keyboard shortcuts press the picture.
    void click() { emit clicked(); }
    // Puts the picture in the Tab chain: Space or Enter then presses it, and a
    // frame shows where the focus is. Off by default, as for any picture.
    void setKeyboardReachable(bool reachable = true);

signals:
    void clicked();
    void pressed();
    void released();
    void hovered(const QString &hint);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_hint;
    bool m_down = false;
};

// Renders an image resource (SVG or bitmap) at the given size and the
// screen's scale.
QPixmap renderPicture(const QString &resource, const QSize &size, qreal devicePixelRatio = 0);
