#pragma once
#include "report/ReportTemplate.h"
#include "printing/ModelloBiglietto.h"

#include <QImage>
#include <QString>
#include <functional>

class ArchivioSchede;
class QPagedPaintDevice;
class TScheda;

// Printing a run of vouchers of one archive (a batch just issued): each on
// a sheet of its own, the very sheet a single print of that voucher makes.
// Sheets are made, painted and dropped one by one, and the records read a
// block at a time, so that memory does not grow with the batch.
namespace StampaLotto {

struct Lotto
{
    int primaPosizione = 1;
    int quanti = 0;
    // What a voucher without a logo of its own shows, as the card does.
    QImage logoVuoto;
    // The archive, which must be set: records, logos and the name its codes carry.
    ArchivioSchede *archivio = nullptr;
};

// What the card shows for a stored record and the logo loaded for it.
DatiBiglietto datiDaScheda(const TScheda &scheda, const QImage &logo);

// The sheet of one voucher, as the print window makes it from the card
// showing the record at posizione of the archive nomeArchivio: the
// verification code included when the settings ask for it
// (CodiceNonStampabile when it cannot be made).
Report::Prepared foglio(const TScheda &scheda, int posizione, const QString &nomeArchivio, const QImage &logo);

// Called after each sheet; false cancels.
using Avanzamento = std::function<bool(int fatti, int totale)>;

// Paints the batch on a device already laid out for the voucher's sheet.
// Returns false when cancelled; a record that cannot be read throws IoError,
// a device that fails VelmoraError.
bool dipingi(QPagedPaintDevice &device, const Lotto &lotto, const Avanzamento &avanzamento = {});

// Writes the batch as one PDF file as every file is written
// (FileSystem::writeAtomically): replaced whole, or left as it was when
// cancelled or on failure, which throws.
bool scriviPdf(const QString &path, const Lotto &lotto, const Avanzamento &avanzamento = {});

}
