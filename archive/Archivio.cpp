#include "archive/Archivio.h"

#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"

TArchivio::~TArchivio()
{
    if (m_file.isOpen())
        m_file.close();
}

QString TArchivio::pathFor(const QString &name)
{
    return ProgramFolder::path() + name + QLatin1String(kExtension);
}

void TArchivio::Crea(const QString &name)
{
    QString error;
    if (!FileSystem::createEmpty(pathFor(name), &error))
        throw IoError(error);
}

void TArchivio::Elimina(const QString &path)
{
    QString error;
    if (!FileSystem::removeFile(path, &error))
        throw IoError(error);
}

void TArchivio::Apri(const QString &path)
{
    if (m_file.isOpen())
        m_file.close();
    m_file.setFileName(path);
    // Unbuffered: each record goes to the file in one write.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw IoError(m_file.errorString());
}

int TArchivio::NumeroSchede()
{
    if (!m_file.isOpen())
        throw IoError(QStringLiteral("Archivio non aperto"));
    const qint64 size = m_file.size();
    if (size < 0)
        throw IoError(m_file.errorString());
    return int(size / TScheda::kSize);
}

QByteArray TArchivio::LeggiBlocco(int posizione, int count)
{
    if (!m_file.isOpen())
        throw IoError(QStringLiteral("Archivio non aperto"));
    if (posizione < 1 || count < 0)
        throw IoError(QStringLiteral("Posizione non valida"));
    const qint64 bytes = qint64(count) * TScheda::kSize;
    if (!m_file.seek(qint64(posizione - 1) * TScheda::kSize))
        throw IoError(m_file.errorString());
    QByteArray block(int(bytes), Qt::Uninitialized);
    qint64 done = 0;
    while (done < bytes) {
        const qint64 n = m_file.read(block.data() + done, bytes - done);
        if (n <= 0)
            throw IoError(n < 0 ? m_file.errorString() : QStringLiteral("Scheda incompleta"));
        done += n;
    }
    return block;
}

TScheda TArchivio::LeggiScheda(int posizione)
{
    return TScheda::decode(LeggiBlocco(posizione, 1));
}

void TArchivio::writeAt(qint64 offset, const QByteArray &record)
{
    if (!m_file.seek(offset))
        throw IoError(m_file.errorString());
    if (m_file.write(record) != record.size())
        throw IoError(m_file.errorString());
}

void TArchivio::ScriviScheda(int posizione, const TScheda &scheda)
{
    if (!m_file.isOpen())
        throw IoError(QStringLiteral("Archivio non aperto"));
    if (posizione < 1)
        throw IoError(QStringLiteral("Posizione non valida"));
    const QByteArray record = scheda.encode();
    ExclusiveFileLock lock(m_file);
    if (!lock.isLocked())
        throw IoError(lock.errorString());
    writeAt(qint64(posizione - 1) * TScheda::kSize, record);
}

int TArchivio::AccodaScheda(const TScheda &scheda)
{
    if (!m_file.isOpen())
        throw IoError(QStringLiteral("Archivio non aperto"));
    const QByteArray record = scheda.encode();
    // The end is taken under the lock, so that two programs appending to a
    // shared archive never write at the same place.
    ExclusiveFileLock lock(m_file);
    if (!lock.isLocked())
        throw IoError(lock.errorString());
    const qint64 size = m_file.size();
    if (size < 0)
        throw IoError(m_file.errorString());
    const qint64 count = size / TScheda::kSize;
    writeAt(count * TScheda::kSize, record);
    return int(count + 1);
}

void TArchivio::Chiudi()
{
    if (!m_file.isOpen())
        return;
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        throw IoError(m_file.errorString());
}
