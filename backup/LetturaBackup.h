#pragma once
#include "backup/ContenutoBackup.h"

#include <QString>

// Reads a backup zip that may come from anywhere. Nothing is trusted: the
// list of contents must match the zip's own directory name for name and
// size, every name must be one a backup of that archive can hold (never a
// folder above, never an absolute path), every size within what such a file
// can be; extraction writes only to names made here, never to a name taken
// from the zip, and stops at the declared size.
namespace LetturaBackup {
// Reads the zip's directory and its list of contents, without extracting.
bool esamina(const QString &zip, ContenutoBackup *contenuto, QString *error);
// Extracts every entry into cartella (which must exist) under the names of
// the archive nome: nome.eur, nome.ini, Logo_Ditta/nome_Foto_n.jpg. Each
// file is whole and on disk when this returns true.
bool estrai(const QString &zip, const ContenutoBackup &contenuto, const QString &cartella, const QString &nome,
            QString *error);
// The relative name, under the archive nome, of an entry of a backup of
// contenuto.archivio.
QString destinazione(const ContenutoBackup &contenuto, const QString &voce, const QString &nome);
// Entries a backup carries besides the archive, its defaults and its logos:
// the cashing log "<nome>_Incassi.csv" and the installation's verification key.
QString voceIncassi(const QString &nome);
// Some 25 million cashings of forty bytes: a log is read whole when restored.
inline constexpr qint64 kMassimoIncassi = qint64(1) << 30;
QString voceChiave();
// The zip's comment (what its writer recorded of the archive's state), empty
// when it has none or cannot be opened.
QByteArray commento(const QString &zip);
}
