#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Puts an archive, its defaults file and its logos back from a backup, so
// that a restore cut off at any point (the program killed, the machine
// switched off) leaves either the old set or the restored one, never a mix:
//
// 1. The backup is read and checked whole (LetturaBackup::esamina).
// 2. Every file is extracted into a work folder "~ripristino-<name>" inside
//    the program folder (the same disk, so that renames are atomic), each
//    one flushed to disk; nothing of the archive is touched yet. Cut off
//    here, the work folder is simply removed by the next opening.
// 3. Under the locks below, the current state is backed up, then a journal
//    listing the old files to move aside and the new files to move in is
//    written atomically into the work folder.
// 4. The old files are renamed into the work folder, then the new files are
//    renamed into place. Cut off here, the next opening finds the journal
//    and finishes the same steps (each one is skipped when already done:
//    once a new file has moved in, all old ones had moved out).
// 5. The journal goes, then the work folder.
//
// No name from the zip is ever used as a path: the files are written under
// names made here from the archive name and the logo positions.
//
// From the reading of the cashing log to the end of the swap the restore
// holds the lock a cashing holds (RegistroIncassi::percorsoBlocco), and so
// does the finishing of a restore cut off: a cashing at another workstation
// comes wholly before (and is marked again, below) or wholly after. The
// question about the vouchers to mark again is asked before the lock is
// taken, so that no cashing waits for the user's answer.
//
// The archive's own lock (the one every save takes) is held as well, from
// the backup of the current state to the end of the swap, through a handle
// that lets the restore rename the file (PathLock). A save at another
// workstation then lands wholly before, and is in that backup, or after, in
// the restored archive: a save finds under the lock whether the file it
// opened is still the archive and opens the name again if not
// (TArchivio), and writes nothing while the restore's journal is there.
//
// The cashing log is never rolled back: the restored set gets the log in
// place with any line only the backup had added. A voucher the log shows
// paid but the restored archive shows not cashed (cashed after the backup was
// made) is marked cashed again in the extracted archive, before the swap, so
// that the swap puts in place an archive that already has it; the user may
// decline. The verification key the backup carries is installed when the
// installation has none, and replaces a different one only when the user
// says so.
namespace Ripristino {
// A line of the cashing log.
struct Incasso
{
    int posizione = 0;
    QString numero;
    QString valore;
    QString quando; // "dd/MM/yyyy hh:mm:ss", as the log has it
};

// The questions a restore may ask; each has a safe answer when not set.
struct Scelte
{
    // The vouchers the log shows paid that the backup has not cashed; true
    // marks them cashed again. Unset: they are.
    std::function<bool(const QList<Incasso> &)> riapplica;
    // The backup's verification key differs from the one of this
    // installation (or that one cannot be used): true replaces it; the text
    // says what that means. Unset: the key in place stays.
    std::function<bool(const QString &domanda)> sostituisciChiave;
};

// What a restore did beyond the files, for the user.
struct Resoconto
{
    QList<Incasso> riapplicati;
    // Paid according to the log, but the restored archive has no record with
    // that position and number: nothing could be marked.
    QList<Incasso> nonRiapplicabili;
    // What happened to the verification key, when there is something to say.
    QString chiave;
    // Restores cut off earlier that this one found and dealt with first.
    QString interrotti;
};

// What every store's restore does with the archive extracted from a backup
// (an archive file in a work folder): the vouchers the cashing log registro
// shows paid that it does not (*out) and those of the log it has no record
// of (*nonRiapplicabili), and their marking. False with *error in Italian.
bool daRiapplicare(const QString &archivio, const QList<Incasso> &registro, QList<Incasso> *out,
                   QList<Incasso> *nonRiapplicabili, QString *error);
bool segnaIncassati(const QString &archivio, const QList<Incasso> &incassi, QString *error);
// The cashings of a log file's bytes (header and damaged lines left out).
QList<Incasso> incassiDelRegistro(const QByteArray &bytes);
// The key file a backup carries (its bytes): installed when this
// installation has none, put in place of a different one only when
// scelte.sostituisciChiave says so; resoconto->chiave tells what happened.
void installaChiave(const QByteArray &bytes, const Scelte &scelte, Resoconto *resoconto);

QString cartellaLavoro(const QString &nome);
// Restores the backup zip as the archive nome; the current state of nome,
// when it exists, is backed up first (that backup never prunes zip itself).
bool ripristina(const QString &zip, const QString &nome, int conservati, QString *error,
                const Scelte &scelte = Scelte(), Resoconto *resoconto = nullptr);
// Restores a backup picked anywhere, under its own archive name, or as a new
// archive "<name> (2)", "(3)"... when that name is taken.
bool importa(const QString &zip, int conservati, QString *nomeUsato, QString *error,
             const Scelte &scelte = Scelte(), Resoconto *resoconto = nullptr);
// The cashings as the user reads them in a question or a report, one a line.
QString elencoIncassi(const QList<Incasso> &incassi);
// Finishes restores cut off midway and removes what unfinished extractions
// left; returns the names of the archives it put in order.
QStringList completaInterrotti();
// The same, with what the user must be told: the restores finished, and
// those whose journal is damaged. Such a restore is not guessed at: when the
// archive file is missing from its place, the set that can be whole is put
// back (the old set while no new file has moved in, else the new one), and
// the work folder is kept under a visible name, which the text gives.
struct Interrotti
{
    QStringList completati;
    QStringList danneggiati; // one text each
};
Interrotti completaInterrottiConEsito();
// What to tell the user about them; empty when there was nothing.
QString messaggio(const Interrotti &interrotti);
// What to tell the user after a restore, beyond its success.
QString messaggio(const Resoconto &resoconto);
}
