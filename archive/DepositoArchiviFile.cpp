/*
 * Maps archive names to files of the program folder and passes the work on to TArchivio,
 * ArchivioFile and the backup code. percorso is the shared lookup for methods that need an
 * existing file, while crea and the backup calls hand over the plain name. A false or empty result
 * from saving, restoring or importing becomes an IoError here; the backups at opening and closing
 * return false with a message instead.
 */
#include "archive/DepositoArchiviFile.h"

#include "archive/Archivio.h"
#include "archive/ArchivioFile.h"
#include "backup/BackupAutomatico.h"
#include "backup/Ripristino.h"
#include "backup/ScritturaBackup.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"

#include <QFileInfo>

// The list takes files by their extension in any case ("MENSA.EUR"): a name
// it gives leads back to that file.
QString DepositoArchiviFile::percorso(const QString &nome)
{
    // The usual spelling is tried first, so the folder is listed only when that path does not
    // exist.
    const QString path = TArchivio::pathFor(nome);
    if (FileSystem::exists(path))
        return path;
    const QString cercato = nome + QLatin1String(TArchivio::kExtension);
    // Only the extension may differ in case, since startsWith compares the name exactly. For
    // "MENSA", the file "MENSA.EUR" has the expected 9 characters and matches, while "Mensa.EUR"
    // does not.
    for (const QString &file : FileSystem::filesWithSuffix(ProgramFolder::path(), QLatin1String(TArchivio::kExtension)))
        if (file.size() == cercato.size() && file.startsWith(nome)
            && file.endsWith(QLatin1String(TArchivio::kExtension), Qt::CaseInsensitive))
            return ProgramFolder::path() + file;
    return path;
}

QStringList DepositoArchiviFile::nomi(bool *ok)
{
    QStringList nomi;
    const int estensione = int(qstrlen(TArchivio::kExtension));
    // The extension is cut by length, whatever its case: "MENSA.EUR" gives "MENSA".
    // filesWithSuffix itself reports through ok.
    for (const QString &file : FileSystem::filesWithSuffix(ProgramFolder::path(), QLatin1String(TArchivio::kExtension), ok))
        nomi << file.left(file.size() - estensione);
    return nomi;
}

QString DepositoArchiviFile::voceElenco(const QString &nome) { return QFileInfo(percorso(nome)).fileName(); }

bool DepositoArchiviFile::esiste(const QString &nome) { return FileSystem::isFile(percorso(nome)); }

void DepositoArchiviFile::crea(const QString &nome)
{
    TArchivio::Crea(nome);
}

void DepositoArchiviFile::elimina(const QString &nome) { TArchivio::Elimina(percorso(nome)); }

std::unique_ptr<ArchivioSchede> DepositoArchiviFile::archivio(const QString &nome)
{
    // No check is made here that the file exists; percorso returns a path either way.
    return std::make_unique<ArchivioFile>(percorso(nome), nome);
}

QString DepositoArchiviFile::salvaBackup(const QString &nome, int conservati)
{
    QString error;
    const QString zip = ScritturaBackup::esegui(nome, conservati, &error);
    // An empty path is how esegui signals failure.
    if (zip.isEmpty())
        throw IoError(error);
    return zip;
}

void DepositoArchiviFile::ripristinaBackup(const QString &backup, const QString &nome, int conservati,
                                           const Ripristino::Scelte &scelte, Ripristino::Resoconto *resoconto)
{
    QString error;
    if (!Ripristino::ripristina(backup, nome, conservati, &error, scelte, resoconto))
        throw IoError(error);
}

QString DepositoArchiviFile::importaBackup(const QString &zip, int conservati, const Ripristino::Scelte &scelte,
                                           Ripristino::Resoconto *resoconto)
{
    QString nome;
    QString error;
    // The base version's search with esiste is not used: Ripristino::importa chooses the name and
    // reports it in nome.
    if (!Ripristino::importa(zip, conservati, &nome, &error, scelte, resoconto))
        throw IoError(error);
    return nome;
}

Ripristino::Interrotti DepositoArchiviFile::completaRipristiniInterrotti()
{
    return Ripristino::completaInterrottiConEsito();
}

bool DepositoArchiviFile::backupApertura(ArchivioSchede &archivio, QString *messaggio)
{
    // The cast gives null for another kind of archive, which counts as success and leaves
    // *messaggio untouched.
    const auto *file = dynamic_cast<ArchivioFile *>(&archivio);
    return !file || BackupAutomatico::apertura(file->percorso(), messaggio);
}

bool DepositoArchiviFile::backupChiusura(ArchivioSchede &archivio, QString *messaggio)
{
    // As at opening, a foreign archive returns true before BackupAutomatico is reached.
    const auto *file = dynamic_cast<ArchivioFile *>(&archivio);
    return !file || BackupAutomatico::chiusura(file->percorso(), messaggio);
}
