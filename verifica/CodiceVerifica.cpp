/*
 * Turns a voucher's fields into a short keyed code, checks a code against those fields, and writes
 * and reads the QR text that carries it. calcola is where the code is made; corrisponde calls it
 * for the identifier scheme and for the older name scheme and compares through uguali. leggiQr
 * puts the code it reads through normalizza and benFormato, and corrisponde expects codice in that
 * same form. Nothing is kept between calls.
 */
#include "verifica/CodiceVerifica.h"

#include "text/TextRules.h"
#include "verifica/ValoreBuono.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QStringList>

namespace CodiceVerifica {

namespace {

// The same amount typed as "7,5" or "7,50" gives the same code; a value that
// is no amount enters as its text.
QByteArray valoreCanonico(const QString &valore)
{
    // The leading C or T keeps the two kinds apart: a text made of digits never gives the same
    // bytes as an amount in cents with those digits.
    if (const auto centesimi = centesimiNelCodice(valore))
        return "C" + QByteArray::number(*centesimi);
    return "T" + TextRules::trimmed(valore).toUtf8();
}

}

// The order counts as much as the symbols: a symbol's index is its digit value in calcola, so
// moving one changes the codes already printed.
QString alfabeto() { return QStringLiteral("23456789ABCDEFGHJKMNPQRSTUVWXYZ"); }

QString calcola(const QByteArray &chiave, const DatiCodice &dati)
{
    // Fields apart by a separator no field can hold, behind a version tag so
    // that a later scheme never collides with this one.
    const char sep = '\x1F';
    QByteArray messaggio;
    // The tag differs along with the field after it, so an archive whose name equals another's
    // identifier still gives another message. Any change to the tags, the trimming or the field
    // order makes printed codes fail.
    if (dati.identificativo.isEmpty())
        messaggio = "VELMORA-BUONO-1" + (sep + dati.archivio.toUtf8());
    else
        messaggio = "VELMORA-BUONO-2" + (sep + dati.identificativo.toUtf8());
    messaggio += sep + QByteArray::number(dati.posizione);
    messaggio += sep + TextRules::trimmed(dati.numero).toUtf8();
    messaggio += sep + valoreCanonico(dati.valore);
    messaggio += sep + TextRules::trimmed(dati.fineValidita).toUtf8();
    const QByteArray mac = QMessageAuthenticationCode::hash(messaggio, chiave, QCryptographicHash::Sha256);

    // The first 64 bits, written in base 31: ten symbols carry 49.5 bits.
    quint64 n = 0;
    for (int i = 0; i < 8; ++i)
        n = (n << 8) | quint8(mac[i]);
    const QString simboli = alfabeto();
    const quint64 base = quint64(simboli.size());
    QString codice(kLunghezza, QLatin1Char(' '));
    // Filled from the right, lowest digit first; what remains of n after ten steps is dropped.
    // With n = 100, that is 3 * 31 + 7, the code is "2222222259", since "2" stands for zero.
    for (int i = kLunghezza - 1; i >= 0; --i) {
        codice[i] = simboli[int(n % base)];
        n /= base;
    }
    return codice;
}

bool corrisponde(const QByteArray &chiave, const DatiCodice &dati, const QString &codice)
{
    // Both are computed whatever the first gives: the time taken does not tell.
    bool ok = false;
    if (!dati.identificativo.isEmpty())
        ok = uguali(codice, calcola(chiave, dati));
    DatiCodice precedente = dati;
    precedente.identificativo.clear();
    const bool okPrecedente = !dati.archivio.isEmpty() && uguali(codice, calcola(chiave, precedente));
    return ok || okPrecedente;
}

namespace {
const QString kPrefissoQr = QStringLiteral("VB2");
const QChar kSeparatoreQr = QLatin1Char('.');
}

QString testoQr(const QString &identificativo, int posizione, const QString &codice)
{
    return kPrefissoQr + kSeparatoreQr + identificativo + kSeparatoreQr + QString::number(posizione) + kSeparatoreQr
           + codice;
}

bool leggiQr(const QString &testo, DatiQr *out)
{
    const QStringList parti = TextRules::upperAscii(TextRules::trimmed(testo)).split(kSeparatoreQr);
    if (parti.size() != 4 || parti[0] != kPrefissoQr || parti[1].isEmpty() || parti[1].size() > 16)
        return false;
    for (QChar c : parti[1])
        if (!alfabeto().contains(c))
            return false;
    // Checked by hand because toInt would also take a sign, as in "+5".
    for (QChar c : parti[2])
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    // Ten digits are enough for the largest int; a ten-digit number above it, or an empty field,
    // leaves ok false. out is written only once all four parts have passed.
    const int posizione = parti[2].size() <= 10 ? parti[2].toInt(&ok) : 0;
    const QString codice = normalizza(parti[3]);
    if (!ok || posizione < 1 || !benFormato(codice))
        return false;
    out->identificativo = parti[1];
    out->posizione = posizione;
    out->codice = codice;
    return true;
}

QString normalizza(const QString &digitato)
{
    QString out;
    for (QChar c : digitato) {
        if (c == QLatin1Char('-') || c == QLatin1Char(' '))
            continue;
        out += c;
    }
    return TextRules::upperAscii(out);
}

bool benFormato(const QString &codice)
{
    const QString simboli = alfabeto();
    if (codice.size() != kLunghezza)
        return false;
    for (QChar c : codice)
        if (!simboli.contains(c))
            return false;
    return true;
}

QString perLettura(const QString &codice)
{
    return codice.left(kLunghezza / 2) + QLatin1Char('-') + codice.mid(kLunghezza / 2);
}

bool uguali(const QString &a, const QString &b)
{
    // Leaving early here tells only that the lengths differ, and a code's length is fixed anyway.
    if (a.size() != b.size())
        return false;
    ushort diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= a[i].unicode() ^ b[i].unicode();
    return diff == 0;
}

}
