#pragma once
#include <QColor>
#include <QWidget>

class Navigatore;

// A window that exists for the whole run and is only shown and hidden.
// Closing runs FormClose, which decides what comes next; returning false
// keeps the window open.
class PageWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PageWindow(QWidget *parent = nullptr);

    // Shows the window (maximised when it is a maximised page) and brings it forward.
    void showPage();
    void setMaximisedPage(bool maximised) { m_maximised = maximised; }
    // Vertical gradient from top to bottom colour behind every child.
    void setGradient(const QColor &top, const QColor &bottom);
    // Where closing and the buttons lead; set once by whoever made the windows.
    void setNavigatore(Navigatore *navigatore) { m_navigatore = navigatore; }

protected:
    virtual void FormShow() {}
    virtual bool FormClose() { return true; }
    Navigatore &navigatore() const { return *m_navigatore; }

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Navigatore *m_navigatore = nullptr;
    bool m_maximised = false;
    QColor m_top = QColor(0x46, 0x82, 0xB4);
    QColor m_bottom = Qt::white;
};
