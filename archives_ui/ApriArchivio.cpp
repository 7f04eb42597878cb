#include "archives_ui/ApriArchivio.h"

#include "app/Avvio.h"
#include "app/PageWindows.h"
#include "platform/LocaleSettings.h"

TfrmApriArchivio::TfrmApriArchivio()
{
    LocaleSettings::apply();
    setWindowTitle(QStringLiteral(" Velmora - Emissione Buoni"));
    setMaximisedPage(true);
    setGradient(QColor(0x42, 0x7A, 0xA8), Qt::white);
}

bool TfrmApriArchivio::FormClose()
{
    PageWindows::instance().frmAvvio->showPage();
    return true;
}
