#pragma once
#include <QDate>
#include <QString>

// How the typed workbook reads a grid cell as a number or a date. Anything
// that is not exactly such a value stays text, so that nothing is guessed.
namespace ValoriCella {

// A voucher's value as the amount it stands for by the one reading of stored
// values (Importo::delValore): "1.000" is 1, "0001" is 1, "1.234,56" is
// 1234.56; "-5", words, blanks inside are no amount. At most fifteen
// significant digits, so that the number holds exactly what the totals count.
bool importo(const QString &text, double *value);

// A date written dd/mm/yyyy that exists in the calendar, from 1900 on (the
// first day a spreadsheet date can be).
bool data(const QString &text, QDate *date);

}
