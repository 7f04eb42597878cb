#pragma once
#include "archive/Scheda.h"
#include "platform/Errors.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

class ArchivioSchede;

// The record a card was loaded from (or saved as) lies past the end of the
// archive now: another workstation restored a backup taken before it was
// appended, or emptied the archive, since. Nothing was written.
class SchedaNonPiuInArchivio : public IoError
{
public:
    SchedaNonPiuInArchivio(int posizione, int schede)
        : IoError(QStringLiteral("La scheda %1 non esiste in archivio.").arg(posizione)), m_posizione(posizione),
          m_schede(schede) {}
    int posizione() const { return m_posizione; }
    int schede() const { return m_schede; }

private:
    int m_posizione;
    int m_schede;
};

// The rules a voucher card is filled and saved by, apart from any window:
// which fields must be filled and what the user is told, the number a new
// card proposes, whether a save appends a record or rewrites one, and where
// the navigation buttons lead. The workstation wires its controls to these;
// anything that issues vouchers without the card (a batch) calls the same.
class RegoleScheda
{
public:
    // The card's text fields, Dipendente .. Note; Incassato is a check box.
    static constexpr int kCampiTesto = TScheda::Incassato;

    // ---- Filling the card ---------------------------------------------------

    // The record the card's texts make: each of the kCampiTesto texts
    // trimmed (missing ones blank), Incassato from the flag.
    static TScheda schedaDaTesti(const QStringList &testi, bool pagato);
    // The text a field shows for a stored field: control characters blanked
    // first, so that one at an end is trimmed too.
    static QString testoDaMostrare(const QString &campo);
    // What a stored Incassato says of the flag; nullopt (neither "Sì" nor
    // "No") leaves the flag as it is.
    static std::optional<bool> incassato(const TScheda &scheda);
    // Whether a card shows the record as read, untouched: each text as
    // shown, and the flag as the record says. Windows that write a record
    // the card shows put it back on such a card only; edits in progress are
    // the user's, and their save is told the record changed meanwhile.
    static bool mostraComeLetta(const TScheda &sullaScheda, const TScheda &letta);
    // The record exactly as the archive will give it back once written
    // (characters it cannot hold replaced, long texts cut).
    static TScheda comeSalvata(const TScheda &scheda);
    // The value as it leaves its field ("7" -> "7,00"; see NormalizzaValore).
    static QString valoreNormalizzato(const QString &testo);

    // ---- Required fields -----------------------------------------------------

    struct CampoMancante
    {
        TScheda::Field campo;
        QString messaggio;
    };
    // The fields a card cannot be saved without, in the order they are checked.
    static QList<TScheda::Field> campiObbligatori();
    // The warning for a required field left blank ("" for a field that is
    // not required).
    static QString messaggioCampoMancante(TScheda::Field campo);
    // The first required field that is blank (only characters up to U+0020),
    // with its warning; nullopt when the card can be saved.
    static std::optional<CampoMancante> primoCampoMancante(const TScheda &scheda);

    // ---- Number and position -------------------------------------------------

    // The number a new card proposes in an archive of numeroSchede records:
    // the position it will take.
    static QString numeroProposto(int numeroSchede);
    // The record a position text names; 0 for a card that has none (a new card).
    static int posizioneDaTesto(const QString &testo);

    enum class Passo { Primo, Indietro, Avanti, Ultimo };
    // The record a navigation step shows from the position text the card
    // shows, in an archive of numeroSchede (> 0) records; 0 when the card
    // stays. A new card counts as position 0 going forward, and going back
    // shows record 1.
    static int posizioneDopo(Passo passo, const QString &posizioneMostrata, int numeroSchede);

    // ---- Saving ----------------------------------------------------------------

    enum class Esito {
        Inserita,    // appended as a new record at posizione
        Modificata,  // the record at posizione rewritten
        NumeroUsato, // nothing written: the Numero is the record doppione's
    };
    struct Salvataggio
    {
        Esito esito;
        int posizione = 0;
        int doppione = 0;
    };
    // Writes scheda into the open archive: over the record at posizione
    // when posizione > 0 (with attesa, only if the record on disk is still
    // attesa, else SchedaModificata is thrown and nothing is written);
    // otherwise appended, unless another record holds the same Numero
    // (trimmed) and ancheNumeroUsato is false. A position the archive no
    // longer has throws SchedaNonPiuInArchivio. Opening and closing are the
    // caller's, so that a run of cards can share one opening; any failing
    // step throws as the archive does.
    static Salvataggio salva(ArchivioSchede &archivio, const TScheda &scheda, int posizione, const TScheda *attesa,
                             bool ancheNumeroUsato = false);
    // What the user is told after a save that wrote the card.
    static QString messaggioSalvata(Esito esito);

    // ---- Messages ---------------------------------------------------------------

    static QString messaggioAccesso();
    // The access message as lines of a label or a printed page.
    static QStringList righeMessaggioAccesso();
    static QString messaggioArchivioVuoto();
    // The access message, or for an archive too large to number its
    // records, a message that says so.
    static QString messaggioPerErrore(const std::exception &e);
    static QString messaggioSchedaModificata(int posizione);
    // The record is gone (SchedaNonPiuInArchivio); the question whether to
    // save the card as a new voucher.
    static QString messaggioSchedaNonPiuInArchivio(int posizione, int schede);
    static QString messaggioNumeroUsato(const QString &numero, int posizione);
};
