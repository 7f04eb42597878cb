#pragma once
#include "archive/Scheda.h"

#include <QString>

// The fixed-width line of one voucher as the list windows show and print it:
// employee, mobile, number, validity, beneficiary in columns, then the value.
QString RigaElenco(const TScheda &scheda);
