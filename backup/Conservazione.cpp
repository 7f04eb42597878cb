/*
 * Lists an archive's backups from its folder and removes the surplus ones. The file name is the
 * only source of a backup's time and sequence number, and elenco sorts by them, oldest first. pota
 * relies on that order to delete from the front.
 */
#include "backup/Conservazione.h"

#include "backup/NomiBackup.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Conservazione {

QList<Backup> elenco(const QString &nome)
{
    const QString cartella = NomiBackup::cartellaArchivio(nome);
    QList<Backup> out;
    for (const QString &file : FileSystem::filesWithSuffix(cartella, QStringLiteral(".zip"))) {
        Backup b;
        // A name that does not parse as a backup of this archive is skipped here, which also keeps
        // pota from ever deleting it.
        if (!NomiBackup::leggiNomeFile(nome, file, &b.quando, &b.progressivo))
            continue;
        b.file = file;
        b.percorso = cartella + QLatin1Char('/') + file;
        b.dimensione = FileSystem::size(b.percorso);
        out.append(b);
    }
    // The sequence number decides between backups with the same time.
    std::sort(out.begin(), out.end(), [](const Backup &a, const Backup &b) {
        return a.quando != b.quando ? a.quando < b.quando : a.progressivo < b.progressivo;
    });
    return out;
}

QStringList archiviConBackup()
{
    QStringList out;
    for (const QString &nome : FileSystem::subfolders(NomiBackup::cartellaBackup()))
        if (NomiBackup::nomeArchivioValido(nome))
            out.append(nome);
    return out;
}

void pota(const QString &nome, int conservati, const QString &protetto)
{
    QList<Backup> backups = elenco(nome);
    // With 23 backups and 20 to keep, 3 are surplus; a limit of zero or less still keeps one.
    int eccedenti = backups.size() - qMax(1, conservati);
    for (const Backup &b : backups) {
        if (eccedenti <= 0)
            break;
        // The protected backup is passed over without lowering the count, so the next oldest goes
        // in its place.
        if (QFileInfo(b.percorso) == QFileInfo(protetto))
            continue;
        if (FileSystem::removeFile(b.percorso, nullptr))
            --eccedenti;
    }
    FileSystem::syncFolder(NomiBackup::cartellaArchivio(nome));
}

void pulisciResidui(const QString &nome)
{
    const QString cartella = NomiBackup::cartellaArchivio(nome);
    // Ten minutes, in milliseconds.
    const qint64 limite = QDateTime::currentMSecsSinceEpoch() - 10 * 60 * 1000;
    for (const QString &file : QDir(cartella).entryList(QDir::Files | QDir::Hidden)) {
        const QString path = cartella + QLatin1Char('/') + file;
        if (file.startsWith(QLatin1Char('~')) && FileSystem::modifiedMsecs(path) < limite)
            FileSystem::removeFile(path, nullptr);
    }
}

}
