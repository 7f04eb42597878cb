#pragma once
#include <QString>

// Addresses of the outside world, kept in "Velmora.cfg" in the program folder
// (section "Impostazioni") so that a firm can change them without a rebuild.
// A missing file or key gives the value the program was built with.
namespace ProgramSettings {
QString fileName();
QString messagingSendPage();
QString makerSite();
QString makerEmail();
// How many days ahead an uncashed voucher counts as expiring (key
// "GiorniScadenza"); 30 when missing, not a whole number, or out of 0..3650.
int expiringDays();
}
