/*
 * Makes Italian number formatting without group separators the QLocale default, and writes dates
 * as day/month/year.
 */
#include "text/LocaleSettings.h"

#include <QLocale>

namespace LocaleSettings {

void apply()
{
    QLocale italian(QLocale::Italian, QLocale::Italy);
    italian.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(italian);
}

QString shortDate(const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }



}
