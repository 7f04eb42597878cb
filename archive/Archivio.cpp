#include "archive/Archivio.h"

#include "archive/ContaScritture.h"
#include "archive/GiornaleLotto.h"
#include "archive/LogoStore.h"
#include "archive/OverwriteJournal.h"

#include "platform/FaultInjection.h"
#include "platform/FileIdentity.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"

#include <algorithm>

#include <QDateTime>
#include <QHashFunctions>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {
// The Numero of an encoded record as stored, trimmed.
QByteArray numeroOf(const char *record)
{
    return TScheda::campo(record, TScheda::Numero).senzaSpazi().bytes();
}

// Batches this program is appending now (archive paths), and what it must
// still tell the user about batches it undid. A batch's own openings must
// not wait for the lock the batch holds.
QMutex statoLotti;
QSet<QString> lottiInCorso;
QStringList avvisiLotti;

class LottoInCorso
{
public:
    explicit LottoInCorso(const QString &path) : m_path(path)
    {
        QMutexLocker locker(&statoLotti);
        lottiInCorso.insert(m_path);
    }
    ~LottoInCorso()
    {
        QMutexLocker locker(&statoLotti);
        lottiInCorso.remove(m_path);
    }

private:
    QString m_path;
};

bool inCorsoQui(const QString &path)
{
    QMutexLocker locker(&statoLotti);
    return lottiInCorso.contains(path);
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

QString TArchivio::batchJournalPathFor(const QString &archivePath) { return archivePath + QStringLiteral(".lotto"); }

QStringList TArchivio::lottiAnnullati()
{
    QMutexLocker locker(&statoLotti);
    QStringList avvisi;
    avvisi.swap(avvisiLotti);
    return avvisi;
}

void TArchivio::AnnullaLottoInterrotto(const QString &path)
{
    if (!FileSystem::exists(batchJournalPathFor(path)) || !FileSystem::isFile(path))
        return;
    TArchivio archivio;
    archivio.Apri(path);
    archivio.Chiudi();
}

void TArchivio::Crea(const QString &name)
{
    QString error;
    if (!FileSystem::createEmpty(pathFor(name), &error))
        throw IoError(error);
    // A journal left by an archive of the same name must not reach the new one.
    FileSystem::removeFile(journalPathFor(pathFor(name)), nullptr);
    FileSystem::removeFile(batchJournalPathFor(pathFor(name)), nullptr);
}

void TArchivio::Elimina(const QString &path)
{
    QString error;
    if (!FileSystem::removeFile(path, &error))
        throw IoError(error);
    FileSystem::removeFile(journalPathFor(path), nullptr);
    FileSystem::removeFile(batchJournalPathFor(path), nullptr);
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
    ConcludiInterrotte();
}

void TArchivio::ConcludiInterrotte()
{
    if (!m_file.isOpen())
        throw IoError(QStringLiteral("Archivio non aperto."));
    // A batch cut off is undone before an overwrite is finished: an
    // overwrite journal beside it is older than the batch and was written
    // for the archive's size before it.
    if (FileSystem::exists(batchJournalPath()) && !inCorsoQui(m_file.fileName())) {
        ExclusiveFileLock lock(m_file);
        if (lock.isLocked())
            undoBatchLocked();
    }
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

QString TArchivio::restoreJournalPathFor(const QString &archivePath)
{
    const QFileInfo f(archivePath);
    return f.absolutePath() + QStringLiteral("/~ripristino-") + f.completeBaseName() + QStringLiteral("/giornale");
}

// A restore at another workstation moves the archive file aside and puts
// the backup's in its place while it holds this lock: whoever waited for it
// holds a file that is no longer the archive, and what it wrote there would
// be lost though the user is told it was saved. The name is opened again;
// while a restore's journal is there the name may even be a file made in
// the gap that the restore is about to replace, and nothing is written.
void TArchivio::lockCurrentFile(std::optional<ExclusiveFileLock> &lock)
{
    for (int prova = 0;; ++prova) {
        lock.emplace(m_file);
        if (!lock->isLocked())
            throw IoError(lock->errorString());
        if (FileSystem::exists(restoreJournalPathFor(m_file.fileName())))
            throw IoError(QStringLiteral("\u00C8 in corso il ripristino dell'archivio da un backup."));
        if (FileIdentity::isFileAt(m_file, m_file.fileName()))
            return;
        lock.reset();
        if (prova == 10)
            throw IoError(QStringLiteral("L'archivio \u00E8 stato sostituito durante la scrittura."));
        m_file.close();
        if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered | QIODevice::ExistingOnly))
            throw IoError(SystemErrors::lastText());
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
    std::optional<ExclusiveFileLock> lock;
    lockCurrentFile(lock);
    // A record of a batch that was cut off while this card was shown is
    // never written: the batch is undone first.
    const bool annullato = undoBatchLocked();
    // Checked under the lock: another workstation may have emptied or
    // replaced the archive since the record was shown.
    const qint64 size = sizeNow();
    if (posizione > size / TScheda::kSize)
        throw IoError(QStringLiteral("La scheda %1 non esiste in archivio.").arg(posizione)
                      + (annullato ? QStringLiteral(" Era stata aggiunta da un'emissione multipla che si \u00E8 "
                                                    "interrotta ed \u00E8 stata annullata.")
                                   : QString()));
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
    std::optional<ExclusiveFileLock> lock;
    lockCurrentFile(lock);
    return appendLocked(records);
}

int TArchivio::appendLocked(const QByteArray &records)
{
    undoBatchLocked();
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
    Lotto lotto;
    lotto.quante = quante;
    lotto.scheda = scheda;
    lotto.schedeAttese = schedeAttese;
    lotto.avanzamento = avanzamento;
    return AccodaLotto(lotto).primaPosizione;
}

QString TArchivio::batchJournalPath() const { return batchJournalPathFor(m_file.fileName()); }

// Whoever holds the lock and finds a batch journal knows that its batch is
// dead (the batch holds the lock until the journal is gone): the records
// are cut off, the logos removed, and the user will be told.
bool TArchivio::undoBatchLocked()
{
    const QString journalPath = batchJournalPath();
    if (!FileSystem::exists(journalPath))
        return false;
    QByteArray bytes;
    GiornaleLotto journal;
    const qint64 size = m_file.size();
    QByteArray after;
    const bool read = FileSystem::readAll(journalPath, &bytes, 64 * 1024) && GiornaleLotto::decode(bytes, &journal);
    if (read && size > journal.sizeBefore) {
        if (!m_file.seek(journal.sizeBefore))
            throw IoError(SystemErrors::lastText());
        after = m_file.read(TScheda::kSize);
    }
    if (!read || !journal.belongsTo(QFileInfo(m_file.fileName()).fileName(), size, after)) {
        // Not this archive's, or not in this state (a restore put another
        // file in place): kept aside, never applied.
        if (!FileSystem::replaceFile(journalPath, journalPath + QStringLiteral(".scartato"), nullptr))
            FileSystem::removeFile(journalPath, nullptr);
        return false;
    }
    if (size > journal.sizeBefore && (!m_file.resize(journal.sizeBefore) || !FileSystem::syncFile(m_file)))
        throw IoError(m_file.errorString());
    if (!journal.nomeLoghi.isEmpty()) {
        for (int i = 0; i < journal.quante; ++i) {
            const QString logo = LogoStore::fileFor(journal.nomeLoghi, QString::number(journal.primaPosizione + i));
            if (FileSystem::exists(logo) && !FileSystem::removeFile(logo, nullptr) && FileSystem::exists(logo))
                throw IoError(QStringLiteral("Il logo %1 non pu\u00F2 essere rimosso.").arg(logo));
        }
        LogoStore::removeStaleTemporaries();
        FileSystem::syncFolder(LogoStore::folder());
    }
    QString error;
    if (!FileSystem::removeFile(journalPath, &error))
        throw IoError(error);
    FileSystem::syncFolder(QFileInfo(m_file.fileName()).absolutePath());
    QMutexLocker locker(&statoLotti);
    avvisiLotti.append(journal.messaggioAnnullato());
    return true;
}

TArchivio::EsitoLotto TArchivio::AccodaLotto(const Lotto &lotto)
{
    if (!m_file.isOpen())
        throw IoError(QStringLiteral("Archivio non aperto."));
    const int quante = lotto.quante;
    std::optional<ExclusiveFileLock> lock;
    lockCurrentFile(lock);
    undoBatchLocked();
    const qint64 size = sizeNow();
    const qint64 count = size / TScheda::kSize;
    if (lotto.schedeAttese >= 0 && count != lotto.schedeAttese)
        throw ArchivioCambiato();
    if (count + qMax(0, quante) > kMassimoSchede)
        throw ArchivioTroppoGrande();
    EsitoLotto esito;
    if (quante <= 0)
        return esito;
    if (lotto.controllaNumeri) {
        // A hash and an index per voucher, not a set of strings: a batch of
        // any size is checked in a few bytes a voucher.
        std::vector<FirmaNumero> firme;
        firme.reserve(size_t(quante));
        for (int i = 0; i < quante; ++i)
            firme.push_back({qHash(numeroOf(lotto.scheda(i).encode().constData())), i});
        const auto numeroPianificato = [&lotto](int i) { return numeroOf(lotto.scheda(i).encode().constData()); };
        QList<NumeriGiaAssegnati::Doppione> doppioni;
        for (const NumeriGiaAssegnati::Doppione &d : numeriUsatiLocked(std::move(firme), numeroPianificato))
            if (!lotto.numeriAccettati.contains(d.numero))
                doppioni.append(d);
        if (!doppioni.isEmpty())
            throw NumeriGiaAssegnati(doppioni);
    }

    // The journal goes to the disk before the first record does.
    GiornaleLotto journal;
    journal.archiveFileName = QFileInfo(m_file.fileName()).fileName();
    // A record cut short by a crash is overwritten, as a single append does.
    journal.sizeBefore = count * TScheda::kSize;
    journal.quante = quante;
    journal.primaPosizione = int(count + 1);
    const TScheda prima = lotto.scheda(0);
    journal.primaScheda = prima.encode();
    journal.primoNumero = prima[TScheda::Numero].trimmed();
    journal.ultimoNumero = lotto.scheda(quante - 1)[TScheda::Numero].trimmed();
    journal.nomeLoghi = lotto.loghi ? lotto.nomeLoghi : QString();
    journal.inizio = QDateTime::currentDateTimeUtc();
    QString error;
    if (!FileSystem::writeAtomically(batchJournalPath(), journal.encode(), &error))
        throw IoError(error);
    const LottoInCorso inCorso(m_file.fileName());

    // Undone here when the batch fails or is cancelled: the same steps as
    // after a crash, without the message.
    auto annulla = [&] {
        m_file.resize(journal.sizeBefore);
        FileSystem::syncFile(m_file);
        if (!journal.nomeLoghi.isEmpty())
            for (int i = 0; i < quante; ++i)
                FileSystem::removeFile(LogoStore::fileFor(journal.nomeLoghi, QString::number(journal.primaPosizione + i)),
                                       nullptr);
        FileSystem::removeFile(batchJournalPath(), nullptr);
    };

    qint64 offset = journal.sizeBefore;
    // Written in blocks, so that memory stays the same for any batch.
    const int perBlocco = 1024;
    QByteArray block;
    bool annullato = false;
    try {
        for (int first = 0; first < quante; first += perBlocco) {
            const int n = qMin(perBlocco, quante - first);
            block.resize(qsizetype(n) * TScheda::kSize);
            for (int i = 0; i < n; ++i)
                lotto.scheda(first + i).encodeInto(block.data() + qsizetype(i) * TScheda::kSize);
            writeAt(offset, block);
            offset += block.size();
            if (lotto.avanzamento && !lotto.avanzamento(first + n)) {
                annullato = true;
                break;
            }
        }
        if (!annullato) {
            if (!FileSystem::syncFile(m_file))
                throw IoError(SystemErrors::lastText());
            if (lotto.loghi)
                esito.loghiNonSalvati = lotto.loghi(journal.primaPosizione);
        }
    } catch (...) {
        annulla();
        throw;
    }
    if (annullato) {
        annulla();
        return esito;
    }
    // Every record and logo is on the disk: the batch is kept.
    if (!FileSystem::removeFile(batchJournalPath(), &error)) {
        annulla();
        throw IoError(error);
    }
    FileSystem::syncFolder(QFileInfo(m_file.fileName()).absolutePath());
    esito.primaPosizione = journal.primaPosizione;
    return esito;
}

QList<NumeriGiaAssegnati::Doppione> TArchivio::numeriUsatiLocked(std::vector<FirmaNumero> firme,
                                                                  const std::function<QByteArray(int)> &numero)
{
    QList<NumeriGiaAssegnati::Doppione> doppioni;
    if (firme.empty())
        return doppioni;
    std::sort(firme.begin(), firme.end(),
              [](const FirmaNumero &a, const FirmaNumero &b) { return a.firma < b.firma; });
    // A number is one of those sought when its hash is, and its bytes match.
    const auto cercato = [&](const QByteArray &n) {
        const size_t h = qHash(n);
        auto it = std::lower_bound(firme.begin(), firme.end(), h,
                                   [](const FirmaNumero &f, size_t v) { return f.firma < v; });
        for (; it != firme.end() && it->firma == h; ++it)
            if (numero(it->indice) == n)
                return true;
        return false;
    };
    const int count = int(sizeNow() / TScheda::kSize);
    const int chunk = 4096;
    QByteArray block;
    for (int first = 1; first <= count; first += chunk) {
        const int n = qMin(chunk, count - first + 1);
        LeggiBlocco(first, n, block);
        for (int i = 0; i < n; ++i) {
            const QByteArray nellArchivio = numeroOf(block.constData() + qsizetype(i) * TScheda::kSize);
            if (cercato(nellArchivio))
                doppioni.append({TScheda::decode(block.mid(qsizetype(i) * TScheda::kSize, TScheda::kSize))
                                     [TScheda::Numero].trimmed(),
                                 first + i});
        }
    }
    return doppioni;
}

QList<NumeriGiaAssegnati::Doppione> TArchivio::NumeriUsati(const QSet<QString> &numeri)
{
    if (!m_file.isOpen())
        throw IoError(QStringLiteral("Archivio non aperto."));
    // Compared as stored: a number is encoded the way a record holds it.
    QList<QByteArray> comeSalvati;
    std::vector<FirmaNumero> firme;
    for (const QString &numero : numeri) {
        TScheda s;
        s[TScheda::Numero] = numero;
        comeSalvati.append(numeroOf(s.encode().constData()));
        firme.push_back({qHash(comeSalvati.last()), int(comeSalvati.size() - 1)});
    }
    std::optional<ExclusiveFileLock> lock;
    lockCurrentFile(lock);
    undoBatchLocked();
    return numeriUsatiLocked(std::move(firme), [&comeSalvati](int i) { return comeSalvati.at(i); });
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
    std::optional<ExclusiveFileLock> lock;
    lockCurrentFile(lock);
    undoBatchLocked();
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
