#pragma once
#include <QString>

// The voucher value: rounding and the two-decimal form the card keeps, and
// the characters the numeric fields accept.

// x rounded half up to decimals places, computed in extended precision.
// Negative values are truncated after adding one half, as the field never
// holds them.
double ArrotondaDecimali(long double x, int decimals);

// The value as it leaves its field: blank gives "", anything that is not a
// decimal number with a comma gives "0,00", any other value two decimals
// after a comma ("7" -> "7,00", ",5" -> "0,50", "7,256" -> "7,26"). A lone
// full stop without a comma is read as the comma ("7.5" -> "7,50"); with a
// comma, or more than one, full stops separate thousands ("1.234,5" ->
// "1234,50") and must fall between groups of three digits.
QString NormalizzaValore(const QString &text);

// Which characters a numeric field takes: digits, and the comma when
// allowComma is set.
bool carattereAmmesso(QChar c, bool allowComma);
// text with every character the field does not take removed (for pasted text).
QString soloAmmessi(const QString &text, bool allowComma);
