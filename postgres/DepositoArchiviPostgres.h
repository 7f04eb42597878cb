#pragma once
#include "archive/DepositoArchivi.h"

#include <QByteArray>
#include <QHash>
#include <memory>

class ConnessionePostgres;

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
    bool backupApertura(ArchivioSchede &archivio, QString *messaggio) override;
    bool backupChiusura(ArchivioSchede &archivio, QString *messaggio) override;

    // "host:port/database", as the messages name the server.
    QString server() const;
    // "host/database", as the windows name the store.
    QString hostDatabase() const;

    // An archive file's records onto the server as the new archive nome,
    // and the server's archive nome into a new archive file, byte for byte
    // (ArchivioPostgres::creaDaFile, scriviInFile); how many records went.
    int trasferisciDaFile(const QString &percorso, const QString &nome);
    int trasferisciInFile(const QString &nome, const QString &percorso);

private:
    QString backup(const QString &nome, int conservati, const QString &protetto, const QByteArray &impronta = {});
    // What the archive's backup holds, as a short text that any write
    // changes: the archive's id, its rows' count and the sum of their
    // transaction ids (every write of a row, a cashing's too, gives it a
    // new one), its logos' digests; and the digests of the program folder's
    // files the backup takes (defaults, key).
    QByteArray impronta(const QString &nome);

    std::shared_ptr<ConnessionePostgres> m_c;
    QHash<QString, QByteArray> m_aperture; // archive name: its impronta at opening
};
