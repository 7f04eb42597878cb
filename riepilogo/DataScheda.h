#pragma once
#include <QDate>

// A date as the card writes it: exactly dd/mm/yyyy, blanks around allowed,
// and a day that exists. Anything else: an invalid QDate.
QDate leggiDataScheda(const char *testo, int length);
QDate leggiDataScheda(const QString &testo);
