#pragma once
#include <QString>
#include <QStringList>

// Puts an archive, its defaults file and its logos back from a backup, so
// that a restore cut off at any point (the program killed, the machine
// switched off) leaves either the old set or the restored one, never a mix:
//
// 1. The backup is read and checked whole (LetturaBackup::esamina), and the
//    current state is backed up.
// 2. Every file is extracted into a work folder "~ripristino-<name>" inside
//    the program folder (the same disk, so that renames are atomic), each
//    one flushed to disk; nothing of the archive is touched yet. Cut off
//    here, the work folder is simply removed by the next opening.
// 3. A journal listing the old files to move aside and the new files to
//    move in is written atomically into the work folder.
// 4. The old files are renamed into the work folder, then the new files are
//    renamed into place. Cut off here, the next opening finds the journal
//    and finishes the same steps (each one is skipped when already done:
//    once a new file has moved in, all old ones had moved out).
// 5. The journal goes, then the work folder.
//
// No name from the zip is ever used as a path: the files are written under
// names made here from the archive name and the logo positions.
namespace Ripristino {
QString cartellaLavoro(const QString &nome);
// Restores the backup zip as the archive nome; the current state of nome,
// when it exists, is backed up first (that backup never prunes zip itself).
bool ripristina(const QString &zip, const QString &nome, int conservati, QString *error);
// Restores a backup picked anywhere, under its own archive name, or as a new
// archive "<name> (2)", "(3)"... when that name is taken.
bool importa(const QString &zip, int conservati, QString *nomeUsato, QString *error);
// Finishes restores cut off midway and removes what unfinished extractions
// left; returns the names of the archives it put in order.
QStringList completaInterrotti();
}
