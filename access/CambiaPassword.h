#pragma once
#include "app/PageWindow.h"

// Change-password window.
class TfrmCambiaPassword : public PageWindow
{
    Q_OBJECT
public:
    TfrmCambiaPassword();

protected:
    bool FormClose() override;
};
