#pragma once
#include "app/Navigatore.h"


class TfrmPassword;
class TfrmAvvio;
class TfrmApriArchivio;
class TfrmCreaArchivio;
class TfrmBiglietti;
class TfrmCambiaPassword;

// The six windows that live for the whole run, created once in this order;
// each moves on to the next through the Navigatore this is.
class PageWindows : public Navigatore
{
public:
    static PageWindows &instance();

    void createAll();
    void destroyAll();
    void showMainWindow();
    // Ends the event loop; the program exits.
    void endProgram();
    bool programEnded() const { return m_ended; }

    void mostraAccesso() override;
    void mostraAvvio() override;
    void mostraApriArchivio() override;
    void mostraCreaArchivio() override;
    void mostraCambiaPassword() override;
    void apriPostazione(const QString &nome) override;
    void terminaProgramma() override { endProgram(); }
    bool programmaTerminato() const override { return m_ended; }

    TfrmPassword *frmPassword = nullptr;
    TfrmAvvio *frmAvvio = nullptr;
    TfrmApriArchivio *frmApriArchivio = nullptr;
    TfrmCreaArchivio *frmCreaArchivio = nullptr;
    TfrmBiglietti *frmBiglietti = nullptr;
    TfrmCambiaPassword *frmCambiaPassword = nullptr;

private:
    bool m_ended = false;
};
