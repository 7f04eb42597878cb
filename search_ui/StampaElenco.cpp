/*
 * Prepares the list as a report and prints it through the dialog, turning a VelmoraError into a
 * warning over parent.
 */
#include "search_ui/StampaElenco.h"

#include "platform/Errors.h"
#include "platform_ui/ReportPrinting.h"
#include "platform_ui/Ui.h"

using namespace Report;

void StampaElenco(QWidget *parent, const QString &titolo, const QStringList &righe)
{
    try {
        printWithDialog(parent, PreparaElenco(titolo, righe));
    } catch (const VelmoraError &e) {
        Ui::warning(parent, e.message());
    }
}
