#pragma once
#include "emissione/LetturaCsv.h"

#include <QList>

class ArchivioSchede;

// Each distinct employee of an open archive (the trimmed Dipendente), with
// the address, city, mobile and beneficiary of their latest voucher (the
// one furthest on), sorted as the program's lists sort. Read in blocks,
// decoding only the fields it needs. riga is the row in that order.
QList<RigaDipendente> dipendentiDaArchivio(ArchivioSchede &archivio);
