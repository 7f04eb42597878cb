#include "verifica/CodiceVerifica.h"

#include "platform/TextRules.h"
#include "verifica/ValoreBuono.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

namespace CodiceVerifica {

namespace {

// The same amount typed as "7,5" or "7,50" gives the same code; a value that
// is no amount enters as its text.
QByteArray valoreCanonico(const QString &valore)
{
    if (const auto centesimi = centesimiNelCodice(valore))
        return "C" + QByteArray::number(*centesimi);
    return "T" + TextRules::trimmed(valore).toUtf8();
}

}

QString alfabeto() { return QStringLiteral("23456789ABCDEFGHJKMNPQRSTUVWXYZ"); }

QString calcola(const QByteArray &chiave, const DatiCodice &dati)
{
    // Fields apart by a separator no field can hold, behind a version tag so
    // that a later scheme never collides with this one.
    const char sep = '\x1F';
    QByteArray messaggio("VELMORA-BUONO-1");
    messaggio += sep + dati.archivio.toUtf8();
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
    for (int i = kLunghezza - 1; i >= 0; --i) {
        codice[i] = simboli[int(n % base)];
        n /= base;
    }
    return codice;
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
    if (a.size() != b.size())
        return false;
    ushort diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= a[i].unicode() ^ b[i].unicode();
    return diff == 0;
}

}
