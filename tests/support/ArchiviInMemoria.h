#pragma once
// A second store behind the archive interfaces, holding its archives in
// memory: the contract tests run on it as on the files, so that nothing in
// them (nor in the interfaces) leans on a file. It keeps every promise of
// ArchivioSchede and DepositoArchivi but the crash-safety, which needs a disk.
#include "archive/DepositoArchivi.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>

class ArchiviInMemoria : public DepositoArchivi
{
public:
    struct Dati
    {
        QList<QByteArray> schede; // each TScheda::kSize bytes, as encoded
        QHash<int, QImage> loghi;
        QList<VoceIncasso> incassi;
        DatiBuono predefiniti;
        QHash<QString, QString> impostazioni; // section + '\n' + key -> value
    };
    struct Magazzino
    {
        QMap<QString, std::shared_ptr<Dati>> archivi;
        QHash<QString, std::pair<QString, Dati>> backup; // name of the backup -> archive, copy
    };

    ArchiviInMemoria() : m_magazzino(std::make_shared<Magazzino>()) {}

    QStringList nomi(bool *ok = nullptr) override;
    bool esiste(const QString &nome) override;
    void crea(const QString &nome) override;
    void elimina(const QString &nome) override;
    std::unique_ptr<ArchivioSchede> archivio(const QString &nome) override;
    QString salvaBackup(const QString &nome, int conservati) override;
    void ripristinaBackup(const QString &backup, const QString &nome, int conservati,
                          const Ripristino::Scelte &scelte, Ripristino::Resoconto *resoconto) override;

private:
    std::shared_ptr<Magazzino> m_magazzino;
};
