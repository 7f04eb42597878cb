#pragma once
#include "app/DialogWindow.h"

class PictureButton;
class QFrame;
class QLabel;
class QPushButton;

// The information window, with a link that starts a mail to the maker.
class TfrmInfo : public DialogWindow
{
    Q_OBJECT
public:
    explicit TfrmInfo(QWidget *owner);

    // What the mail link hands to the shell: the whole mailto link in
    // double quotes, subject and body as written.
    static QString mailTarget();

    QFrame *shpSfondo = nullptr;
    QLabel *imgLogo = nullptr;
    QLabel *lblTitolo = nullptr;
    QLabel *imgUtente = nullptr;
    QLabel *imgWarning = nullptr;
    QPushButton *btnChiudi = nullptr;
    PictureButton *imgEmail = nullptr;
    PictureButton *lnkWeb = nullptr;

public slots:
    void btnChiudiClick();
};
