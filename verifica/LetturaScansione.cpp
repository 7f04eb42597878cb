/*
 * Sorts what the input field received into one of the kinds of LetturaScansione and takes out its
 * parts. leggi tries the forms from the strictest to the loosest: the short QR text, the older one
 * with five fields that testoQr writes, foreign codes, and last a typed number and code. The code
 * is only normalised on the older and typed paths, so a caller still has to check it.
 */
#include "verifica/LetturaScansione.h"

#include "text/TextRules.h"
#include "verifica/CodiceVerifica.h"

#include <QStringList>
#include <QUrl>

namespace Scansione {

namespace {

const QString kPrefisso = QStringLiteral("VELMORA1");
const QChar kSeparatore = QLatin1Char('|');

QString codifica(const QString &testo)
{
    // Blanks are left as they are; the separator becomes "%7C", so a name holding one cannot add a
    // field.
    return QString::fromLatin1(QUrl::toPercentEncoding(testo, QByteArrayLiteral(" ")));
}

bool decodifica(const QString &testo, QString *out)
{
    // toLatin1 would replace characters it cannot hold, so text outside printable ASCII is refused
    // before the conversion.
    for (QChar c : testo)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    *out = QString::fromUtf8(QByteArray::fromPercentEncoding(testo.toLatin1()));
    return true;
}

bool haControlli(const QString &testo)
{
    for (QChar c : testo)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0))
            return true;
    return false;
}

}

QString testoQr(const QString &archivio, int posizione, const QString &numero, const QString &codice)
{
    return QStringList{kPrefisso, codifica(archivio), QString::number(posizione), codifica(numero), codice}
        .join(kSeparatore);
}

LetturaScansione leggi(const QString &grezzo)
{
    LetturaScansione l;
    const QString testo = TextRules::trimmed(grezzo);
    if (testo.isEmpty())
        return l;
    // From here on every early return means NonValida unless tipo is set first.
    l.tipo = LetturaScansione::Tipo::NonValida;
    if (testo.size() > kLunghezzaMassima || haControlli(testo))
        return l;
    CodiceVerifica::DatiQr qr;
    if (CodiceVerifica::leggiQr(testo, &qr)) {
        l.tipo = LetturaScansione::Tipo::Qr;
        l.identificativo = qr.identificativo;
        l.posizione = qr.posizione;
        l.codice = qr.codice;
        return l;
    }

    if (testo.startsWith(kPrefisso + kSeparatore, Qt::CaseInsensitive)) {
        const QStringList parti = testo.split(kSeparatore);
        bool ok = false;
        const int posizione = parti.size() == 5 ? parti[2].toInt(&ok) : 0;
        // A failure on the fourth field can leave archivio already filled, so tipo has to be
        // looked at before the other fields.
        if (!ok || posizione < 1 || !decodifica(parti[1], &l.archivio) || !decodifica(parti[3], &l.numero))
            return l;
        l.tipo = LetturaScansione::Tipo::Qr;
        l.posizione = posizione;
        l.codice = CodiceVerifica::normalizza(parti[4]);
        return l;
    }
    // Links and other programs' codes: separators no typed number and code hold.
    if (testo.contains(kSeparatore) || testo.contains(QStringLiteral("://")) || testo.startsWith(QLatin1Char('{'))) {
        l.tipo = LetturaScansione::Tipo::AltroProgramma;
        return l;
    }
    // The code is the last word; everything before it is the number. A code
    // typed in two halves with a blank between (or around the hyphen) is the
    // last words that together make a code's length.
    QString parole = testo;
    parole.replace(QLatin1Char('\t'), QLatin1Char(' '));
    auto inizioParola = [&](int fine) {
        while (fine > 0 && parole[fine - 1] != QLatin1Char(' '))
            --fine;
        return fine;
    };
    auto saltaSpazi = [&](int fine) {
        while (fine > 0 && parole[fine - 1] == QLatin1Char(' '))
            --fine;
        return fine;
    };
    // Starts from the last word alone and takes in one more word to the left at each turn. For
    // "1234 ABCDE FGHJK" it tries "FGHJK" (5 symbols), then "ABCDE FGHJK" (10) and stops with the
    // number "1234". Without an exact fit, fine stays at the last word, so "1234 ABC" still gives
    // the code "ABC". The first word is never taken into the code.
    int fine = inizioParola(testo.size());
    for (int prova = fine; prova > 0;) {
        const int lunghezza = int(CodiceVerifica::normalizza(parole.mid(prova)).size());
        if (lunghezza == CodiceVerifica::kLunghezza) {
            fine = prova;
            break;
        }
        if (lunghezza > CodiceVerifica::kLunghezza)
            break;
        prova = inizioParola(saltaSpazi(prova));
    }
    const QString numero = TextRules::trimmed(testo.left(fine));
    // A single word has nothing before it to serve as the number, so it stays NonValida.
    if (numero.isEmpty())
        return l;
    l.tipo = LetturaScansione::Tipo::Digitata;
    l.numero = numero;
    l.codice = CodiceVerifica::normalizza(parole.mid(fine));
    return l;
}

}
