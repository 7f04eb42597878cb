/*
 * Builds the address that opens the messaging service's send page with the phone number and the
 * Italian notice filled in; nothing is sent from here. IndirizzoWhatsApp composes the text and
 * encodes it, but does not look for blank fields. PrimoCampoMancante is the separate check to run
 * before it, and AvvisoCampoMancante words its result for the user.
 */
#include "core/WhatsApp.h"

#include "program/ProgramSettings.h"
#include "text/TextRules.h"

#include <QByteArray>

using TextRules::trimmed;

QString MessaggioWhatsApp(const AvvisoBuono &a)
{
    // Joined piece by piece, so a percent sign in a field stays plain text instead of acting as a
    // placeholder. Dates, beneficiary and place are not required fields; a blank one just leaves a
    // gap in the sentence.
    return QStringLiteral("La informiamo che \u00E8 stato emesso il buono pasto n. ") + trimmed(a.numero)
           + QStringLiteral(" del valore di euro ") + trimmed(a.valore)
           + QStringLiteral(" spendibile dal ") + trimmed(a.inizio)
           + QStringLiteral(" al ") + trimmed(a.fine)
           + QStringLiteral(". Il buono \u00E8 intestato al beneficiario ") + trimmed(a.beneficiario)
           + QStringLiteral(" che potr\u00E0 utilizzarlo presso ") + trimmed(a.luogo);
}

QString CodificaPercento(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    // Worst case: every byte becomes three characters.
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        // char may be signed; without the cast, bytes above 127 would be negative and index the
        // hex table out of range.
        const auto b = static_cast<unsigned char>(ch);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')
                                || b == '-' || b == '.' || b == '_' || b == '~';
        if (unreserved) {
            out += QLatin1Char(char(b));
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0x0F]);
        }
    }
    return out;
}

QString IndirizzoWhatsApp(const QString &sendPage, const AvvisoBuono &avviso)
{
    // Only the two values are encoded. An ampersand in a name becomes %26 and cannot end the text
    // parameter, and a leading plus in the phone becomes %2B. sendPage goes in as it is, so it
    // must not already carry a query.
    return sendPage + QStringLiteral("?phone=") + CodificaPercento(trimmed(avviso.cellulare))
           + QStringLiteral("&text=") + CodificaPercento(MessaggioWhatsApp(avviso));
}

CampoMancante PrimoCampoMancante(const AvvisoBuono &a)
{
    // The first blank field wins: with valore and condizioni both blank, Valore is returned.
    if (TextRules::isBlank(a.cellulare))
        return CampoMancante::Cellulare;
    if (TextRules::isBlank(a.numero))
        return CampoMancante::Numero;
    if (TextRules::isBlank(a.valore))
        return CampoMancante::Valore;
    if (TextRules::isBlank(a.condizioni))
        return CampoMancante::Condizioni;
    return CampoMancante::Nessuno;
}

QString AvvisoCampoMancante(CampoMancante campo)
{
    const QString head = QStringLiteral(
        "Attenzione: per inviare il messaggio tramite WhatsApp \u00E8 necessario indicare ");
    switch (campo) {
    case CampoMancante::Cellulare:
        return head + QStringLiteral("il numero di cellulare del dipendente.");
    case CampoMancante::Numero:
        return head + QStringLiteral("il numero del buono pasto.");
    case CampoMancante::Valore:
        return head + QStringLiteral("il valore del buono pasto.");
    case CampoMancante::Condizioni:
        return head + QStringLiteral("le condizioni di utilizzo del buono pasto.");
    // Nothing is missing, so the text is empty; the shared opening words are never returned alone.
    case CampoMancante::Nessuno:
        break;
    }
    return QString();
}

// Asks the settings at each call and keeps no copy here.
QString PaginaInvioWhatsApp() { return ProgramSettings::messagingSendPage(); }
