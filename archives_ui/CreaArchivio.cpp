#include "archives_ui/CreaArchivio.h"

#include "app/Avvio.h"
#include "app/PageWindows.h"
#include "platform/LocaleSettings.h"

TfrmCreaArchivio::TfrmCreaArchivio()
{
    LocaleSettings::apply();
    setWindowTitle(QStringLiteral(" Velmora - Creazione nuovo archivio"));
    setMaximisedPage(true);
    setGradient(QColor(0x42, 0x7A, 0xA8), Qt::white);
}

bool TfrmCreaArchivio::FormClose()
{
    PageWindows::instance().frmAvvio->showPage();
    return true;
}
