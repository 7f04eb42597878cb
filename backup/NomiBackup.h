#pragma once
#include <QDateTime>
#include <QString>

// Where backups live and what their files and entries are called. A backup
// of the archive A is Backup/A/A <yyyy-mm-dd hh.mm.ss>.zip in the program
// folder, so that copying the folder still moves everything; inside it the
// list of contents comes first, then A.eur, A.ini and Logo_Ditta/A_Foto_n.jpg.
namespace NomiBackup {
QString cartellaBackup();
QString cartellaArchivio(const QString &nome);
// progressivo > 0 tells apart two backups made within the same second.
QString nomeFile(const QString &nome, const QDateTime &quando, int progressivo);
// Reads back what nomeFile wrote; false for any other file.
bool leggiNomeFile(const QString &nome, const QString &file, QDateTime *quando, int *progressivo);
// A name that can be joined to the program folder and stay in it.
bool nomeArchivioValido(const QString &nome);
// The same leaving length aside: what the name is made of.
bool caratteriNomeValidi(const QString &nome);

QString voceContenuto();
QString voceArchivio(const QString &nome);
QString voceDefaults(const QString &nome);
QString voceLogo(const QString &nome, const QString &posizione);
// The position of a logo file name (no folder) of the archive nome, or an
// empty text when the file is not one of its logos.
QString posizioneLogo(const QString &nome, const QString &file);
// The position of a logo entry of a backup of nome, or empty.
QString posizioneVoceLogo(const QString &nome, const QString &voce);
}
