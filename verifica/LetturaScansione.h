#pragma once
#include <QString>

// What the cashing window's field received: the text of a voucher's QR code
// typed by a hand scanner, or the voucher number and the code typed by a
// person ("1234 ABCDE-FGHJK").
struct LetturaScansione {
    enum class Tipo {
        Vuota,          // nothing but blanks
        Qr,             // a voucher's QR text: archive, position, number, code
        Digitata,       // number and code
        NonValida,      // too long, control characters, no code after the number
        AltroProgramma, // a QR text or link that is not one of ours
    };
    Tipo tipo = Tipo::Vuota;
    QString archivio;
    // The archive's identifier, for a QR text printed since archives have
    // one (CodiceVerifica::testoQr); such a text carries no name or number.
    QString identificativo;
    int posizione = 0;
    QString numero;
    QString codice; // normalised (CodiceVerifica::normalizza), not yet checked
};

namespace Scansione {

// Longer than any text the program prints in a QR code.
constexpr int kLunghezzaMassima = 400;

LetturaScansione leggi(const QString &testo);

// The text of a voucher's QR code. Archive name and number are
// percent-encoded so that the text is plain ASCII without separators, which
// a scanner typing on any keyboard layout gets through.
QString testoQr(const QString &archivio, int posizione, const QString &numero, const QString &codice);

}
