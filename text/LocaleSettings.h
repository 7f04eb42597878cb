#pragma once
#include <QDate>
#include <QString>

// Dates "dd/mm/yyyy" and a decimal comma, whatever the system's locale.
namespace LocaleSettings {
void apply();
QString shortDate(const QDate &date);
}
