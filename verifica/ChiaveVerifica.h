#pragma once
#include "platform/Errors.h"

#include <QByteArray>
#include <QString>

// The installation's secret for the verification codes: random, made on
// first need, kept in the program folder (a copied folder keeps verifying
// its vouchers) and never shown. Beside it a second file records the key's
// fingerprint once a voucher has been printed with it, so that a lost or
// damaged key is never silently replaced by one that fails every voucher
// already on paper.
class ChiaveNonUtilizzabile : public VelmoraError
{
public:
    using VelmoraError::VelmoraError;
};

namespace ChiaveVerifica {

QString fileChiave();   // <program folder>ChiaveVerifica.dat
QString fileImpronta(); // <program folder>ChiaveVerifica.usata

// The key to print with: made when there is none and no voucher was printed
// before; records that vouchers now carry codes made with it. Throws
// ChiaveNonUtilizzabile when the key is missing, damaged or another one than
// the printed vouchers were made with, and VelmoraError when it cannot be saved.
QByteArray perStampa();
// The key to check codes with; the same rules, nothing recorded.
QByteArray perVerifica();

}
