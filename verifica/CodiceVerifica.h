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
    QString archivio;     // archive name
    int posizione = 0;
    QString numero;
    QString valore;
    QString fineValidita;
};

QString calcola(const QByteArray &chiave, const DatiCodice &dati);

// A typed or scanned code as compared: upper case, without blanks and hyphens.
QString normalizza(const QString &digitato);
// Whether normalizza(code) is a code this program could have made.
bool benFormato(const QString &codice);
// Two halves, as printed: "ABCDE-FGHJK".
QString perLettura(const QString &codice);
// Compares without stopping at the first difference.
bool uguali(const QString &a, const QString &b);

}
