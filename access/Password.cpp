#include "access/Password.h"

#include "access/CambiaPassword.h"
#include "app/Avvio.h"
#include "app/PageWindows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Placeholder until the access window is built: lets the user straight in.
TfrmPassword::TfrmPassword()
{
    setWindowTitle(QStringLiteral(" Velmora - Autenticazione"));
    auto *layout = new QVBoxLayout(this);
    txtPassword = new QLineEdit(this);
    txtPassword->setEchoMode(QLineEdit::Password);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdEsci = new QPushButton(QStringLiteral("Esci"), this);
    btnCambiaPassword = new QPushButton(QStringLiteral("Cambia password"), this);
    lblMemory = new QLabel(this);
    lblMemory->hide();
    layout->addWidget(txtPassword);
    layout->addWidget(cmdOK);
    layout->addWidget(cmdEsci);
    layout->addWidget(btnCambiaPassword);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmPassword::cmdOKClick);
    connect(cmdEsci, &QPushButton::clicked, this, &TfrmPassword::cmdEsciClick);
    connect(btnCambiaPassword, &QPushButton::clicked, this, &TfrmPassword::btnCambiaPasswordClick);
}

void TfrmPassword::cmdOKClick()
{
    PageWindows::instance().frmAvvio->showPage();
    hide();
}

void TfrmPassword::cmdEsciClick()
{
    close();
    PageWindows::instance().endProgram();
}

void TfrmPassword::btnCambiaPasswordClick()
{
    PageWindows::instance().frmCambiaPassword->showPage();
    hide();
}
