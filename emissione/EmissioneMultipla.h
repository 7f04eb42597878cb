#pragma once
#include "archive/ArchivioSchede.h"
#include "emissione/PianoEmissione.h"

#include <QImage>
#include <QSet>
#include <QString>
#include <functional>

// Issuing a planned batch into an archive: the records in one append, all
// or none, then each voucher's logo, as a single card gets its own.
namespace EmissioneMultipla {
// The logo a voucher gets when none is picked: the archive's first.
QImage logoPredefinito(ArchivioSchede &archivio);

struct Esito
{
    int primaPosizione = 0;   // 0: cancelled, nothing written
    int logoNonSalvati = 0;   // logos that could not be written
};

// Opens archivio and issues piano as one batch (accodaLotto): every
// record, then logo (if not null) for each new position, all or none even
// across a crash; the archive must still hold the records the plan was
// numbered on, and no record may hold a number of the batch unless it is
// among numeriAccettati. avanzamento hears the vouchers done so far
// (records, then logos, out of twice the batch) and cancels by returning
// false, which is heeded only until the records are written. Throws IoError
// (ArchivioCambiato and NumeriGiaAssegnati included) when nothing was kept.
Esito emetti(ArchivioSchede &archivio, const PianoEmissione &piano, const QImage &logo,
             const std::function<bool(int fatti, int totale)> &avanzamento = {},
             const QSet<QString> &numeriAccettati = {});

// The records of archivio that already hold a number of piano.
QList<NumeriGiaAssegnati::Doppione> numeriGiaAssegnati(ArchivioSchede &archivio, const PianoEmissione &piano);
}
