#pragma once
#include "app/PageWindow.h"

// Create-archive window.
class TfrmCreaArchivio : public PageWindow
{
    Q_OBJECT
public:
    TfrmCreaArchivio();

protected:
    bool FormClose() override;
};
