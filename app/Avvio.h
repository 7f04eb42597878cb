/*
 * Declares the hub page: its slots answer the picture buttons and lead on to the other windows. It
 * inherits show and close handling from PageWindow, which calls FormClose on a close event and
 * keeps the window open when that returns false.
 */
#pragma once
#include "app/PageWindow.h"

class PictureButton;
class QFrame;
class QLabel;

// The start window: the hub between creating archives and issuing vouchers.
class TfrmAvvio : public PageWindow
{
    Q_OBJECT
public:
    TfrmAvvio();

    PictureButton *imgInfo = nullptr;
    PictureButton *imgGuida = nullptr;
    PictureButton *imgApp01 = nullptr;
    PictureButton *btnApp01 = nullptr;
    PictureButton *imgApp02 = nullptr;
    PictureButton *btnApp02 = nullptr;
    PictureButton *imgSito = nullptr;
    PictureButton *imgCopyright = nullptr;
    PictureButton *imgEsci = nullptr;
    PictureButton *imgBackup = nullptr;
    QLabel *lblDeposito = nullptr;

public slots:
    void imgInfoClick();
    void imgGuidaClick();
    void appCreazioneClick();
    void appEmissioneClick();
    void imgSitoClick();
    void imgCopyrightClick();
    void imgEsciClick();
    void imgBackupClick();

protected:
    bool FormClose() override;
};
