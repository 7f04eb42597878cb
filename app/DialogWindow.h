#pragma once
#include <QColor>
#include <QDialog>

#include "platform_ui/Ui.h"

// A window made for one opening, shown modally through Ui::exec and
// destroyed by its opener. Fixed size, no title-bar buttons.
class DialogWindow : public QDialog
{
    Q_OBJECT
public:
    explicit DialogWindow(QWidget *owner);

    void setGradient(const QColor &top, const QColor &bottom);
    // Centres on the owner when there is one, on the screen otherwise.
    void centreOnOwner(bool onOwner) { m_centreOnOwner = onOwner; }
    // A window that closes through its own buttons only ignores Esc; an edit
    // inside it still takes Esc for itself.
    void setEscapeCloses(bool closes) { m_escapeCloses = closes; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QColor m_top = QColor(0x46, 0x82, 0xB4);
    QColor m_bottom = Qt::white;
    bool m_centreOnOwner = true;
    bool m_escapeCloses = true;
};

// Makes a dialog window owned by owner, runs it modally and destroys it:
// the life of every dialog window of the program.
template <class Dialog, class... Args>
int runDialog(QWidget *owner, Args &...args)
{
    Dialog dialog(owner, args...);
    return Ui::exec(&dialog);
}
