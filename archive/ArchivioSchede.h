#pragma once
#include "archive/Scheda.h"
#include "archive/TipiArchivio.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// Records read one at a time while a list shows them, from an opening of
// the archive that the reader keeps for itself (the archive object stays
// free for the actions in between). Cheap per record: a list asks for the
// few it shows, far apart.
class LetturaArchivio
{
public:
    virtual ~LetturaArchivio() = default;
    // The record at posizione (from 1) as TScheda::kSize bytes into record;
    // false when it cannot be read (past the end, the archive cut short or
    // gone since).
    virtual bool leggi(int posizione, char *record) = 0;
};

// Cashing vouchers of one open archive, one after the other, for as long
// as the archive stays open (ArchivioSchede::incassi). While it lasts no
// other workstation cashes on the archive in between (the file store holds
// the log's lock; the server locks the record for each cashing).
class IncassiArchivio
{
public:
    virtual ~IncassiArchivio() = default;

    // The log's line that shows the voucher at posizione with numero
    // (compared trimmed, letters in either case) as paid, if any.
    virtual std::optional<VoceIncasso> pagato(int posizione, const QString &numero) = 0;
    // Cashes the voucher at posizione: the record, still letta (the record
    // as loaded), gets Incassato "Sì" and the log its line, both or
    // neither; never twice: when the log already shows it paid nothing is
    // written and that line is returned. Throws SchedaModificata (the record
    // changed since letta), ErroreRegistroIncassi (the log could not be
    // written) or IoError; nothing is written then.
    virtual std::optional<VoceIncasso> incassa(int posizione, const TScheda &letta, const QDateTime &quando) = 0;

    // A cashing cut short (a workstation killed midway) that the start of
    // this one settled: its position, 0 when none; and whether it went
    // through (its line kept).
    virtual int sospesa() const { return 0; }
    virtual bool sospesaTenuta() const { return false; }

    // The line of voci that shows the voucher at posizione with numero as
    // paid, numbers compared as pagato() compares them.
    static std::optional<VoceIncasso> pagatoIn(const QList<VoceIncasso> &voci, int posizione, const QString &numero);
};

// An archive of voucher records, whatever holds it (a file today). Records
// are numbered from 1 in the order they were appended. Every user action
// opens the archive, works on it and closes it; any failing step throws
// IoError with the message the user reads. Nothing here names a file, an
// offset or a lock: a store on a server keeps the same promises.
class ArchivioSchede
{
public:
    virtual ~ArchivioSchede() = default;

    // What tells two archives apart in the same store; never shown.
    virtual QString identita() const = 0;
    // The name the user reads (title, logos, verification codes).
    virtual QString nome() const = 0;

    // Whether the archive is there; opening one that is not makes it empty.
    virtual bool esiste() = 0;
    virtual void apri() = 0;
    // Closing can fail too (a write the system had deferred).
    virtual void chiudi() = 0;
    // Closes without a word, after an error that is already being reported.
    virtual void abbandona() = 0;
    virtual bool aperto() const = 0;

    // Throws ArchivioTroppoGrande when it holds more than a position numbers.
    virtual int numeroSchede() = 0;
    // Records posizione to posizione + quante - 1, as TScheda::kSize bytes
    // each in the record's layout (see TScheda::campo), into into, whose
    // room is reused: a pass over a large archive allocates nothing per block.
    virtual void leggiBlocco(int posizione, int quante, QByteArray &into) = 0;
    QByteArray leggiBlocco(int posizione, int quante);
    TScheda leggiScheda(int posizione);

    // Overwrites an existing record; a position past the end is refused.
    // With caricata, the record in the archive must still be caricata (the
    // record as it was loaded), else nothing is written and SchedaModificata
    // is thrown.
    virtual void riscriviScheda(int posizione, const TScheda &scheda, const TScheda *caricata) = 0;
    // Returns the new record's position.
    virtual int accodaScheda(const TScheda &scheda) = 0;
    // Appends unless a record already holds the same Numero (trimmed, as
    // stored); then nothing is written, *doppione is that record's position
    // and 0 is returned. The look and the append are one step.
    virtual int accodaSchedaNumeroNuovo(const TScheda &scheda, int *doppione) = 0;
    // All or none (see LottoSchede).
    virtual EsitoLottoSchede accodaLotto(const LottoSchede &lotto) = 0;
    // accodaLotto without numbers checked or logos: the position of the
    // first, 0 when cancelled.
    int accodaSchede(int quante, const std::function<TScheda(int)> &scheda, int schedeAttese = -1,
                     const std::function<bool(int scritte)> &avanzamento = {});
    // Records that hold one of numeri (trimmed), in archive order.
    virtual QList<NumeriGiaAssegnati::Doppione> numeriUsati(const QSet<QString> &numeri) = 0;

    // A batch cut off midway (the program killed) is undone by the next
    // opening; this undoes it now, without opening when there is none.
    virtual void annullaLottoInterrotto() = 0;
    // What the user must be told about batches undone since the last call
    // (of any archive of this program); taken once.
    virtual QStringList lottiAnnullati() = 0;

    // The logo of the record at posizione; false (and out untouched) when
    // it has none or it cannot be read. Saving reports failure only by its
    // result.
    virtual bool caricaLogo(int posizione, QImage *out) = 0;
    virtual bool salvaLogo(int posizione, const QImage &logo) = 0;
    // The logo's stored bytes, to tell two logos the same without decoding
    // them; empty when it has none, or the store does not keep bytes.
    virtual QByteArray datiLogo(int /*posizione*/) { return QByteArray(); }

    // A reader of the records for a list (see LetturaArchivio); needs no
    // opening and outlives none.
    virtual std::unique_ptr<LetturaArchivio> lettura() = 0;

    // Cashing on the open archive (see IncassiArchivio); a cashing cut
    // short is settled first. Throws ErroreRegistroIncassi or IoError.
    virtual std::unique_ptr<IncassiArchivio> incassi() = 0;
    // Every line of the cashing log, oldest first; none when nothing was
    // cashed. Needs no opening. Throws ErroreRegistroIncassi.
    virtual QList<VoceIncasso> registroIncassi() = 0;

    // The archive's defaults; empty fields when it has none. Needs no
    // opening. Writing keeps each value trimmed, all five or none, and
    // throws IoError.
    virtual DatiBuono datiBuono() = 0;
    virtual void scriviDatiBuono(const DatiBuono &dati) = 0;
    // Where the defaults are kept, as the user is told when they cannot be
    // written.
    virtual QString luogoDatiBuono() const = 0;
    // Other settings the archive remembers beside its defaults, by section
    // and key (the file store: in its defaults file); empty when not set.
    // Writing sets the keys given of one section at once, or none, and
    // throws IoError.
    virtual QString impostazione(const QString &sezione, const QString &chiave) = 0;
    virtual void scriviImpostazioni(const QString &sezione, const QList<QPair<QString, QString>> &valori) = 0;
};

// Opens an archive for one action and gives it up (abbandona) if an error
// left it open; chiudi() closes it and reports a failure.
class AperturaArchivio
{
public:
    explicit AperturaArchivio(ArchivioSchede &archivio) : m_archivio(archivio) { m_archivio.apri(); }
    ~AperturaArchivio();
    AperturaArchivio(const AperturaArchivio &) = delete;
    AperturaArchivio &operator=(const AperturaArchivio &) = delete;
    void chiudi() { m_archivio.chiudi(); }

private:
    ArchivioSchede &m_archivio;
};
