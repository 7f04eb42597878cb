/*
 * Makes Italian the default locale, without thousands separators; the date pattern and decimal
 * comma are fixed.
 */
#include "platform/LocaleSettings.h"

#include <QLocale>

namespace LocaleSettings {

void apply()
{
    QLocale italian(QLocale::Italian, QLocale::Italy);
    italian.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(italian);
}

QString shortDate(const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

// Text that is no real date, such as 31/02/2024, gives an invalid QDate.
QDate parseShortDate(const QString &text) { return QDate::fromString(text, QStringLiteral("dd/MM/yyyy")); }

QChar decimalSeparator() { return QLatin1Char(','); }

}
