#pragma once
#include <QString>

// The voucher notice sent to the employee through the messaging service's
// web send page. Every argument is the field's text as the card shows it.
struct AvvisoBuono {
    QString cellulare;
    QString numero;
    QString valore;
    QString inizio;
    QString fine;
    QString beneficiario;
    QString luogo;
    QString condizioni;
};

// The Italian message of the notice, from the trimmed fields.
QString MessaggioWhatsApp(const AvvisoBuono &avviso);

// RFC 3986 percent-encoding of the UTF-8 bytes: only letters, digits and
// "-._~" stay as they are; a blank becomes %20.
QString CodificaPercento(const QString &text);

// sendPage?phone=<encoded phone>&text=<encoded message>
QString IndirizzoWhatsApp(const QString &sendPage, const AvvisoBuono &avviso);

// The field that must be filled before a notice can go, tested in order
// (mobile number, voucher number, value, conditions of use).
enum class CampoMancante { Nessuno, Cellulare, Numero, Valore, Condizioni };
CampoMancante PrimoCampoMancante(const AvvisoBuono &avviso);
QString AvvisoCampoMancante(CampoMancante campo);

// The send page the program uses: PaginaInvioMessaggi in the settings file
// Velmora.cfg, or the one built in when that says none.
QString PaginaInvioWhatsApp();
