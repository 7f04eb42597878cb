#pragma once
#include "platform/Errors.h"
#include "report/ReportTemplate.h"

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

// How much of a QR code may be lost and still read. Low makes the fewest
// modules, so the largest in a given square.
enum class Correzione { Bassa, Media };

// The QR code of text with its quiet zone of two modules, each module a
// square of pixelsPerModule pixels, black on white. Null when text does not
// fit a QR code.
QImage immagineQr(const QString &text, int pixelsPerModule = 16, Correzione correzione = Correzione::Media);

// Where the QR codes go, inside the frames that are cut out: the lower left
// of the employee part's logo square (the logo keeps its upper part) and the
// upper left of the stub (the number, first day and expiry label beside it
// narrow); the code's text beside the first, on the stub's lower band for
// the second.
QRectF zonaDipendente();
QRectF zonaMatrice();
QRectF zonaCodiceMatrice();
// The side of the employee part's QR code and its quiet zone, in
// millimetres; the stub's is zonaMatrice().
constexpr double kLatoQrMm = 22.5;
// The short reference printed with the code: archive identifier and position.
QString riferimento(const QString &identificativo, int posizione);

// Adds the code as text and as a QR code to the employee part and to the
// stub. The QR code holds CodiceVerifica::testoQr: a few dozen characters
// whatever the archive's name. Throws CodiceNonStampabile for a card not
// saved yet and for a key that cannot be used.
void aggiungi(Report::Template &repBiglietto, const DatiVerifica &dati);

// Adds them when the program's settings ask for the code; otherwise the
// template stays as it is.
void aggiungiSeRichiesto(Report::Template &repBiglietto, const DatiVerifica &dati);

}
