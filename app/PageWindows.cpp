#include "app/PageWindows.h"

#include "access/CambiaPassword.h"
#include "access/Password.h"
#include "app/Avvio.h"
#include "archives_ui/ApriArchivio.h"
#include "archives_ui/CreaArchivio.h"
#include "workstation/Biglietti.h"

#include <QCoreApplication>

PageWindows &PageWindows::instance()
{
    static PageWindows windows;
    return windows;
}

void PageWindows::createAll()
{
    m_ended = false;
    frmPassword = new TfrmPassword;
    frmAvvio = new TfrmAvvio;
    frmApriArchivio = new TfrmApriArchivio;
    frmCreaArchivio = new TfrmCreaArchivio;
    frmBiglietti = new TfrmBiglietti;
    frmCambiaPassword = new TfrmCambiaPassword;
}

void PageWindows::destroyAll()
{
    delete frmCambiaPassword;
    delete frmBiglietti;
    delete frmCreaArchivio;
    delete frmApriArchivio;
    delete frmAvvio;
    delete frmPassword;
    frmPassword = nullptr;
    frmAvvio = nullptr;
    frmApriArchivio = nullptr;
    frmCreaArchivio = nullptr;
    frmBiglietti = nullptr;
    frmCambiaPassword = nullptr;
}

void PageWindows::showMainWindow() { frmPassword->showPage(); }

void PageWindows::endProgram()
{
    m_ended = true;
    QCoreApplication::quit();
}
