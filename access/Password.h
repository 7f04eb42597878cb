#pragma once
#include "app/PageWindow.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
namespace AccessWidgets {
class PadlockBanner;
}

// Login window, the program's main window: one password opens the program.
class TfrmPassword : public PageWindow
{
    Q_OBJECT
public:
    TfrmPassword();

    QFrame *shpSfondo = nullptr;
    AccessWidgets::PadlockBanner *imgLogo = nullptr;
    QFrame *shpTitolo = nullptr;
    QLabel *lblRigo05 = nullptr;
    QFrame *effPassword = nullptr;
    QLineEdit *txtPassword = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdEsci = nullptr;
    QPushButton *btnCambiaPassword = nullptr;
    // Scratch place of the check; emptied when a check ends so that no
    // password is left lying in the window.
    QLabel *lblMemory = nullptr;

public slots:
    void cmdOKClick();
    void cmdEsciClick();
    void btnCambiaPasswordClick();

protected:
    void FormShow() override;
    bool FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void txtPasswordChange();
};
