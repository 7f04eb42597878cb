#pragma once
#include "app/PageWindow.h"

class PictureButton;
class QLabel;
class QListWidget;
class QListWidgetItem;

// Archive list window: the way into the workstation. Lists the archives of
// the store in use (the program folder or a server), opens one in the
// workstation or deletes one.
class TfrmApriArchivio : public PageWindow
{
    Q_OBJECT
public:
    TfrmApriArchivio();

    QListWidget *lstFiles = nullptr;
    QLabel *lblCreati = nullptr;
    QLabel *lblDeposito = nullptr;
    // The selected archive, by its name in the store, while opening or
    // deleting.
    QLabel *lblArchivio = nullptr;
    // Why the window closes: "avvio" back to the start window, "password" on
    // to the workstation.
    QLabel *lblMemory = nullptr;
    PictureButton *btnElimina = nullptr;
    PictureButton *imgGuida = nullptr;
    PictureButton *btnAnnulla = nullptr;
    PictureButton *btnApri = nullptr;
    PictureButton *btnBackup = nullptr;
    // The moves between the program folder and the server, shown when the
    // archives are on a server.
    QWidget *panTrasferimenti = nullptr;
    PictureButton *btnVersoServer = nullptr;
    PictureButton *btnVersoCartella = nullptr;

public slots:
    void btnApriClick();
    void btnEliminaClick();
    void btnAnnullaClick();
    void imgGuidaClick();
    void btnBackupClick();
    void btnVersoServerClick();
    void btnVersoCartellaClick();

protected:
    void FormShow() override;
    bool FormClose() override;

private:
    // reportFailure: an unreadable folder ends in an error box instead of
    // passing silently.
    void riempiElenco(bool reportFailure);
    QListWidgetItem *selezionato() const;
    static QString nomeArchivio(const QListWidgetItem *voce);
};
