#pragma once
#include "emissione/PianoEmissione.h"

#include <QImage>
#include <QString>
#include <functional>

// Issuing a planned batch into an archive file: the records in one locked
// append, then each voucher's logo, as a single card gets its own.
namespace EmissioneMultipla {
// The logo a voucher gets when none is picked: the archive's first.
QImage logoPredefinito(const QString &nomeArchivio);

struct Esito
{
    int primaPosizione = 0;   // 0: cancelled, nothing written
    int logoNonSalvati = 0;   // logos that could not be written
};

// Opens path, appends every record of piano (all or none; the archive must
// still hold the records the plan was numbered on), closes it, then saves
// logo (if not null) for each new position. avanzamento hears the vouchers
// done so far (records, then logos, out of twice the batch) and cancels
// by returning false, which is heeded only until the records are written.
// Throws IoError (ArchivioCambiato included) when the append fails.
Esito emetti(const QString &path, const QString &nomeArchivio, const PianoEmissione &piano, const QImage &logo,
             const std::function<bool(int fatti, int totale)> &avanzamento = {});
}
