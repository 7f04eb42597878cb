#pragma once
#include <QString>
#include <QtGlobal>

#include <optional>

// The voucher's value text read as an exact amount of cents ("7,50", "1.234,5",
// "7.5", "12"), as the card reads it (Importo); nullopt for a blank or a text
// that is no amount. The one place that turns the card's value into money for
// the cashing window's total and the verification code.
std::optional<qint64> centesimiDelValore(const QString &valore);

// Cents as the program writes euro amounts: "€ 1.234,50".
QString testoEuro(qint64 centesimi);
