/*
 * Hands the prepared list to the print dialog; a VelmoraError becomes a warning box, other
 * exceptions pass on.
 */
#include "search/StampaElenco.h"

#include "platform/Errors.h"
#include "platform/ReportPrinting.h"
#include "platform/Ui.h"

using namespace Report;

void StampaElenco(QWidget *parent, const QString &titolo, const QStringList &righe)
{
    try {
        printWithDialog(parent, PreparaElenco(titolo, righe));
    } catch (const VelmoraError &e) {
        Ui::warning(parent, e.message());
    }
}
