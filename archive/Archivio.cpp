#include "archive/Archivio.h"

#include "platform/Errors.h"
#include "platform/FaultInjection.h"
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
    // A journal left by an archive of the same name must not reach the new one.
    FileSystem::removeFile(pathFor(name) + QStringLiteral(".jnl"), nullptr);
}

void TArchivio::Elimina(const QString &path)
{
    QString error;
    if (!FileSystem::removeFile(path, &error))
        throw IoError(error);
    FileSystem::removeFile(path + QStringLiteral(".jnl"), nullptr);
}

void TArchivio::Apri(const QString &path)
{
    if (m_file.isOpen())
        m_file.close();
    m_file.setFileName(path);
    if (FaultInjection::fails(FaultInjection::ArchiveOpen))
        throw IoError(QStringLiteral("Apertura non riuscita"));
    // Unbuffered: each record goes to the file in one write.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw IoError(m_file.errorString());
    finishInterruptedOverwrite();
}

int TArchivio::NumeroSchede()
{
    if (!m_file.isOpen() || FaultInjection::fails(FaultInjection::ArchiveSize))
        throw IoError(QStringLiteral("Dimensione dell'archivio non leggibile"));
    const qint64 size = m_file.size();
    if (size < 0)
        throw IoError(m_file.errorString());
    return int(size / TScheda::kSize);
}

QByteArray TArchivio::LeggiBlocco(int posizione, int count)
{
    if (!m_file.isOpen() || FaultInjection::fails(FaultInjection::ArchiveRead))
        throw IoError(QStringLiteral("Lettura non riuscita"));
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
    if (FaultInjection::fails(FaultInjection::ArchiveWrite))
        throw IoError(QStringLiteral("Scrittura non riuscita"));
    if (!m_file.seek(offset))
        throw IoError(m_file.errorString());
    if (m_file.write(record) != record.size())
        throw IoError(m_file.errorString());
}

QString TArchivio::journalPath() const { return m_file.fileName() + QStringLiteral(".jnl"); }

// An overwrite cut off midway (the program killed, the machine switched off)
// would leave a record half old and half new. The record is therefore first
// put aside whole in a journal beside the archive; the next opening finishes
// an overwrite whose journal is still there.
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
    QByteArray journal = QByteArray::number(posizione) + '\n' + record;
    journal += QByteArray::number(qChecksum(journal));
    QString error;
    if (!FileSystem::writeAtomically(journalPath(), journal, &error))
        throw IoError(error);
    try {
        writeAt(qint64(posizione - 1) * TScheda::kSize, record);
    } catch (...) {
        // The user is told that the save failed: it must not complete later.
        FileSystem::removeFile(journalPath(), nullptr);
        throw;
    }
    FileSystem::removeFile(journalPath(), nullptr);
}

void TArchivio::finishInterruptedOverwrite()
{
    if (!FileSystem::exists(journalPath()))
        return;
    ExclusiveFileLock lock(m_file);
    QByteArray journal;
    if (!lock.isLocked() || !FileSystem::readAll(journalPath(), &journal))
        return;
    const int newline = journal.indexOf('\n');
    const qsizetype body = newline + 1 + TScheda::kSize;
    bool ok = false;
    const int posizione = journal.left(qMax(newline, 0)).toInt(&ok);
    // A journal that is not whole was never followed by a write in place;
    // one for a place past the end was not written by an overwrite here.
    const qint64 records = m_file.size() / TScheda::kSize;
    if (ok && posizione >= 1 && posizione <= records + 1 && journal.size() > body
        && journal.mid(body).toUInt() == qChecksum(journal.left(body)))
        writeAt(qint64(posizione - 1) * TScheda::kSize, journal.mid(newline + 1, TScheda::kSize));
    FileSystem::removeFile(journalPath(), nullptr);
}

int TArchivio::AccodaScheda(const TScheda &scheda)
{
    return AccodaBlocco(scheda.encode());
}

int TArchivio::AccodaBlocco(const QByteArray &records)
{
    if (!m_file.isOpen())
        throw IoError(QStringLiteral("Archivio non aperto"));
    if (records.size() % TScheda::kSize != 0)
        throw IoError(QStringLiteral("Scheda incompleta"));
    // The end is taken under the lock, so that two programs appending to a
    // shared archive never write at the same place.
    ExclusiveFileLock lock(m_file);
    if (!lock.isLocked())
        throw IoError(lock.errorString());
    const qint64 size = m_file.size();
    if (size < 0)
        throw IoError(m_file.errorString());
    const qint64 count = size / TScheda::kSize;
    writeAt(count * TScheda::kSize, records);
    return int(count + 1);
}

void TArchivio::Chiudi()
{
    if (!m_file.isOpen())
        return;
    if (FaultInjection::fails(FaultInjection::ArchiveClose)) {
        m_file.close();
        throw IoError(QStringLiteral("Chiusura non riuscita"));
    }
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        throw IoError(m_file.errorString());
}
