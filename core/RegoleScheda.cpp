/*
 * Decides how a voucher card becomes an archive record and what the user is told, with no state of
 * its own. Texts go through schedaDaTesti into a record, primoCampoMancante finds the first gap in
 * it, and salva rewrites or appends it. The result of salva, or the exception it lets through,
 * tells the caller which message function applies. salva does not check the required fields
 * itself, so that check has to come before it.
 */
#include "core/RegoleScheda.h"

#include "archive/Archivio.h"
#include "archive/ArchivioSchede.h"
#include "core/Valore.h"
#include "text/TextRules.h"

TScheda RegoleScheda::schedaDaTesti(const QStringList &testi, bool pagato)
{
    TScheda s;
    // Stops at the shorter of the two: surplus texts are ignored, and a field without a text keeps
    // what a new TScheda holds.
    for (int f = 0; f < kCampiTesto && f < testi.size(); ++f)
        s[f] = TextRules::trimmed(testi.at(f));
    s[TScheda::Incassato] = pagato ? incassatoSi() : incassatoNo();
    return s;
}

QString RegoleScheda::testoDaMostrare(const QString &campo)
{
    return TextRules::trimmed(TextRules::blankControls(campo));
}

std::optional<bool> RegoleScheda::incassato(const TScheda &scheda)
{
    // Blanks around the stored word are tolerated, but otherwise the match is exact: another
    // spelling or letter case gives nullopt, not false.
    const QString testo = TextRules::trimmed(scheda[TScheda::Incassato]);
    if (testo == incassatoSi())
        return true;
    if (testo == incassatoNo())
        return false;
    return std::nullopt;
}

bool RegoleScheda::mostraComeLetta(const TScheda &sullaScheda, const TScheda &letta)
{
    // Only the stored side is converted here. The card's side must already hold the texts as
    // shown, or an untouched card would count as edited.
    for (int f = 0; f < kCampiTesto; ++f)
        if (sullaScheda[f] != testoDaMostrare(letta[f]))
            return false;
    // A record whose flag reads as neither yes nor no never matches, because the card's check box
    // cannot tell what was stored.
    const std::optional<bool> pagato = incassato(letta);
    return pagato && sullaScheda[TScheda::Incassato] == (*pagato ? incassatoSi() : incassatoNo());
}

TScheda RegoleScheda::comeSalvata(const TScheda &scheda)
{
    // The record's own encoding gives the text exactly as stored.
    return TScheda::decode(scheda.encode());
}

QString RegoleScheda::valoreNormalizzato(const QString &testo)
{
    return NormalizzaValore(testo);
}

QList<TScheda::Field> RegoleScheda::campiObbligatori()
{
    // The order decides which warning comes first when several fields are blank. A field added
    // here also needs its case in messaggioCampoMancante, or its warning is empty.
    return {TScheda::Dipendente, TScheda::Numero,       TScheda::InizioValidita, TScheda::FineValidita,
            TScheda::Beneficiario, TScheda::Valore, TScheda::Luogo,        TScheda::Condizioni};
}

QString RegoleScheda::messaggioCampoMancante(TScheda::Field campo)
{
    switch (campo) {
    case TScheda::Dipendente:
        return QStringLiteral("Attenzione: per salvare la scheda \u00E8 necessario indicare il nome del dipendente.");
    case TScheda::Numero:
        return QStringLiteral(
            "Attenzione: per salvare la scheda \u00E8 necessario indicare il numero del buono pasto.");
    case TScheda::InizioValidita:
        return QStringLiteral("Attenzione: per salvare la scheda \u00E8 necessario indicare la data di inizio "
                              "validit\u00E0 del buono pasto.");
    case TScheda::FineValidita:
        return QStringLiteral("Attenzione: per salvare la scheda \u00E8 necessario indicare la data di scadenza del"
                              " buono pasto.");
    case TScheda::Beneficiario:
        return QStringLiteral(
            "Attenzione: per salvare la scheda \u00E8 necessario indicare il beneficiario del buono pasto.");
    case TScheda::Valore:
        return QStringLiteral(
            "Attenzione: per salvare la scheda \u00E8 necessario indicare il valore del buono pasto.");
    case TScheda::Luogo:
        return QStringLiteral("Attenzione: per salvare la scheda \u00E8 necessario indicare dove pu\u00F2 essere "
                              "utilizzato il buono pasto.");
    case TScheda::Condizioni:
        return QStringLiteral("Attenzione: per salvare la scheda \u00E8 necessario indicare le condizioni di "
                              "utilizzo del buono pasto.");
    default:
        return QString();
    }
}

std::optional<RegoleScheda::CampoMancante> RegoleScheda::primoCampoMancante(const TScheda &scheda)
{
    // With both Numero and Luogo blank, only Numero is reported; Luogo comes up on the next check,
    // once Numero is filled.
    const QList<TScheda::Field> campi = campiObbligatori();
    for (const TScheda::Field campo : campi)
        if (TextRules::isBlank(scheda[campo]))
            return CampoMancante{campo, messaggioCampoMancante(campo)};
    return std::nullopt;
}

QString RegoleScheda::numeroProposto(int numeroSchede)
{
    // Derived from the count, not from the numbers in use: 12 records propose "13" even if some
    // card already bears it. The duplicate check in salva covers that case.
    return QString::number(numeroSchede + 1);
}

int RegoleScheda::posizioneDaTesto(const QString &testo)
{
    const QString t = TextRules::trimmed(testo);
    // toInt also gives 0 for a text that is no int, so such a text counts as a card without a
    // record.
    return t.isEmpty() ? 0 : t.toInt();
}

int RegoleScheda::posizioneDopo(Passo passo, const QString &posizioneMostrata, int numeroSchede)
{
    const QString posizione = TextRules::trimmed(posizioneMostrata);
    switch (passo) {
    case Passo::Primo:
        return 1;
    case Passo::Indietro:
        // Record 1 has no previous one.
        if (posizione == QLatin1String("1"))
            return 0;
        // From "5" this leads to 4; a new card, with no position text, goes to record 1.
        return posizione.isEmpty() ? 1 : posizione.toInt() - 1;
    case Passo::Avanti: {
        // An empty text converts to 0, so a new card moves on to record 1. Among 3 records,
        // position 2 leads to 3, and position 3 gives 0: the card stays.
        const int p = posizione.toInt();
        return p >= numeroSchede ? 0 : p + 1;
    }
    case Passo::Ultimo:
        return numeroSchede;
    }
    // Reached only by a value outside the enumeration; the card then stays where it is.
    return 0;
}

RegoleScheda::Salvataggio RegoleScheda::salva(ArchivioSchede &archivio, const TScheda &scheda, int posizione,
                                              const TScheda *attesa, bool ancheNumeroUsato)
{
    // Positions start at 1, so 0 marks a card without a record and leads to the append below.
    if (posizione > 0) {
        try {
            archivio.riscriviScheda(posizione, scheda, attesa);
        } catch (const SchedaModificata &) {
            // Handled ahead of IoError so that a record changed meanwhile reaches the caller as
            // such, without the position check below.
            throw;
        } catch (const IoError &) {
            // The archive refuses a position past its end; told apart here,
            // after the refusal, from any other failure of the write.
            int schede = -1;
            // Counting can fail too. Its error is dropped and schede stays -1, so the caller gets
            // the failure of the write, not that of the count.
            try {
                schede = archivio.numeroSchede();
            } catch (const VelmoraError &) {
            }
            // For example, position 12 in an archive now holding 9 records. A position within the
            // count means the write failed for another reason.
            if (schede >= 0 && posizione > schede)
                throw SchedaNonPiuInArchivio(posizione, schede);
            // The inner handler has ended by now, so this rethrows the original write error with
            // its own type.
            throw;
        }
        return {Esito::Modificata, posizione, 0};
    }
    // Set once a repeated Numero is accepted; the record is then appended without looking for a
    // duplicate.
    if (ancheNumeroUsato)
        return {Esito::Inserita, archivio.accodaScheda(scheda), 0};
    int doppione = 0;
    // A return of 0 means nothing was appended, and doppione then holds the position of the record
    // with that Numero. Any other value is the new record's position.
    const int n = archivio.accodaSchedaNumeroNuovo(scheda, &doppione);
    if (n == 0)
        return {Esito::NumeroUsato, 0, doppione};
    return {Esito::Inserita, n, 0};
}

QString RegoleScheda::messaggioSalvata(Esito esito)
{
    // Every result but Modificata gets the insertion text, so this must not be called for
    // NumeroUsato, where nothing was written.
    if (esito == Esito::Modificata)
        return QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio.");
    return QStringLiteral("La scheda corrente \u00E8 stata inserita in archivio.");
}

QString RegoleScheda::messaggioAccesso()
{
    return QStringLiteral("Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\r"
                          "Accertarsi di possedere i privilegi di scrittura nella cartella di installazione"
                          " del programma.");
}

QStringList RegoleScheda::righeMessaggioAccesso()
{
    QStringList righe;
    // Splitting at the line feeds leaves three pieces: the first sentence, a lone carriage return,
    // and the second sentence with a carriage return before it. Trimming removes the returns and
    // the empty piece is dropped, which leaves two lines.
    for (const QString &riga : messaggioAccesso().split(QLatin1Char('\n'))) {
        const QString testo = TextRules::trimmed(riga);
        if (!testo.isEmpty())
            righe.append(testo);
    }
    return righe;
}

QString RegoleScheda::messaggioArchivioVuoto()
{
    return QStringLiteral("L'archivio non contiene nessuna scheda.");
}

QString RegoleScheda::messaggioPerErrore(const std::exception &e)
{
    // The pointer form of the cast gives null for another type instead of throwing, so every other
    // exception falls through to the access message. %L1 writes the limit with the locale's digit
    // grouping.
    if (dynamic_cast<const ArchivioTroppoGrande *>(&e))
        return QStringLiteral("Attenzione: l'archivio \u00E8 troppo grande per essere gestito dal programma.\r\n\r\n"
                              "Un archivio pu\u00F2 contenere al massimo %L1 schede.")
            .arg(TArchivio::kMassimoSchede);
    return messaggioAccesso();
}

QString RegoleScheda::messaggioSchedaModificata(int posizione)
{
    return QStringLiteral("Attenzione: la scheda n. %1 \u00E8 stata modificata da un'altra postazione dopo essere "
                          "stata visualizzata; le modifiche apportate alla scheda corrente non sono state salvate."
                          "\r\n\r\nSi desidera ricaricare la scheda dall'archivio? Le modifiche non salvate "
                          "andranno perse.")
        .arg(posizione);
}

QString RegoleScheda::messaggioSchedaNonPiuInArchivio(int posizione, int schede)
{
    // None, one and many need different Italian wording. The count is filled in here, so the
    // finished phrase can take the place of %2 below.
    const QString contenuto = schede == 0   ? QStringLiteral("non contiene nessuna scheda")
                              : schede == 1 ? QStringLiteral("contiene una sola scheda")
                                            : QStringLiteral("contiene %1 schede").arg(schede);
    return QStringLiteral("Attenzione: la scheda n. %1 non \u00E8 pi\u00F9 presente in archivio: nel frattempo "
                          "l'archivio \u00E8 stato ripristinato da un backup o modificato da un'altra postazione, e "
                          "ora %2. Le modifiche apportate alla scheda corrente non sono state salvate.\r\n\r\n"
                          "Si desidera salvare la scheda corrente come nuovo buono pasto? Verr\u00E0 aggiunta in "
                          "fondo all'archivio; altrimenti la scheda resta com'\u00E8, senza essere salvata.")
        .arg(posizione)
        .arg(contenuto);
}

QString RegoleScheda::messaggioNumeroUsato(const QString &numero, int posizione)
{
    // posizione is the doppione that salva returned with NumeroUsato. Agreeing to the question
    // corresponds to calling salva again with ancheNumeroUsato set.
    return QStringLiteral("Attenzione: il numero di buono pasto %1 \u00E8 gi\u00E0 assegnato alla scheda n. %2 "
                          "dell'archivio.\r\n\r\nSi desidera inserire comunque la nuova scheda con lo stesso numero?")
        .arg(numero)
        .arg(posizione);
}
