#include "archive/Archivio.h"

#include "archive/ContaScritture.h"
#include "archive/OverwriteJournal.h"

#include "platform/FaultInjection.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"

#include <QFileInfo>

namespace {
QByteArray trimmedBytes(const char *text, int length)
{
    int begin = 0;
    int end = length;
    while (begin < end && quint8(text[begin]) <= 0x20)
        ++begin;
    while (end > begin && quint8(text[end - 1]) <= 0x20)
        --end;
    return QByteArray(text + begin, end - begin);
}

// The Numero of an encoded record as stored, trimmed.
QByteArray numeroOf(const char *record)
{
    const char *slot = record + TScheda::offset(TScheda::Numero);
    const int length = qMin(int(quint8(slot[0])), TScheda::capacity(TScheda::Numero));
    return trimmedBytes(slot + 1, length);
}
}

TArchivio::~TArchivio()
{
    if (m_file.isOpen())
        m_file.close();
}

QString TArchivio::pathFor(const QString &name)
{
    return ProgramFolder::path() + name + QLatin1String(kExtension);
}

QString TArchivio::journalPathFor(const QString &archivePath) { return archivePath + QStringLiteral(".jnl"); }

QString TArchivio::setAsideJournalPathFor(const QString &archivePath)
{
    return journalPathFor(archivePath) + QStringLiteral(".scartato");
}

void TArchivio::Crea(const QString &name)
{
    QString error;
    if (!FileSystem::createEmpty(pathFor(name), &error))
        throw IoError(error);
    // A journal left by an archive of the same name must not reach the new one.
    FileSystem::removeFile(journalPathFor(pathFor(name)), nullptr);
}

void TArchivio::Elimina(const QString &path)
{
    QString error;
    if (!FileSystem::removeFile(path, &error))
        throw IoError(error);
    FileSystem::removeFile(journalPathFor(path), nullptr);
}

void TArchivio::Apri(const QString &path)
{
    if (m_file.isOpen())
        m_file.close();
    m_file.setFileName(path);
    if (FaultInjection::fails(FaultInjection::ArchiveOpen))
        throw IoError(QStringLiteral("Apertura non riuscita."));
    if (!FileSystem::exists(path)) {
        // Creating through a link that points nowhere would put the file
        // wherever the link points, outside the program folder.
        if (FileSystem::isSymLink(path))
            throw IoError(QStringLiteral("Il nome indica un collegamento che non porta a un file."));
        QString error;
        if (!FileSystem::createEmpty(path, &error) && !FileSystem::exists(path))
            throw IoError(error);
    }
    // Unbuffered: each record goes to the file in one write.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered | QIODevice::ExistingOnly))
        throw IoError(SystemErrors::lastText());
    finishInterruptedOverwrite();
}

qint64 TArchivio::sizeNow()
{
    const qint64 size = m_file.size();
    if (size < 0)
        throw IoError(SystemErrors::lastText());
    if (size / TScheda::kSize > kMassimoSchede)
        throw ArchivioTroppoGrande();
    return size;
}

int TArchivio::NumeroSchede()
{
    if (!m_file.isOpen() || FaultInjection::fails(FaultInjection::ArchiveSize))
        throw IoError(QStringLiteral("Dimensione dell'archivio non leggibile."));
    return int(sizeNow() / TScheda::kSize);
}

QByteArray TArchivio::LeggiBlocco(int posizione, int count)
{
    QByteArray block;
    LeggiBlocco(posizione, count, block);
    return block;
}

void TArchivio::LeggiBlocco(int posizione, int count, QByteArray &block)
{
    if (!m_file.isOpen() || FaultInjection::fails(FaultInjection::ArchiveRead))
        throw IoError(QStringLiteral("Lettura non riuscita."));
    if (posizione < 1 || count < 0)
        throw IoError(QStringLiteral("Posizione non valida."));
    const qint64 bytes = qint64(count) * TScheda::kSize;
    if (!m_file.seek(qint64(posizione - 1) * TScheda::kSize))
        throw IoError(SystemErrors::lastText());
    block.resize(bytes);
    qint64 done = 0;
    while (done < bytes) {
        const qint64 n = m_file.read(block.data() + done, bytes - done);
        if (n <= 0)
            throw IoError(n < 0 ? SystemErrors::lastText() : QStringLiteral("Scheda incompleta."));
        done += n;
    }
}

TScheda TArchivio::LeggiScheda(int posizione)
{
    return TScheda::decode(LeggiBlocco(posizione, 1));
}

void TArchivio::writeAt(qint64 offset, const QByteArray &bytes, qint64 *written)
{
    if (written)
        *written = 0;
    if (FaultInjection::fails(FaultInjection::ArchiveWrite))
        throw IoError(QStringLiteral("Scrittura non riuscita."));
    if (!m_file.seek(offset))
        throw IoError(SystemErrors::lastText());
    // Counted before the write: a write that fails part-way changed the file too.
    ContaScritture::segna(m_file.fileName());
    // A write cut short (a full disk, a size limit) is carried on until the
    // system names its reason; the caller learns how much went to the file.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = m_file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            throw IoError(n < 0 ? SystemErrors::lastText() : QStringLiteral("Scrittura non riuscita."));
        done += n;
        if (written)
            *written = done;
    }
}

QString TArchivio::journalPath() const { return journalPathFor(m_file.fileName()); }

// An overwrite cut off midway (the program killed, the machine switched off)
// would leave a record half old and half new. The record is therefore first
// put aside whole in a journal beside the archive; the next opening finishes
// an overwrite whose journal is still there.
void TArchivio::ScriviScheda(int posizione, const TScheda &scheda, const TScheda *attesa)
{
    if (!m_file.isOpen())
        throw IoError(QStringLiteral("Archivio non aperto."));
    if (posizione < 1)
        throw IoError(QStringLiteral("Posizione non valida."));
    const QByteArray record = scheda.encode();
    ExclusiveFileLock lock(m_file);
    if (!lock.isLocked())
        throw IoError(lock.errorString());
    // Checked under the lock: another workstation may have emptied or
    // replaced the archive since the record was shown.
    const qint64 size = sizeNow();
    if (posizione > size / TScheda::kSize)
        throw IoError(QStringLiteral("La scheda %1 non esiste in archivio.").arg(posizione));
    const qint64 offset = qint64(posizione - 1) * TScheda::kSize;
    const QByteArray before = LeggiBlocco(posizione, 1);
    if (attesa && TScheda::decode(before) != *attesa)
        throw SchedaModificata(TScheda::decode(before));

    // Where the journal cannot be written (a folder closed to new files, a
    // full disk) the record is written in place alone, which needs no new
    // space; but never beside an old journal that could later undo it.
    QString error;
    OverwriteJournal journal;
    journal.archiveFileName = QFileInfo(m_file.fileName()).fileName();
    journal.archiveSize = size;
    journal.posizione = posizione;
    journal.before = before;
    journal.after = record;
    const bool journaled = FileSystem::writeAtomically(journalPath(), journal.encode(), &error);
    if (!journaled && FileSystem::exists(journalPath()))
        throw IoError(error);
    qint64 written = 0;
    try {
        writeAt(offset, record, &written);
    } catch (...) {
        // The user is told that the save failed: the part that reached the
        // file is put back. Only if even that fails does the journal stay,
        // so that the next opening makes the record whole (the new one).
        bool restored = written == 0;
        if (!restored) {
            try {
                writeAt(offset, before.left(written));
                restored = true;
            } catch (...) {
            }
        }
        if (journaled && restored)
            FileSystem::removeFile(journalPath(), nullptr);
        throw;
    }
    if (journaled)
        FileSystem::removeFile(journalPath(), nullptr);
}

void TArchivio::setJournalAside()
{
    if (!FileSystem::replaceFile(journalPath(), setAsideJournalPathFor(m_file.fileName()), nullptr))
        FileSystem::removeFile(journalPath(), nullptr);
}

// A journal is replayed only onto the archive, and the state of it, that it
// was written for; any other is set aside, not applied.
void TArchivio::finishInterruptedOverwrite()
{
    if (!FileSystem::exists(journalPath()))
        return;
    ExclusiveFileLock lock(m_file);
    if (!lock.isLocked() || !FileSystem::exists(journalPath()))
        return; // finished meanwhile by another workstation
    QByteArray bytes;
    OverwriteJournal journal;
    if (!FileSystem::readAll(journalPath(), &bytes, 64 * 1024) || !OverwriteJournal::decode(bytes, &journal)) {
        setJournalAside();
        return;
    }
    const qint64 size = sizeNow();
    const bool inRange = journal.posizione >= 1 && journal.posizione <= size / TScheda::kSize;
    if (!inRange
        || !journal.belongsTo(QFileInfo(m_file.fileName()).fileName(), size, LeggiBlocco(journal.posizione, 1))) {
        setJournalAside();
        return;
    }
    writeAt(qint64(journal.posizione - 1) * TScheda::kSize, journal.after);
    FileSystem::removeFile(journalPath(), nullptr);
}

int TArchivio::AccodaScheda(const TScheda &scheda)
{
    return AccodaBlocco(scheda.encode());
}

int TArchivio::AccodaBlocco(const QByteArray &records)
{
    if (!m_file.isOpen())
        throw IoError(QStringLiteral("Archivio non aperto."));
    if (records.size() % TScheda::kSize != 0)
        throw IoError(QStringLiteral("Scheda incompleta."));
    // The end is taken under the lock, so that two programs appending to a
    // shared archive never write at the same place.
    ExclusiveFileLock lock(m_file);
    if (!lock.isLocked())
        throw IoError(lock.errorString());
    return appendLocked(records);
}

int TArchivio::appendLocked(const QByteArray &records)
{
    const qint64 size = sizeNow();
    const qint64 count = size / TScheda::kSize;
    if (count + records.size() / TScheda::kSize > kMassimoSchede)
        throw ArchivioTroppoGrande();
    try {
        writeAt(count * TScheda::kSize, records);
    } catch (...) {
        // A record cut short is not counted, but the file is left as it was.
        if (m_file.size() > size)
            m_file.resize(size);
        throw;
    }
    return int(count + 1);
}

int TArchivio::AccodaSchede(int quante, const std::function<TScheda(int)> &scheda, int schedeAttese,
                            const std::function<bool(int)> &avanzamento)
{
    if (!m_file.isOpen())
        throw IoError(QStringLiteral("Archivio non aperto."));
    ExclusiveFileLock lock(m_file);
    if (!lock.isLocked())
        throw IoError(lock.errorString());
    const qint64 size = sizeNow();
    const qint64 count = size / TScheda::kSize;
    if (schedeAttese >= 0 && count != schedeAttese)
        throw ArchivioCambiato();
    if (count + qMax(0, quante) > kMassimoSchede)
        throw ArchivioTroppoGrande();
    // A record cut short by a crash is overwritten, as a single append does.
    qint64 offset = count * TScheda::kSize;
    // Written in blocks, so that memory stays the same for any batch.
    const int perBlocco = 1024;
    QByteArray block;
    bool annullato = false;
    try {
        for (int first = 0; first < quante; first += perBlocco) {
            const int n = qMin(perBlocco, quante - first);
            block.resize(qsizetype(n) * TScheda::kSize);
            for (int i = 0; i < n; ++i)
                scheda(first + i).encodeInto(block.data() + qsizetype(i) * TScheda::kSize);
            writeAt(offset, block);
            offset += block.size();
            if (avanzamento && !avanzamento(first + n)) {
                annullato = true;
                break;
            }
        }
    } catch (...) {
        m_file.resize(size);
        throw;
    }
    if (annullato) {
        if (!m_file.resize(size))
            throw IoError(m_file.errorString());
        return 0;
    }
    return int(count + 1);
}

int TArchivio::findNumeroLocked(const QByteArray &numero)
{
    const int count = int(sizeNow() / TScheda::kSize);
    const int chunk = 4096;
    for (int first = 1; first <= count; first += chunk) {
        const int n = qMin(chunk, count - first + 1);
        const QByteArray block = LeggiBlocco(first, n);
        for (int i = 0; i < n; ++i)
            if (numeroOf(block.constData() + qsizetype(i) * TScheda::kSize) == numero)
                return first + i;
    }
    return 0;
}

int TArchivio::AccodaSchedaNumeroNuovo(const TScheda &scheda, int *doppione)
{
    if (!m_file.isOpen())
        throw IoError(QStringLiteral("Archivio non aperto."));
    const QByteArray record = scheda.encode();
    ExclusiveFileLock lock(m_file);
    if (!lock.isLocked())
        throw IoError(lock.errorString());
    // Compared as stored, so that text the code page lacks compares as it
    // will be written.
    const int found = findNumeroLocked(numeroOf(record.constData()));
    *doppione = found;
    if (found)
        return 0;
    return appendLocked(record);
}

void TArchivio::Chiudi()
{
    if (!m_file.isOpen())
        return;
    if (FaultInjection::fails(FaultInjection::ArchiveClose)) {
        m_file.close();
        throw IoError(QStringLiteral("Chiusura non riuscita."));
    }
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        throw IoError(m_file.errorString());
}
