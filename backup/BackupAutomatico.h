#pragma once
#include <QString>

// The backups the workstation takes by itself: when it opens an archive,
// of the state the session starts from (unless the newest backup already
// holds it), so that a change made in the session can be undone; and when
// it closes an archive that was changed while it was open. "Changed" is
// decided here, not by the windows that write: the archive's own write
// count in this process (every TArchivio write counts) or the file's size or
// modification time differ from when the workstation opened it.
namespace BackupAutomatico {
// The workstation opened the archive file at path. Restores cut off
// midway are finished first. False, with *messaggio the text for the user,
// when the backup of the state the session starts from failed.
bool apertura(const QString &archivePath, QString *messaggio = nullptr);
// The workstation closes it: when it was changed, a backup is written.
// False, with *messaggio the text for the user, when that backup failed.
bool chiusura(const QString &archivePath, QString *messaggio);
// The text for the user when an automatic backup of nome failed for why.
QString messaggioFallito(const QString &nome, const QString &why);
// How many backups of each archive are kept (Velmora.cfg, 20 by default).
int conservati();
// What the last apertura found. Identita: the newest backup holds the
// archive as it is, told by the identity the backup recorded of it (no byte
// read); Byte: the same, told by comparing the bytes; Backup: a backup was
// taken (or tried); Nessuna: none was needed (no file, one the backup
// cannot take).
enum class Decisione { Nessuna, Identita, Byte, Backup };
Decisione ultimaDecisione();
}
