/*
 * Checks a scanned or typed voucher against one archive and marks it as paid. verifica parses the
 * text, turns away vouchers of other archives and programs, gets the key, finds the record by
 * position (QR) or by number through an index (typed), and judges it with esamina and then
 * controllaRegistro. incassa takes the result verifica gave and goes on only for Valido and
 * Scaduto. The archive is open only while an Aperto lives, so for one operation at a time. The key
 * and the index are kept between calls. verifica and incassa turn archive and log errors into an
 * Esito, while preparaIndice and concludiIncassoInterrotto let them through.
 */
#include "verifica/CassaBuoni.h"

#include "archive/ArchivioSchede.h"
#include "text/TextRules.h"
#include "verifica/ChiaveVerifica.h"
#include "verifica/CodiceVerifica.h"
#include "verifica/ValoreBuono.h"

namespace {

// Comparisons, codes and messages use fields through this, so blanks at either end of a stored
// field make no difference.
QString campo(const TScheda &scheda, int field) { return TextRules::trimmed(scheda[field]); }

// Only a-z and A-Z are folded: "ab12 " matches "AB12", but an accented letter must be the same on
// both sides.
bool stessoNumero(const TScheda &scheda, const QString &numero)
{
    return TextRules::upperAscii(campo(scheda, TScheda::Numero))
           == TextRules::upperAscii(TextRules::trimmed(numero));
}

// Closes the archive whatever happens in between; a reading closes
// without a word.
struct Aperto {
    ArchivioSchede &archivio;
    // If apri throws, the object was never built and the destructor does not run, so nothing is
    // closed that was not opened.
    explicit Aperto(ArchivioSchede &a) : archivio(a) { archivio.apri(); }
    ~Aperto()
    {
        // An exception leaving a destructor while another is on its way would end the program, so
        // a failed closing falls back to abbandona and is not reported.
        try {
            archivio.chiudi();
        } catch (...) {
            archivio.abbandona();
        }
    }
};

}

// The name is copied here once, and the identifier, the key check and the comparison with scanned
// names all go by this copy.
CassaBuoni::CassaBuoni(ArchivioSchede &archivio) : m_schede(archivio), m_archivio(archivio.nome()) {}

CassaBuoni::~CassaBuoni() = default;

// When avanzamento stops the building, m_indicePronto stays false and the next typed voucher makes
// verifica build the index from the start.
bool CassaBuoni::preparaIndice(const IndiceNumeri::Avanzamento &avanzamento)
{
    Aperto a(m_schede);
    m_indicePronto = m_indice.costruisci(a.archivio, avanzamento);
    return m_indicePronto;
}

// The text must be a real date in exactly this form: "31/12/2024" gives a date, while "31/02/2024"
// and an empty field give an invalid one, which esamina counts as Scaduto.
QDate CassaBuoni::fineValidita(const TScheda &scheda)
{
    return QDate::fromString(campo(scheda, TScheda::FineValidita), QStringLiteral("dd/MM/yyyy"));
}

// The code is compared with the record as the archive holds it now, not with what the scan claims:
// position, number, value and expiry all come from there. m_chiave must already be filled, which
// verifica sees to before it opens the archive.
bool CassaBuoni::codiceGiusto(int posizione, const TScheda &scheda, const QString &codice) const
{
    // Codes are made from the archive's identifier; older ones from the name
    // the archive had then.
    CodiceVerifica::DatiCodice dati;
    dati.identificativo = ChiaveVerifica::identificativo(m_archivio);
    dati.archivio = ChiaveVerifica::nomePerCodiciPrecedenti(m_archivio);
    dati.posizione = posizione;
    dati.numero = campo(scheda, TScheda::Numero);
    dati.valore = campo(scheda, TScheda::Valore);
    dati.fineValidita = campo(scheda, TScheda::FineValidita);
    return CodiceVerifica::corrisponde(m_chiave, dati, codice);
}

// The order of the tests decides the answer. The code comes first, so a wrong code never gets to
// the state of the voucher; "cashed" comes before "expired", so a paid voucher past its date reads
// as paid. The last day still counts: with expiry 31/12/2024 the result is Valido on 31/12/2024
// and Scaduto on 01/01/2025.
CassaBuoni::Riscontro CassaBuoni::esamina(int posizione, const TScheda &scheda, const QString &codice,
                                          const QDate &oggi) const
{
    Riscontro r;
    r.posizione = posizione;
    r.scheda = scheda;
    if (!codiceGiusto(posizione, scheda, codice))
        r.esito = Esito::CodiceErrato;
    else if (campo(scheda, TScheda::Incassato) == incassatoSi())
        r.esito = Esito::GiaIncassato;
    else if (!fineValidita(scheda).isValid() || fineValidita(scheda) < oggi)
        r.esito = Esito::Scaduto;
    else
        r.esito = Esito::Valido;
    r.messaggio = messaggio(r.esito, scheda);
    return r;
}

// The record alone is not enough: when the log holds a payment for this position and number, the
// voucher counts as paid even if its record does not say so. Other outcomes already bar the
// cashing and skip the reading of the log.
CassaBuoni::Riscontro CassaBuoni::controllaRegistro(Riscontro r) const
{
    if (r.esito != Esito::Valido && r.esito != Esito::Scaduto)
        return r;
    const auto voce = IncassiArchivio::pagatoIn(m_schede.registroIncassi(), r.posizione,
                                              campo(r.scheda, TScheda::Numero));
    if (voce) {
        r.esito = Esito::GiaIncassato;
        r.messaggio = messaggioPagato(r.scheda, *voce);
    }
    return r;
}

// Nothing is asked of the archive until the text is understood, belongs to this archive and the
// key is at hand. Each early return carries the outcome and message for the window; an empty text
// returns the untouched Riscontro, which is Vuota with position 0 and no message.
CassaBuoni::Riscontro CassaBuoni::verifica(const QString &testo, const QDate &oggi)
{
    Riscontro r;
    const LetturaScansione l = Scansione::leggi(testo);
    switch (l.tipo) {
    case LetturaScansione::Tipo::Vuota:
        return r;
    case LetturaScansione::Tipo::NonValida:
        r.esito = Esito::NonValida;
        r.messaggio = messaggio(r.esito);
        return r;
    case LetturaScansione::Tipo::AltroProgramma:
        r.esito = Esito::AltroProgramma;
        r.messaggio = messaggio(r.esito);
        return r;
    case LetturaScansione::Tipo::Qr:
    case LetturaScansione::Tipo::Digitata:
        break;
    }
    // A scanner with Caps Lock on, or set to lower case, changes the letters.
    if (l.tipo == LetturaScansione::Tipo::Qr && !l.identificativo.isEmpty()
        && TextRules::upperAscii(l.identificativo)
               != TextRules::upperAscii(ChiaveVerifica::identificativo(m_archivio))) {
        // If another archive in the program folder has this identifier, the message gives its
        // name; otherwise it can only show the identifier itself.
        const QString altro = ChiaveVerifica::archivioConIdentificativo(l.identificativo);
        r.esito = Esito::AltroArchivio;
        r.messaggio = messaggio(r.esito, TScheda(), altro.isEmpty() ? l.identificativo : altro);
        return r;
    }
    // A code without an identifier carries the archive's name instead. Both the present name and
    // the one kept for earlier codes are accepted, so a renamed archive still recognises its
    // vouchers.
    if (l.tipo == LetturaScansione::Tipo::Qr && l.identificativo.isEmpty()
        && TextRules::upperAscii(l.archivio) != TextRules::upperAscii(m_archivio)
        && TextRules::upperAscii(l.archivio)
               != TextRules::upperAscii(ChiaveVerifica::nomePerCodiciPrecedenti(m_archivio))) {
        r.esito = Esito::AltroArchivio;
        r.messaggio = messaggio(r.esito, TScheda(), l.archivio);
        return r;
    }
    // The key is fetched once and kept. If fetching throws, m_chiave stays empty and the next
    // voucher tries again.
    try {
        if (m_chiave.isEmpty())
            m_chiave = ChiaveVerifica::perVerifica(m_archivio);
    } catch (const VelmoraError &e) {
        r.esito = Esito::ErroreChiave;
        r.messaggio = e.message();
        return r;
    }

    // A record with only the number filled in, since messaggio takes the voucher's number from a
    // record and here there may be none.
    TScheda sconosciuta;
    // A QR text of the short form names the record by its position only.
    sconosciuta[TScheda::Numero] = l.numero.isEmpty() ? QStringLiteral("(scheda %1)").arg(l.posizione) : l.numero;
    try {
        // Closes the archive on each return below and also before a catch block runs.
        Aperto a(m_schede);
        if (l.tipo == LetturaScansione::Tipo::Qr) {
            // With 50 records, position 50 is read and 51 is reported as unknown without a
            // reading.
            if (l.posizione > a.archivio.numeroSchede()) {
                r.esito = Esito::Sconosciuto;
                r.messaggio = messaggio(r.esito, sconosciuta);
                return r;
            }
            const TScheda scheda = a.archivio.leggiScheda(l.posizione);
            // A QR code whose number is not the record's was altered or made elsewhere.
            if (!l.numero.isEmpty() && !stessoNumero(scheda, l.numero)) {
                r.esito = Esito::CodiceErrato;
                r.posizione = l.posizione;
                r.scheda = scheda;
                r.messaggio = messaggio(r.esito, sconosciuta);
                return r;
            }
            return controllaRegistro(esamina(l.posizione, scheda, l.codice, oggi));
        }
        // Only typed vouchers need the index, as a QR code names the position. It is built on
        // first use unless preparaIndice has done so, and afterwards only brought up to date.
        if (!m_indicePronto)
            m_indicePronto = m_indice.costruisci(a.archivio);
        else
            m_indice.aggiorna(a.archivio);
        // The first record with the right number but a wrong code, kept for the answer in case no
        // other record fits.
        Riscontro primo;
        for (int p : m_indice.posizioni(l.numero)) {
            const TScheda scheda = a.archivio.leggiScheda(p);
            // The record just read decides, not the index entry that led to it.
            if (!stessoNumero(scheda, l.numero))
                continue;
            // Numbers can repeat in an archive; the code tells which record it is.
            Riscontro candidato = esamina(p, scheda, l.codice, oggi);
            // Example: the number stands at positions 3 and 8 and the code belongs to 8. Position
            // 3 gives CodiceErrato and is kept in primo, then 8 passes and is returned. If neither
            // fitted, the answer would be that of position 3, not Sconosciuto.
            if (candidato.esito != Esito::CodiceErrato)
                return controllaRegistro(candidato);
            if (primo.posizione == 0)
                primo = candidato;
        }
        if (primo.posizione != 0)
            return primo;
        r.esito = Esito::Sconosciuto;
        r.messaggio = messaggio(r.esito, sconosciuta);
        return r;
    } catch (const ErroreRegistroIncassi &e) {
        // Handlers are tried in order; this one stands before the one for IoError so that the
        // log's own detail reaches the message.
        r.esito = Esito::ErroreRegistro;
        r.messaggio = messaggio(r.esito, sconosciuta, e.message());
        return r;
    } catch (const IoError &) {
        r.esito = Esito::ErroreArchivio;
        r.messaggio = messaggio(r.esito);
        return r;
    }
}

// trovato should be what verifica returned, since its record is the state the cashing expects to
// find on disk. Any outcome but Valido or Scaduto is handed back unchanged; asking the user about
// an expired voucher is left to the caller.
CassaBuoni::Riscontro CassaBuoni::incassa(const Riscontro &trovato, const QDateTime &quando)
{
    Riscontro r = trovato;
    if (trovato.esito != Esito::Valido && trovato.esito != Esito::Scaduto)
        return r;
    // Only the copy for the answer; the archive is written by the cashing session. It goes into r
    // after that has succeeded, so a failure never shows a record as cashed.
    TScheda nuova = trovato.scheda;
    nuova[TScheda::Incassato] = incassatoSi();
    try {
        Aperto a(m_schede);
        // Another workstation may have cashed it since it was read.
        if (const auto voce = m_schede.incassi()->incassa(trovato.posizione, trovato.scheda, quando)) {
            // An entry coming back means the voucher was paid before and this call did not cash
            // it; no entry means success.
            r.esito = Esito::GiaIncassato;
            r.messaggio = messaggioPagato(trovato.scheda, *voce);
            return r;
        }
    } catch (const SchedaModificata &e) {
        // The result carries the record now on disk, while the message names the position, for
        // example "la scheda n. 12".
        r.esito = Esito::Modificata;
        r.scheda = e.suDisco();
        r.messaggio = messaggio(r.esito, trovato.scheda, QString::number(trovato.posizione));
        return r;
    } catch (const ErroreRegistroIncassi &e) {
        r.esito = Esito::ErroreRegistro;
        r.messaggio = messaggio(r.esito, trovato.scheda, e.message());
        return r;
    } catch (const IoError &) {
        r.esito = Esito::ErroreArchivio;
        r.messaggio = messaggio(r.esito);
        return r;
    }
    r.scheda = nuova;
    r.esito = Esito::Incassato;
    r.messaggio = messaggio(r.esito, nuova);
    return r;
}

// All three values go into one arg call, which fills the markers in one pass; chained calls would
// replace a "%2" that happened to be part of the number.
QString CassaBuoni::messaggioPagato(const TScheda &scheda, const VoceIncasso &voce)
{
    return QStringLiteral("Attenzione: il buono pasto n. %1 risulta gi\u00E0 incassato il %2 alle %3 secondo il "
                          "registro degli incassi.")
        .arg(campo(scheda, TScheda::Numero), voce.data.toString(QStringLiteral("dd/MM/yyyy")),
             voce.ora.toString(QStringLiteral("HH:mm")));
}

// The session itself tells whether a suspended cashing was kept; 0 stands for none, as no record
// has that position here.
int CassaBuoni::concludiIncassoInterrotto()
{
    Aperto a(m_schede);
    const auto sessione = m_schede.incassi();
    return sessione->sospesaTenuta() ? sessione->sospesa() : 0;
}

// The meaning of dettaglio depends on the outcome: archive name or identifier for AltroArchivio,
// position for Modificata, error text for ErroreRegistro, the whole message for ErroreChiave. The
// others ignore it.
QString CassaBuoni::messaggio(Esito esito, const TScheda &scheda, const QString &dettaglio)
{
    const QString numero = campo(scheda, TScheda::Numero);
    switch (esito) {
    case Esito::Vuota:
        return QString();
    case Esito::Valido:
        return QStringLiteral("Buono pasto n. %1 valido.").arg(numero);
    case Esito::Incassato: {
        // A value that cannot be read as an amount is shown as it is stored.
        const auto centesimi = centesimiDelValore(scheda[TScheda::Valore]);
        const QString valore = centesimi ? testoEuro(*centesimi) : campo(scheda, TScheda::Valore);
        return QStringLiteral("Buono pasto n. %1 incassato (%2).").arg(numero, valore);
    }
    case Esito::Scaduto:
        // Scaduto covers two cases in esamina, a date gone by and a text that is no date; only the
        // first has a day to show.
        if (!fineValidita(scheda).isValid())
            return QStringLiteral("Attenzione: il buono pasto n. %1 non ha una data di scadenza valida.").arg(numero);
        return QStringLiteral("Attenzione: il buono pasto n. %1 \u00E8 scaduto il %2.")
            .arg(numero, campo(scheda, TScheda::FineValidita));
    case Esito::GiaIncassato:
        return QStringLiteral("Attenzione: il buono pasto n. %1 risulta gi\u00E0 incassato.").arg(numero);
    case Esito::Sconosciuto:
        return QStringLiteral("Attenzione: nessun buono pasto con il numero %1 in questo archivio.").arg(numero);
    case Esito::CodiceErrato:
        return QStringLiteral("Attenzione: il codice di verifica non corrisponde al buono pasto n. %1. Il buono "
                              "potrebbe essere contraffatto o il codice \u00E8 stato digitato in modo errato.")
            .arg(numero);
    case Esito::AltroArchivio:
        return QStringLiteral("Attenzione: il buono pasto letto appartiene all'archivio \"%1\", non a quello "
                              "aperto.")
            .arg(dettaglio);
    case Esito::NonValida:
        return QStringLiteral("Attenzione: testo non riconosciuto. Leggere il codice QR del buono oppure digitare "
                              "il numero del buono e il codice di verifica separati da uno spazio.");
    case Esito::AltroProgramma:
        return QStringLiteral("Attenzione: il codice letto non \u00E8 quello di un buono pasto emesso con questo "
                              "programma.");
    case Esito::Modificata:
        return QStringLiteral("Attenzione: la scheda n. %1 \u00E8 stata modificata da un'altra postazione nel "
                              "frattempo; il buono non \u00E8 stato incassato. Leggere di nuovo il buono.")
            .arg(dettaglio);
    case Esito::ErroreArchivio:
        return QStringLiteral("Attenzione: il sistema non permette di accedere all'archivio; il buono non \u00E8 "
                              "stato incassato.");
    case Esito::ErroreRegistro:
        // The markers go by number, not by place: %1 is the voucher and %2 the error, though the
        // error comes first in the text.
        return QStringLiteral("Attenzione: il registro degli incassi non \u00E8 accessibile (%2); il buono pasto "
                              "n. %1 non \u00E8 stato incassato.")
            .arg(numero, dettaglio);
    case Esito::ErroreChiave:
        return dettaglio;
    }
    return QString();
}
