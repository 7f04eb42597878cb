#pragma once
#include "app/PageWindow.h"

class PictureButton;
class QKeyEvent;
class QLabel;
class QLineEdit;

// Create-archive window: the user names a new archive and the empty archive
// is created in the store in use (a file in the program folder, or on a
// server).
class TfrmCreaArchivio : public PageWindow
{
    Q_OBJECT
public:
    TfrmCreaArchivio();

    QLineEdit *txtFile = nullptr;
    // The archive created, by its name in the store.
    QLabel *lblArchivio = nullptr;
    PictureButton *imgGuida = nullptr;
    PictureButton *btnAnnulla = nullptr;
    PictureButton *btnApplica = nullptr;

public slots:
    void btnApplicaClick();
    void btnAnnullaClick();
    void imgGuidaClick();

protected:
    void FormShow() override;
    bool FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void txtFileApplyStyleLookup();
    void txtFileEnter();
    void txtFileExit();
    // True when the key was swallowed.
    bool txtFileKeyDown(QKeyEvent *event);
    void setFieldLook(const char *fill);
};
