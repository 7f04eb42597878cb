#pragma once
#include "app/PageWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Login window, the program's main window.
class TfrmPassword : public PageWindow
{
    Q_OBJECT
public:
    TfrmPassword();

    QLineEdit *txtPassword = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdEsci = nullptr;
    QPushButton *btnCambiaPassword = nullptr;
    QLabel *lblMemory = nullptr;

public slots:
    void cmdOKClick();
    void cmdEsciClick();
    void btnCambiaPasswordClick();
};
