/*
 * Owns the page windows and carries out the moves between them. createAll() must run before any
 * move, because the moves use the window pointers unchecked, and destroyAll() ends their life.
 * Each page receives this object as its navigator and needs no pointer to the other pages.
 */
#include "app/PageWindows.h"

#include "access/CambiaPassword.h"
#include "access/Password.h"
#include "app/Avvio.h"
#include "app/DepositoScelto.h"
#include "archive/DepositoArchivi.h"
#include "archives_ui/ApriArchivio.h"
#include "archives_ui/CreaArchivio.h"
#include "workstation/Biglietti.h"

#include "text/TextRules.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <initializer_list>

PageWindows &PageWindows::instance()
{
    static PageWindows windows;
    return windows;
}

// The windows have no parent, so destroyAll() must run before a second call, which would overwrite
// the only pointers kept here.
void PageWindows::createAll()
{
    m_ended = false;
    frmPassword = new TfrmPassword;
    frmAvvio = new TfrmAvvio;
    frmApriArchivio = new TfrmApriArchivio;
    frmCreaArchivio = new TfrmCreaArchivio;
    frmBiglietti = new TfrmBiglietti;
    frmCambiaPassword = new TfrmCambiaPassword;
    // Done before any page is shown, since PageWindow::navigatore() dereferences the pointer
    // without a check.
    for (PageWindow *w : std::initializer_list<PageWindow *>{frmPassword, frmAvvio, frmApriArchivio, frmCreaArchivio,
                                                             frmBiglietti, frmCambiaPassword})
        w->setNavigatore(this);
}

void PageWindows::destroyAll()
{
    // Deleted in reverse order of creation. The pointers are nulled afterwards, so a repeated call
    // does nothing.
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

void PageWindows::mostraAccesso()
{
    frmPassword->txtPassword->clear();
    frmPassword->lblMemory->clear();
    frmPassword->showPage();
    // Focus comes last, once the window is shown and activated.
    frmPassword->txtPassword->setFocus();
}

void PageWindows::mostraAvvio() { frmAvvio->showPage(); }

void PageWindows::mostraApriArchivio() { frmApriArchivio->showPage(); }

void PageWindows::mostraCreaArchivio() { frmCreaArchivio->showPage(); }

void PageWindows::mostraCambiaPassword() { frmCambiaPassword->showPage(); }

void PageWindows::apriPostazione(const QString &nome)
{
    // The archive is handed over before the page is shown, so it is in place when the show event
    // arrives.
    frmBiglietti->affidaArchivio(DepositoScelto::deposito().archivio(nome));
    frmBiglietti->showPage();
}
