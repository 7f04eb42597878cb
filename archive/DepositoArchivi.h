#pragma once
#include "archive/ArchivioSchede.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace Ripristino {
struct Scelte;
struct Resoconto;
struct Interrotti;
}

// A backup of an archive as the backup window lists it.
struct VoceBackup
{
    QString backup; // what names it for ripristinaBackup and copiaBackup
    QString file;   // the name its copy takes in another folder
    QDateTime quando;
    int schede = -1; // -1: it cannot be read
    qint64 dimensione = 0;
};

// Where the archives live (the program folder today): their list, their
// making and removal, their backups. Archives are known by their names;
// whatever holds them stays behind this interface. Failures throw IoError
// with the message the user reads.
class DepositoArchivi
{
public:
    virtual ~DepositoArchivi() = default;

    // The archives' names, in the order the store lists them; *ok is false
    // when the list could not be read (what was read is returned).
    virtual QStringList nomi(bool *ok = nullptr) = 0;
    // The archive nome as the list of archives shows it.
    virtual QString voceElenco(const QString &nome) { return nome; }
    virtual bool esiste(const QString &nome) = 0;
    // A new, empty archive; nothing an earlier archive of the same name
    // left behind reaches it.
    virtual void crea(const QString &nome) = 0;
    // Removes the archive's records; its defaults, logos and backups stay.
    virtual void elimina(const QString &nome) = 0;
    // The archive nome, not yet opened.
    virtual std::unique_ptr<ArchivioSchede> archivio(const QString &nome) = 0;

    // Backs the archive up with its defaults and logos, keeping the newest
    // conservati backups; returns what names the new backup for
    // ripristinaBackup.
    virtual QString salvaBackup(const QString &nome, int conservati) = 0;
    // Puts the archive nome back as the backup left it (its state now is
    // backed up first).
    virtual void ripristinaBackup(const QString &backup, const QString &nome, int conservati,
                                  const Ripristino::Scelte &scelte, Ripristino::Resoconto *resoconto) = 0;
    // A backup picked anywhere restored under its own archive name, or as a
    // new archive "<name> (2)", "(3)"... when that name is taken; returns
    // the name used.
    virtual QString importaBackup(const QString &zip, int conservati, const Ripristino::Scelte &scelte,
                                  Ripristino::Resoconto *resoconto);
    // Restores cut off midway, finished before anything is listed; what the
    // user must be told of them. None by default: a store whose restore is
    // one transaction leaves none.
    virtual Ripristino::Interrotti completaRipristiniInterrotti();

    // The backups are zips in the program folder's Backup folder whatever
    // the store (backup/Conservazione), so these are the same for every
    // store that writes them there.
    // The backups of the archive nome, newest first.
    virtual QList<VoceBackup> elencoBackup(const QString &nome);
    // The archives that have backups, those deleted since included.
    virtual QStringList archiviConBackup();
    // The backup copied into cartella, a folder the user picked, under its
    // own name, replacing a file there; the copy is read back as a restore
    // would read it, and removed when it does not read back. *errore says why.
    enum class CopiaBackup { Fatta, NonFatta, Illeggibile };
    virtual bool copiaBackupPresente(const QString &backup, const QString &cartella);
    virtual CopiaBackup copiaBackup(const QString &backup, const QString &cartella, QString *errore);

    // The workstation's own backups (backup/BackupAutomatico): when it has
    // opened the archive, of the state the session starts from unless the
    // newest backup holds it; when it closes the archive, if it was changed
    // meanwhile. False, with *messaggio the text for the user, when that
    // backup failed. An archive of another store, or of a store that keeps
    // no backups, has none.
    virtual bool backupApertura(ArchivioSchede &, QString *) { return true; }
    virtual bool backupChiusura(ArchivioSchede &, QString *) { return true; }
};
