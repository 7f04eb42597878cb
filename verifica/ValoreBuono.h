#pragma once
#include <QString>
#include <QtGlobal>

#include <optional>

// The voucher's value text as an exact amount of cents ("7,50", "1.234,5",
// "7.5", "12"), by the one reading of stored values (Importo::delValore);
// nullopt for a text that stands for no amount. What the cashing window
// counts and shows.
std::optional<qint64> centesimiDelValore(const QString &valore);

// The value as the verification code takes it: the reading codes were first
// made with (Importo::leggi, signs and twelve digits), kept so that every
// voucher printed with a code still cashes. Never money.
std::optional<qint64> centesimiNelCodice(const QString &valore);

// Cents as the program writes euro amounts: "€ 1.234,50".
QString testoEuro(qint64 centesimi);
