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
// Whether printed vouchers carry their verification code (key "CodiceVerifica":
// "1", "Sì", "si", "vero", "true" or "on", in any case); off unless the firm
// chooses it.
bool codiceVerifica();
// How many backups of each archive are kept ("BackupConservati", 20 when
// missing, not a number or below 1).
int backupsKept();
// How many days ahead an uncashed voucher counts as expiring (key
// "GiorniScadenza"); 30 when missing, not a whole number, or out of 0..3650.
int expiringDays();
}
