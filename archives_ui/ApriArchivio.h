#pragma once
#include "app/PageWindow.h"

// Archive list window: the way into the workstation.
class TfrmApriArchivio : public PageWindow
{
    Q_OBJECT
public:
    TfrmApriArchivio();

protected:
    bool FormClose() override;
};
