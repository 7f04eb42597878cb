#pragma once
#include "app/DialogWindow.h"

class PictureButton;
class QLabel;
class QPushButton;

// The maker's notice, opened on request from the start window, with a link
// to the maker's web site.
class TfrmSplash : public DialogWindow
{
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget *owner);

    // The web site as the shell gets it: a plain address, no quotes.
    static QString webTarget();

    QLabel *imgLogo = nullptr;
    PictureButton *imgWeb = nullptr;
    PictureButton *lnkWeb = nullptr;
    QPushButton *btnChiudi = nullptr;

public slots:
    void btnChiudiClick();
};
