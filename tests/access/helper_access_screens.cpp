// Renders the login and change-password windows to PNG files so that their
// look can be checked by eye.  Usage: helper_access_screens <folder>
#include "access/CambiaPassword.h"
#include "access/Password.h"
#include "app/PageWindows.h"
#include "text/LocaleSettings.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Runs the event loop at most ten times while waiting for activation, so a platform that never
// makes the window active can't hang the helper.
void activate(QWidget *window)
{
    window->activateWindow();
    for (int i = 0; i < 10 && !window->isActiveWindow(); ++i)
        QApplication::processEvents();
}
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    LocaleSettings::apply();
    PageWindows &windows = PageWindows::instance();
    windows.createAll();

    windows.showMainWindow();
    activate(windows.frmPassword);
    windows.frmPassword->txtPassword->setText(QStringLiteral("pasto"));
    windows.frmPassword->grab().save(folder + QStringLiteral("/login.png"));

    // Clicking the login window's own button opens the second window the way a user would.
    windows.frmPassword->btnCambiaPassword->click();
    activate(windows.frmCambiaPassword);
    windows.frmCambiaPassword->txtPasswordOld->setText(QStringLiteral("pasto"));
    windows.frmCambiaPassword->txtPasswordNew->setText(QStringLiteral("nuova"));
    windows.frmCambiaPassword->grab().save(folder + QStringLiteral("/cambia.png"));

    // The windows go while app still exists, because Qt widgets must not outlive the QApplication.
    windows.destroyAll();
    return 0;
}
