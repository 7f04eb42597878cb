#pragma once
#include "app/DialogWindow.h"
#include "program/HelpTopics.h"

#include <functional>

class PictureButton;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The help window: one topic's title and text, and a link to the help
// document. Its opener fills it before showing it (see ApriGuida).
class TfrmGuida : public DialogWindow
{
    Q_OBJECT
public:
    explicit TfrmGuida(QWidget *owner);

    // The topic text with its CR LF pairs, as the opener set it.
    QString testoGuida() const { return m_testo; }
    void setTestoGuida(const QString &text);

    QFrame *shpSfondo = nullptr;
    QLabel *imgLogo = nullptr;
    QLabel *lblTitolo = nullptr;
    QPlainTextEdit *txtGuida = nullptr;
    PictureButton *imgPDF = nullptr;
    PictureButton *lnkWeb = nullptr;
    QPushButton *btnChiudi = nullptr;

public slots:
    void btnChiudiClick();

private:
    QString m_testo;
};

// Opens the help window on topic, owned by owner, and returns when it closes.
void ApriGuida(QWidget *owner, HelpTopic topic);
// F1 anywhere in window opens the help on topic.
void GuidaConF1(QWidget *window, HelpTopic topic);

// The colours of a link text while the mouse button is down and at rest.
QColor linkPressedColour();
QColor linkColour();
// A link text with its icon: pressing either turns the text orange,
// releasing turns it back, a click hands target() to the shell.
void wireShellLink(PictureButton *link, PictureButton *icon, std::function<QString()> target);
