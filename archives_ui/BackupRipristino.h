#pragma once
#include "app/DialogWindow.h"

class PictureButton;
class QComboBox;
class QLabel;
class QTreeWidget;

// "Backup e ripristino": the backups of each archive with date, records and
// size; a backup made now, a restore (after a confirmation and a backup of
// the current state), a copy to another folder, and a backup imported from
// anywhere. Opened from the start window and from the archive list.
class TfrmBackup : public DialogWindow
{
    Q_OBJECT
public:
    // archivio: the archive shown first (the one selected in the list), or empty.
    explicit TfrmBackup(QWidget *owner, const QString &archivio = QString());

    QComboBox *cmbArchivio = nullptr;
    QTreeWidget *lstBackup = nullptr;
    QLabel *lblConservati = nullptr;
    PictureButton *cmdBackup = nullptr;
    PictureButton *cmdRipristina = nullptr;
    PictureButton *cmdCopia = nullptr;
    PictureButton *cmdImporta = nullptr;
    PictureButton *cmdChiudi = nullptr;

public slots:
    void cmdBackupClick();
    void cmdRipristinaClick();
    void cmdCopiaClick();
    void cmdImportaClick();
    void riempiBackup();

private:
    void riempiArchivi(const QString &scelto);
    QString archivio() const;
    QString backupScelto() const;
};

// Opens the window modally and destroys it.
void ApriBackup(QWidget *owner, const QString &archivio = QString());
