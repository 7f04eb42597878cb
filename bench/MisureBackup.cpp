#include "bench/MisureBackup.h"

#include "backup/ScritturaBackup.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <stdexcept>

namespace {
int kilobyte(const QString &path) { return int(QFileInfo(path).size() / 1024); }

void esegui(const QString &program, const QStringList &args, const QString &output = QString())
{
    QProcess p;
    if (!output.isEmpty())
        p.setStandardOutputFile(output, QIODevice::Truncate);
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error((program + QStringLiteral(" failed: ") + p.errorString()).toStdString());
}
}

Risultato backupArchivio(const Contesto &c)
{
    QString error;
    // One kept: the passes do not fill the disk.
    const QString path = ScritturaBackup::esegui(c.nome, 1, &error);
    if (path.isEmpty())
        throw std::runtime_error(error.toStdString());
    return {kilobyte(path), nullptr};
}

Risultato gzipUno(const Contesto &c)
{
    const QString out = c.archivio + QStringLiteral(".gz");
    esegui(QStringLiteral("gzip"), {QStringLiteral("-1"), QStringLiteral("-c"), c.archivio}, out);
    return {kilobyte(out), nullptr};
}

Risultato zipUno(const Contesto &c)
{
    const QString out = c.cartella + c.nome + QStringLiteral("-zip1.zip");
    // zip adds to an existing file; each pass writes a new one.
    QFile::remove(out);
    esegui(QStringLiteral("zip"), {QStringLiteral("-1"), QStringLiteral("-q"), QStringLiteral("-j"), out, c.archivio});
    return {kilobyte(out), nullptr};
}

Risultato zipUnoSync(const Contesto &c)
{
    // zip -1 made as lasting as the backup: its file flushed to the disk.
    const Risultato r = zipUno(c);
    esegui(QStringLiteral("sync"), {c.cartella + c.nome + QStringLiteral("-zip1.zip")});
    return r;
}
