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

    // Ripristino::importa: a name is taken when its file or a link is there.
    QString importaBackup(const QString &zip, int conservati, const Ripristino::Scelte &scelte,
                          Ripristino::Resoconto *resoconto) override;
    // What ~ripristino-<name> work folders left (Ripristino::completaInterrottiConEsito).
    Ripristino::Interrotti completaRipristiniInterrotti() override;
    // BackupAutomatico on the archive's file, for an ArchivioFile.
    bool backupApertura(ArchivioSchede &archivio, QString *messaggio) override;
    bool backupChiusura(ArchivioSchede &archivio, QString *messaggio) override;

    // The file of the archive nome, for the code that still takes the file
    // itself; a new one's when there is none.
    static QString percorso(const QString &nome);
};
