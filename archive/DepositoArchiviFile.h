#pragma once
#include "archive/DepositoArchivi.h"

// The archives as the .eur files of the program folder, their backups as
// zips under Backup/ (backup/ScritturaBackup).
class DepositoArchiviFile : public DepositoArchivi
{
public:
    QStringList nomi(bool *ok = nullptr) override;
    // The file's name, its extension as the folder has it ("Mensa.eur").
    QString voceElenco(const QString &nome) override;
    bool esiste(const QString &nome) override;
    void crea(const QString &nome) override;
    void elimina(const QString &nome) override;
    std::unique_ptr<ArchivioSchede> archivio(const QString &nome) override;
    QString salvaBackup(const QString &nome, int conservati) override;
    void ripristinaBackup(const QString &backup, const QString &nome, int conservati,
                          const Ripristino::Scelte &scelte, Ripristino::Resoconto *resoconto) override;

    // The file of the archive nome, for the code that still takes the file
    // itself; a new one's when there is none.
    static QString percorso(const QString &nome);

    // The backup file backup copied into cartella, a folder the user picked,
    // under its own name (copiaBackupIn: where it goes), replacing a file
    // there; the copy is read back as a restore would read it, and removed
    // when it does not read back. *errore says why it failed.
    enum class CopiaBackup { Fatta, NonFatta, Illeggibile };
    static QString copiaBackupIn(const QString &backup, const QString &cartella);
    static bool copiaBackupPresente(const QString &backup, const QString &cartella);
    static CopiaBackup copiaBackup(const QString &backup, const QString &cartella, QString *errore);
};
