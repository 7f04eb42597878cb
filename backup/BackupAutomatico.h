#pragma once
#include <QString>

// The backup made when the workstation closes an archive that was changed
// while it was open. "Changed" is decided here, not by the windows that
// write: the archive's own write count in this process (every TArchivio
// write counts) or the file's size or modification time differ from when
// the workstation opened it.
namespace BackupAutomatico {
// The workstation opened the archive file at path. Restores cut off
// midway are finished first.
void apertura(const QString &archivePath);
// The workstation closes it: when it was changed, a backup is written.
// False, with *messaggio the text for the user, when that backup failed.
bool chiusura(const QString &archivePath, QString *messaggio);
// How many backups of each archive are kept (Velmora.cfg, 20 by default).
int conservati();
}
