#include "backup/BackupAutomatico.h"

#include "app/ProgramSettings.h"
#include "archive/ContaScritture.h"
#include "backup/Ripristino.h"
#include "backup/ScritturaBackup.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

struct Stato
{
    quint64 scritture = 0;
    qint64 dimensione = -1;
    qint64 modificato = -1;
    bool operator==(const Stato &o) const
    {
        return scritture == o.scritture && dimensione == o.dimensione && modificato == o.modificato;
    }
};

QHash<QString, Stato> &aperture()
{
    static QHash<QString, Stato> a;
    return a;
}

QString chiave(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

Stato statoDi(const QString &path)
{
    Stato s;
    s.scritture = ContaScritture::valore(path);
    if (FileSystem::isFile(path)) {
        s.dimensione = FileSystem::size(path);
        s.modificato = FileSystem::modifiedMsecs(path);
    }
    return s;
}

}

namespace BackupAutomatico {

int conservati() { return ProgramSettings::backupsKept(); }

void apertura(const QString &archivePath)
{
    Ripristino::completaInterrotti();
    aperture().insert(chiave(archivePath), statoDi(archivePath));
}

bool chiusura(const QString &archivePath, QString *messaggio)
{
    const QString key = chiave(archivePath);
    if (!aperture().contains(key))
        return true;
    const Stato prima = aperture().take(key);
    if (statoDi(archivePath) == prima || !FileSystem::isFile(archivePath))
        return true;
    const QString file = QFileInfo(archivePath).fileName();
    const QString nome = file.left(file.size() - 4);
    QString why;
    if (!ScritturaBackup::esegui(nome, conservati(), &why).isEmpty())
        return true;
    if (messaggio)
        *messaggio = QStringLiteral("Impossibile eseguire il backup automatico dell'archivio %1.\r\n\r\n").arg(nome)
                     + why;
    return false;
}

}
