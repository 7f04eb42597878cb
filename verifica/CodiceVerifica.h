#pragma once
#include <QByteArray>
#include <QString>

// The verification code of a voucher: an HMAC-SHA256 with the installation's
// key over what identifies the voucher and what a forger would change,
// shortened to ten symbols a person can read off the paper and type.
namespace CodiceVerifica {

constexpr int kLunghezza = 10;

// No 0/O, no 1/I/L: nothing that reads as something else.
QString alfabeto();

struct DatiCodice {
    QString archivio;     // archive name, used only when identificativo is empty
    int posizione = 0;
    QString numero;
    QString valore;
    QString fineValidita;
    // The archive's identifier (ChiaveVerifica::identificativo) for codes
    // printed since archives have one; empty: made from archivio, as older
    // codes were. Last, so that a list of the fields above still fills them.
    QString identificativo;
};

QString calcola(const QByteArray &chiave, const DatiCodice &dati);
// Whether codice is the code of the voucher dati describes, made from the
// archive's identifier or, for a voucher printed before identifiers, from
// the name the archive then had (dati.archivio).
bool corrisponde(const QByteArray &chiave, const DatiCodice &dati, const QString &codice);

// The text of a voucher's QR code since archives have an identifier:
// "VB2.<identifier>.<position>.<code>", upper-case letters, digits and dots
// only, which a QR code holds in its compact alphanumeric mode and a scanner
// types alike on any keyboard layout. Short whatever the archive's name.
QString testoQr(const QString &identificativo, int posizione, const QString &codice);
struct DatiQr {
    QString identificativo;
    int posizione = 0;
    QString codice; // normalised
};
// Reads such a text (in any case: a scanner with Caps Lock on types it in
// lower case); false for any other text.
bool leggiQr(const QString &testo, DatiQr *out);

// A typed or scanned code as compared: upper case, without blanks and hyphens.
QString normalizza(const QString &digitato);
// Whether normalizza(code) is a code this program could have made.
bool benFormato(const QString &codice);
// Two halves, as printed: "ABCDE-FGHJK".
QString perLettura(const QString &codice);
// Compares without stopping at the first difference.
bool uguali(const QString &a, const QString &b);

}
