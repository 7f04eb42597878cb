#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The backups of each archive on disk, and the rule that keeps the last N.
namespace Conservazione {
inline constexpr int kConservatiPredefiniti = 20;

struct Backup
{
    QString percorso;
    QString file;
    QDateTime quando;
    int progressivo = 0;
    qint64 dimensione = 0;
};

// The backups of the archive nome, oldest first. Files of other names
// (temporary files, copies made by hand) are not listed.
QList<Backup> elenco(const QString &nome);
// Names of the archives that have a backup folder, archives deleted since included.
QStringList archiviConBackup();
// Removes all but the newest conservati backups of nome; protetto (a backup
// being restored) is never removed. Called only after a new backup has been
// verified.
void pota(const QString &nome, int conservati, const QString &protetto = QString());
// Removes what a backup cut off midway left behind: temporary files in the
// archive's backup folder older than a few minutes (a younger one may belong
// to a backup running at another workstation).
void pulisciResidui(const QString &nome);
}
