#pragma once
#include "archive/ArchivioSchede.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace Ripristino {
struct Scelte;
struct Resoconto;
}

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
};
