#pragma once
#include <QDate>
#include <QString>

// How the typed workbook reads a grid cell as a number or a date. Anything
// that is not exactly such a value stays text, so that nothing is guessed.
namespace ValoriCella {

// An amount written the Italian way: optional minus, the whole part either
// plain ("1234") or in groups of three after dots ("1.234"), no leading
// zero unless it is the only digit, then optionally a comma and decimals
// ("1.234,56", "8,00", "-5"). At most 15 digits, so that the number holds
// exactly what was written.
bool importo(const QString &text, double *value);

// A date written dd/mm/yyyy that exists in the calendar, from 1900 on (the
// first day a spreadsheet date can be).
bool data(const QString &text, QDate *date);

}
