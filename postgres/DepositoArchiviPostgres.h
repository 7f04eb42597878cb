#pragma once
#include "archive/DepositoArchivi.h"

#include "platform/Errors.h"

#include <QByteArray>
#include <QHash>
#include <functional>
#include <memory>

class ConnessionePostgres;

// A transfer the user stopped midway: nothing of it stays on either side.
class TrasferimentoAnnullato : public IoError
{
public:
    using IoError::IoError;
};

// The archives kept on a PostgreSQL server (ArchivioPostgres), reached by a
// libpq connection string; its tables are made on first use. Every archive
// of this store shares its one connection.
class DepositoArchiviPostgres : public DepositoArchivi
{
public:
    explicit DepositoArchiviPostgres(const QByteArray &connessione);
    ~DepositoArchiviPostgres() override;

    QStringList nomi(bool *ok = nullptr) override;
    bool esiste(const QString &nome) override;
    void crea(const QString &nome) override;
    void elimina(const QString &nome) override;
    std::unique_ptr<ArchivioSchede> archivio(const QString &nome) override;
    // The same zip as the file store's, under Backup/ in the program folder,
    // written from the server's rows and logos; a restore replaces the
    // server's archive in one transaction.
    QString salvaBackup(const QString &nome, int conservati) override;
    void ripristinaBackup(const QString &backup, const QString &nome, int conservati,
                          const Ripristino::Scelte &scelte, Ripristino::Resoconto *resoconto) override;
    // The workstation's backups as the file store takes them, told changed
    // by impronta(), which each of these backups records as its zip comment.
    // The folder's file restores cut off, and this store's own whose
    // commit went in and whose defaults file and key did not reach the
    // program folder.
    Ripristino::Interrotti completaRipristiniInterrotti() override;
    bool backupApertura(ArchivioSchede &archivio, QString *messaggio) override;
    bool backupChiusura(ArchivioSchede &archivio, QString *messaggio) override;

    // "host:port/database", as the messages name the server.
    QString server() const;
    // "host/database", as the windows name the store.
    QString hostDatabase() const;

    // Called between blocks of records with how many went of how many;
    // false stops the transfer (TrasferimentoAnnullato).
    using Avanzamento = std::function<bool(int fatte, int totale)>;
    // An archive file of the program folder onto the server as the archive
    // nome, byte for byte, with what the folder keeps beside it under the
    // file's name (the defaults and column choices of its .ini, its logos,
    // its cashing log), all in one transaction. An archive nome already on
    // the server is refused (a transfer run again never duplicates), or
    // replaced in that transaction when sostituisci.
    int trasferisciDaFile(const QString &percorso, const QString &nome, const Avanzamento &avanzamento = {},
                          bool sostituisci = false);
    // The server's archive nome into the archive file at percorso, byte for
    // byte, from one snapshot, with its defaults, logos and cashing log
    // under the file's name; the file is renamed into place once whole, so
    // that one cut off leaves none. An existing file is refused, or
    // replaced with its logos and log when sostituisci. How many records went.
    int trasferisciInFile(const QString &nome, const QString &percorso, const Avanzamento &avanzamento = {},
                          bool sostituisci = false);

private:
    QString backup(const QString &nome, int conservati, const QString &protetto, const QByteArray &impronta = {});
    // What the archive's backup holds, as a short text that any write
    // changes: the archive's id, its rows' count and the sum of their
    // transaction ids (every write of a row, a cashing's too, gives it a
    // new one), its logos' digests, its defaults and settings; and the digests of the program folder's
    // files the backup takes (defaults, key).
    QByteArray impronta(const QString &nome);

    std::shared_ptr<ConnessionePostgres> m_c;
    QHash<QString, QByteArray> m_aperture; // archive name: its impronta at opening
};
