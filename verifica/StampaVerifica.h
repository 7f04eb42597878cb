#pragma once
#include "platform/Errors.h"
#include "platform/ReportTemplate.h"

#include <QImage>
#include <QString>


// Why a voucher cannot be printed with its verification code: the user is
// told so instead of getting a sheet that no cashing would accept.
class CodiceNonStampabile : public VelmoraError
{
public:
    using VelmoraError::VelmoraError;
};

namespace StampaVerifica {

// What the code of a printed voucher is made from, as the card shows it.
struct DatiVerifica {
    QString archivio; // archive name
    int posizione = 0; // 0 for a card not saved yet
    QString numero;
    QString valore;
    QString fineValidita;
};

// The QR code of text with its quiet zone of four modules, each module a
// square of pixelsPerModule pixels, black on white. Null when text does not
// fit a QR code.
QImage immagineQr(const QString &text, int pixelsPerModule = 16);

// Where the code goes: under each part of the strip, in the part's own
// column, so that no object of the voucher is covered or moved (the strip
// has no free square of this size).
QRectF zonaDipendente();
QRectF zonaMatrice();
// The side of the QR code and its quiet zone, in millimetres.
constexpr double kLatoQrMm = 20.0;

// Adds the code as text and as a QR code under the employee part and under
// the stub. Throws CodiceNonStampabile for a card not saved yet and for a key
// that cannot be used.
void aggiungi(Report::Template &repBiglietto, const DatiVerifica &dati);

// Adds them when the program's settings ask for the code; otherwise the
// template stays as it is.
void aggiungiSeRichiesto(Report::Template &repBiglietto, const DatiVerifica &dati);

}
