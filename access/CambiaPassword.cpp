#include "access/CambiaPassword.h"

#include "access/Password.h"
#include "app/PageWindows.h"

#include <QLabel>
#include <QLineEdit>

TfrmCambiaPassword::TfrmCambiaPassword() { setWindowTitle(QStringLiteral(" Cambia password")); }

bool TfrmCambiaPassword::FormClose()
{
    TfrmPassword *login = PageWindows::instance().frmPassword;
    login->txtPassword->clear();
    login->lblMemory->clear();
    login->showPage();
    login->txtPassword->setFocus();
    return true;
}
