#pragma once
#include "archive/Scheda.h"
#include "archive/TipiArchivio.h"
#include "platform/Errors.h"
#include "platform/FileLock.h"

#include <QFile>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// One archive file of fixed-size records. Every user action opens the file,
// works on it and closes it; any failing step throws IoError.
class TArchivio
{
public:
    static constexpr const char *kExtension = ".eur";
    // Positions are ints; one more than the count must still be one.
    static constexpr int kMassimoSchede = 2147483646;

    TArchivio() = default;
    ~TArchivio();
    TArchivio(const TArchivio &) = delete;
    TArchivio &operator=(const TArchivio &) = delete;

    // Path of the archive named name in the program folder.
    static QString pathFor(const QString &name);
    // Creates <program folder><name>.eur as an empty file.
    static void Crea(const QString &name);
    // Deletes the .eur file alone; companion files stay.
    static void Elimina(const QString &path);
    // The overwrite journal beside an archive file, and the name a journal
    // that belongs to no overwrite of this archive is set aside under.
    static QString journalPathFor(const QString &archivePath);
    static QString setAsideJournalPathFor(const QString &archivePath);
    // The journal a restore of the archive writes before it swaps the files
    // (backup/Ripristino): while it is there the name may be held by a file
    // about to be replaced.
    static QString restoreJournalPathFor(const QString &archivePath);
    // The journal of a batch being appended (GiornaleLotto) beside an archive.
    static QString batchJournalPathFor(const QString &archivePath);
    // Undoes a batch cut off midway in the archive at path, if its journal
    // is there (otherwise the file is not even opened).
    static void AnnullaLottoInterrotto(const QString &path);
    // What the user must be told about the batches this program undid since
    // the last call (each one's GiornaleLotto::messaggioAnnullato); taken
    // once. Any opening or write may undo a batch another program left.
    static QStringList lottiAnnullati();

    // Opens for reading and writing; a missing file is created empty, but
    // never through a link that points nowhere.
    void Apri(const QString &path);
    // Finishes what a program cut off left in the open archive (a batch is
    // undone, an overwrite is completed), as opening does. For one that was
    // opened before another program was cut off and that decides on what
    // the disk holds now.
    void ConcludiInterrotte();
    // Throws ArchivioTroppoGrande beyond kMassimoSchede.
    int NumeroSchede();
    TScheda LeggiScheda(int posizione);
    // Reads count records from posizione on in one call (for list windows).
    QByteArray LeggiBlocco(int posizione, int count);
    // The same into into, whose room is reused: a pass over a large archive
    // allocates nothing per block.
    void LeggiBlocco(int posizione, int count, QByteArray &into);
    // Overwrites an existing record; a position past the end is refused.
    // With attesa, the record on disk must still be attesa (compared under
    // the lock), else nothing is written and SchedaModificata is thrown.
    void ScriviScheda(int posizione, const TScheda &scheda, const TScheda *attesa = nullptr);
    int AccodaScheda(const TScheda &scheda);
    // Appends unless a record already holds the same Numero (trimmed); then
    // nothing is written, *doppione is that record's position and 0 is
    // returned. The look and the append are one step under the lock.
    int AccodaSchedaNumeroNuovo(const TScheda &scheda, int *doppione);
    // Appends whole encoded records (a multiple of TScheda::kSize bytes) in
    // one write; returns the position of the first. For bulk loading.
    int AccodaBlocco(const QByteArray &records);
    // Appends quante records under one lock, or none: record i is
    // scheda(i), asked for as its block is written, so that a batch of any
    // size is never held whole. A write that fails (a full disk, a size
    // limit) cuts the file back to its size before and throws. With
    // schedeAttese >= 0 the archive must still hold that many records, else
    // ArchivioCambiato is thrown and nothing is written. avanzamento, if
    // given, hears how many are written after each block; returning false
    // cancels: the file is cut back and 0 returned. Otherwise returns the
    // position of the first.
    int AccodaSchede(int quante, const std::function<TScheda(int)> &scheda, int schedeAttese = -1,
                     const std::function<bool(int scritte)> &avanzamento = {});

    // A batch appended as AccodaSchede does, kept as one unit across a crash
    // (see LottoSchede).
    using Lotto = LottoSchede;
    using EsitoLotto = EsitoLottoSchede;
    EsitoLotto AccodaLotto(const Lotto &lotto);
    // Records that hold one of numeri (trimmed), in archive order.
    QList<NumeriGiaAssegnati::Doppione> NumeriUsati(const QSet<QString> &numeri);
    void Chiudi();

    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }

private:
    // Takes the lock of the file now at the archive's path, opening the
    // name again when the open file is no longer there.
    void lockCurrentFile(std::optional<ExclusiveFileLock> &lock);
    void writeAt(qint64 offset, const QByteArray &bytes, qint64 *written = nullptr);
    qint64 sizeNow();
    int appendLocked(const QByteArray &records);
    int findNumeroLocked(const QByteArray &numero);
    QString journalPath() const;
    void finishInterruptedOverwrite();
    void setJournalAside();
    QString batchJournalPath() const;
    // Undoes a batch whose journal is there; the lock must be held.
    bool undoBatchLocked();
    struct FirmaNumero {
        size_t firma;
        int indice;
    };
    // The records whose number is one of those given by their hashes; numero(indice)
    // gives the number's bytes, as a record holds them, to rule out a shared hash.
    QList<NumeriGiaAssegnati::Doppione> numeriUsatiLocked(std::vector<FirmaNumero> firme,
                                                          const std::function<QByteArray(int)> &numero);

    QFile m_file;
};
