#pragma once

class TfrmPassword;
class TfrmAvvio;
class TfrmApriArchivio;
class TfrmCreaArchivio;
class TfrmBiglietti;
class TfrmCambiaPassword;

// The six windows that live for the whole run, created once in this order.
class PageWindows
{
public:
    static PageWindows &instance();

    void createAll();
    void destroyAll();
    void showMainWindow();
    // Ends the event loop; the program exits.
    void endProgram();
    bool programEnded() const { return m_ended; }

    TfrmPassword *frmPassword = nullptr;
    TfrmAvvio *frmAvvio = nullptr;
    TfrmApriArchivio *frmApriArchivio = nullptr;
    TfrmCreaArchivio *frmCreaArchivio = nullptr;
    TfrmBiglietti *frmBiglietti = nullptr;
    TfrmCambiaPassword *frmCambiaPassword = nullptr;

private:
    bool m_ended = false;
};
