#pragma once
#include "archive/Scheda.h"

#include <QString>

// The fixed-width line of one voucher as the list windows show and print it:
// employee, mobile, number, validity, beneficiary in columns, then the value.
QString RigaElenco(const TScheda &scheda);
// The same line straight from an encoded record (TScheda::kSize bytes), for
// the list windows' pass over a whole archive.
QString RigaElencoDaRecord(const char *record);
// The same line written into out, which must hold kRigaElencoMax
// characters; returns its length. Spares an allocation when only a part of
// the line is wanted.
constexpr int kRigaElencoMax = 146 + 256;
int RigaElencoInto(const char *record, QChar *out);
