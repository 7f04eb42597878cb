#pragma once
#include <QList>
#include <QPair>
#include <QString>

// Writes a backup of an archive: the archive file, its defaults file, its
// logos, its cashing log and the verification key, as one zip written by libzip into a temporary file beside its final
// name, read back whole (every entry's size and CRC, the list of contents
// against the directory), then renamed into place. Only then are backups
// beyond the newest conservati removed. A failure (a full disk, a size
// limit) leaves no file behind and the archive untouched.
namespace ScritturaBackup {
// The path of the new backup, or an empty text with *error set (the
// system's reason, in Italian). protetto: a backup that must survive the
// pruning (the one about to be restored).
// bloccato: the caller holds the archive's lock and the cashing log's already
// (a restore, for its swap), which the backup then does not take again.
// Otherwise both are taken, the log's first and only while the log is
// copied, as a cashing takes them: never while this process holds a cashing
// session (RegistroIncassi::Sessione) on the archive.
QString esegui(const QString &nome, int conservati, QString *error, const QString &protetto = QString(),
               bool bloccato = false);

// An archive kept elsewhere (on a server), in the same zip: its records
// written as an archive file at archivio (a snapshot nobody else writes),
// its logos as the files of the listed positions, its cashing log as the
// file incassi (none when empty, read before the records, so that every
// voucher it shows paid is cashed in them); the defaults file and the key
// come from the program folder, as for any archive.
struct Sorgente
{
    QString archivio;
    QList<QPair<QString, QString>> loghi; // position, file
    QString incassi;
    // The archive's defaults file as the store keeps them; none when empty.
    QString defaults;
    // The zip's comment: what the store recorded of the archive's state
    // before the snapshot, for its automatic backups.
    QByteArray commento;
};
QString eseguiDa(const QString &nome, const Sorgente &sorgente, int conservati, QString *error,
                 const QString &protetto = QString());
}
