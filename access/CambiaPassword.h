#pragma once
#include "app/PageWindow.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
namespace AccessWidgets {
class PadlockBanner;
}

// Change-password window, reached from the login window before logging in.
class TfrmCambiaPassword : public PageWindow
{
    Q_OBJECT
public:
    TfrmCambiaPassword();

    QFrame *shpSfondo = nullptr;
    AccessWidgets::PadlockBanner *imgLogo = nullptr;
    QLabel *lblRigo05 = nullptr;
    QFrame *effPasswordOld = nullptr;
    QLineEdit *txtPasswordOld = nullptr;
    QLabel *lblRigo06 = nullptr;
    QFrame *effPasswordNew = nullptr;
    QLineEdit *txtPasswordNew = nullptr;
    QLabel *lblRigo07 = nullptr;
    QFrame *effConferma = nullptr;
    QLineEdit *txtConferma = nullptr;
    QPushButton *cmdEsci = nullptr;
    QPushButton *cmdOK = nullptr;
    // Scratch place of the change; kept empty so that no password is left
    // lying in the window.
    QLabel *lblMemory = nullptr;

public slots:
    void cmdOKClick();
    void cmdEsciClick();

protected:
    void FormShow() override;
    bool FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateOK();
};
