#pragma once
#include "archive/Scheda.h"
#include "archive/TipiArchivio.h"
#include "platform/Errors.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ExclusiveFileLock;
class TArchivio;

// The cashing log of an archive file (the file store's side of
// ArchivioSchede::incassi), "<archive name>_Incassi.csv" in the program
// folder: one line per cashed voucher (date, time, position, number, value),
// so that the firm can show which vouchers it paid when. Lines are only ever
// appended, each brought to the disk before the cashing is reported done.
// The log is part of the truth: a voucher it shows as paid is never cashed
// again, whatever its record says.
namespace RegistroIncassi {

QString percorso(const QString &archivio);
// The file whose lock a cashing holds ("<archive>_Incassi.lck"); whoever
// replaces the log or the archive's files (a restore) holds it too.
QString percorsoBlocco(const QString &archivio);
QString intestazione();
// A cell starting with = + - @ (or ') is written quoted behind a ', so that
// no spreadsheet takes it for a formula; leggi() gives it back as it was.
QString riga(const QDateTime &quando, int posizione, const QString &numero, const QString &valore);

// Appends one line (the header first when the log is new). Throws IoError;
// a line that could not be written whole is taken back.
void registra(const QString &archivio, const QDateTime &quando, int posizione, const QString &numero,
              const QString &valore);

using Voce = VoceIncasso;

// The cells of one line, quotes undone.
QStringList campi(const QString &riga);
// Every line of the log; none when there is no log. Lines that are no
// cashing (the header, a damaged line) are left out. Throws IoError.
QList<Voce> leggi(const QString &archivio);
// The line that shows the voucher at posizione with numero as paid.
std::optional<Voce> pagato(const QList<Voce> &voci, int posizione, const QString &numero);

// The log could not be read or written: nothing was cashed.
using ErroreRegistro = ErroreRegistroIncassi;

// The log's lock (percorsoBlocco) held for the object's lifetime, by whoever
// must see the log and the archive with no cashing in flight: a backup, a
// restore. The system's lock belongs to the open file: never taken while this
// process holds a Sessione or another Blocco on the same archive, which it
// would wait for.
class Blocco
{
public:
    explicit Blocco(const QString &archivio);
    ~Blocco();
    Blocco(const Blocco &) = delete;
    Blocco &operator=(const Blocco &) = delete;

    bool preso() const { return m_errore.isEmpty(); }
    // Why it was not taken, in Italian.
    QString errore() const;

private:
    QFile m_file;
    std::unique_ptr<ExclusiveFileLock> m_lock;
    QString m_errore;
};

// A cashing cut short (the note beside the log) settled as the next cashing
// session would: its line kept when its record was written cashed, else
// taken back. The caller holds the log's lock; archivio is open. Returns the
// position settled (0 when none) and in *tenuta whether its line stayed.
// Throws ErroreRegistro, or IoError when the archive cannot be read.
int concludiSospeso(TArchivio &archivio, const QString &nome, bool *tenuta = nullptr);

// Cashing under the log's lock, so that workstations sharing the folder
// cash one after the other. Each cashing is one step: the line is logged
// first, then the record is written; a note beside the log says which line
// is in flight until the record is written. A cashing cut short (the program
// killed, the power gone) is settled by the next session on the archive:
// the line stays when the record was written, else it is taken back.
class Sessione
{
public:
    // Takes the lock and settles a cashing cut short. archivio must be open.
    // Throws ErroreRegistro, or IoError when the archive cannot be read.
    Sessione(TArchivio &archivio, const QString &nome);
    ~Sessione();
    Sessione(const Sessione &) = delete;
    Sessione &operator=(const Sessione &) = delete;

    // The log's line showing the voucher as paid, if any.
    std::optional<Voce> pagato(int posizione, const QString &numero) const;
    // Logs the cashing, then writes scritta over letta (checked overwrite).
    // Throws SchedaModificata or IoError (the line taken back), or
    // ErroreRegistro (nothing written).
    void incassa(int posizione, const TScheda &letta, const TScheda &scritta, const QDateTime &quando);

    // What the session found cut short when it started: the position
    // settled, 0 when none; and whether its line was kept.
    int sospesa() const { return m_sospesa; }
    bool sospesaTenuta() const { return m_sospesaTenuta; }

    // The note of the cashing in flight, beside the log.
    static QString percorsoSospeso(const QString &nome);

private:
    void togliRiga(qint64 dimensione);

    TArchivio &m_archivio;
    QString m_nome;
    QFile m_lockFile;
    std::unique_ptr<ExclusiveFileLock> m_lock;
    QList<Voce> m_voci;
    int m_sospesa = 0;
    bool m_sospesaTenuta = false;
};

}
