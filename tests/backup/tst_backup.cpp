// Backups written, listed, pruned and restored: the whole set of an archive
// comes back byte for byte, a full disk leaves nothing behind, and a zip that
// is not one of our backups is refused without a byte written outside.
#include "BackupFixture.h"
#include "archive/ArchivioFile.h"

#include "archive/ContaScritture.h"
#include "backup/BackupAutomatico.h"
#include "backup/Conservazione.h"
#include "backup/ContenutoBackup.h"
#include "backup/GiornaleRipristino.h"
#include "backup/LetturaBackup.h"
#include "backup/NomiBackup.h"
#include "backup/Ripristino.h"
#include "backup/ScritturaBackup.h"
#include "platform/Errors.h"
#include "platform/FileIdentity.h"
#include "platform/FileSystem.h"
#include "platform/ZipVerifier.h"
#include "support/FileSizeLimit.h"
#include "support/SmallDisk.h"
#include "verifica/CassaBuoni.h"
#include "verifica/ChiaveVerifica.h"
#include "verifica/CodiceVerifica.h"
#include "verifica/RegistroIncassi.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
const QString kNome = QStringLiteral("Mensa");

QString backup(const QString &nome = kNome, int conservati = 20)
{
    QString error;
    const QString path = ScritturaBackup::esegui(nome, conservati, &error);
    if (path.isEmpty())
        qWarning("backup failed: %s", qPrintable(error));
    return path;
}

// A valid backup's bytes with one entry added or changed, for crafted zips.
QByteArray contenutoCon(const QList<ContenutoBackup::Voce> &voci, qint64 schede)
{
    ContenutoBackup c;
    c.archivio = kNome;
    c.creato = QDateTime::currentDateTimeUtc();
    c.schede = schede;
    c.voci = voci;
    return c.encode();
}

void sostituisci32(QByteArray *bytes, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        (*bytes)[at + i] = char((v >> (8 * i)) & 0xFF);
}
}

class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    void roundTripByteForByte();
    void importUnderANewNameWhenTaken();
    void keepsTheLastN();
    void restoreNeverPrunesTheBackupItRestores();
    void retentionSetting();
    void automaticOnlyWhenChanged();
    void automaticBeforeTheFirstChange();
    void unchangedWithKeyAndLogNeedsNoSecondBackup_data();
    void unchangedWithKeyAndLogNeedsNoSecondBackup();
    void openingTrustsTheRecordedIdentityOnlyUnchanged_data();
    void openingTrustsTheRecordedIdentityOnlyUnchanged();
    void bulkWriteCountsAsAChange();
    void fullDiskLeavesNothing();
    void fileSizeLimitLeavesNothing();
    void restoreOnAFullDiskKeepsTheArchive();
    void craftedZipsAreRefused_data();
    void craftedZipsAreRefused();
    void interruptedExtractionIsRemoved();
    void interruptedSwapIsFinished();
    void cashingsSinceTheBackupComeBack();
    void questionLeavesCashingFree();
    void keyTravelsWithTheBackup();
    void damagedJournalNeverHidesTheArchive_data();
    void damagedJournalNeverHidesTheArchive();
    void finishedAtStartIsReported();
};

void TestBackup::roundTripByteForByte()
{
    TempProgramFolder folder;
    const FileSet a = statoDiProva(kNome, 300, 4, 11);
    poniInsieme(kNome, a);
    // Another archive whose name begins like this one, and a file that is no logo.
    QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Logo_Ditta/Mensa2_Foto_1.jpg")), "other"));
    QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Logo_Ditta/Mensa_Foto_x.jpg")), "not a logo"));
    const QString zip = backup();
    QVERIFY(!zip.isEmpty());
    QVERIFY(QFileInfo(zip).fileName().startsWith(kNome + QLatin1Char(' ')));
    QCOMPARE(QFileInfo(zip).absolutePath(), QFileInfo(folder.file(QStringLiteral("Backup/Mensa"))).absoluteFilePath());
    ContenutoBackup c;
    QString error;
    QVERIFY2(LetturaBackup::esamina(zip, &c, &error), qPrintable(error));
    QCOMPARE(c.schede, 300);
    QCOMPARE(c.voci.size(), a.size());

    // Every file changed, one logo gone, one more logo.
    const FileSet b = statoDiProva(kNome, 120, 2, 12);
    poniInsieme(kNome, b);
    QVERIFY(insiemeArchivio(kNome) != a);
    QVERIFY2(Ripristino::ripristina(zip, kNome, 20, &error), qPrintable(error));
    QCOMPARE(insiemeArchivio(kNome), a);
    QCOMPARE(SchedeProva::contenuto(folder.file(QStringLiteral("Logo_Ditta/Mensa2_Foto_1.jpg"))), QByteArray("other"));
    QCOMPARE(SchedeProva::contenuto(folder.file(QStringLiteral("Logo_Ditta/Mensa_Foto_x.jpg"))),
             QByteArray("not a logo"));
    QVERIFY(!QFileInfo::exists(Ripristino::cartellaLavoro(kNome)));

    // The state before the restore was backed up first, and comes back too.
    const QList<Conservazione::Backup> list = Conservazione::elenco(kNome);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.first().percorso, zip);
    QVERIFY2(Ripristino::ripristina(list.last().percorso, kNome, 20, &error), qPrintable(error));
    QCOMPARE(insiemeArchivio(kNome), b);
}

void TestBackup::importUnderANewNameWhenTaken()
{
    TempProgramFolder folder;
    const FileSet a = statoDiProva(kNome, 40, 2, 21);
    poniInsieme(kNome, a);
    const QString zip = backup();
    QTemporaryDir usb;
    const QString copia = usb.filePath(QStringLiteral("copia.zip"));
    QString error;
    QVERIFY(FileSystem::copyAtomically(zip, copia, &error));

    QString nome;
    QVERIFY2(Ripristino::importa(copia, 20, &nome, &error), qPrintable(error));
    QCOMPARE(nome, QStringLiteral("Mensa (2)"));
    FileSet atteso;
    for (auto it = a.begin(); it != a.end(); ++it) {
        QString k = it.key();
        atteso.insert(k.replace(QStringLiteral("Mensa"), QStringLiteral("Mensa (2)")), it.value());
    }
    QCOMPARE(insiemeArchivio(nome), atteso);
    QCOMPARE(insiemeArchivio(kNome), a);

    // A name that is free is used as it is.
    QVERIFY(QFile::remove(TArchivio::pathFor(kNome)));
    QVERIFY2(Ripristino::importa(copia, 20, &nome, &error), qPrintable(error));
    QCOMPARE(nome, kNome);
    QCOMPARE(insiemeArchivio(kNome), a);
}

void TestBackup::keepsTheLastN()
{
    TempProgramFolder folder;
    poniInsieme(kNome, statoDiProva(kNome, 5, 1, 31));
    QStringList made;
    for (int i = 0; i < 6; ++i)
        made << backup(kNome, 3);
    const QList<Conservazione::Backup> list = Conservazione::elenco(kNome);
    QCOMPARE(list.size(), 3);
    // Made within the same second or not, the newest three stay, in order.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(list.at(i).percorso, made.at(3 + i));
    // Nothing but the backups is left in the folder.
    QCOMPARE(tuttiIFile(NomiBackup::cartellaArchivio(kNome)).size(), 3);
}

void TestBackup::restoreNeverPrunesTheBackupItRestores()
{
    TempProgramFolder folder;
    const FileSet a = statoDiProva(kNome, 7, 1, 41);
    poniInsieme(kNome, a);
    const QString oldest = backup(kNome, 2);
    poniInsieme(kNome, statoDiProva(kNome, 9, 1, 42));
    backup(kNome, 2);
    QString error;
    // The backup of the current state would push the oldest out.
    QVERIFY2(Ripristino::ripristina(oldest, kNome, 2, &error), qPrintable(error));
    QCOMPARE(insiemeArchivio(kNome), a);
}

void TestBackup::retentionSetting()
{
    TempProgramFolder folder;
    QCOMPARE(BackupAutomatico::conservati(), 20);
    QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Velmora.cfg")),
                                    "[Impostazioni]\r\nBackupConservati=5\r\n"));
    QCOMPARE(BackupAutomatico::conservati(), 5);
    QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Velmora.cfg")),
                                    "[Impostazioni]\r\nBackupConservati=zero\r\n"));
    QCOMPARE(BackupAutomatico::conservati(), 20);
}

void TestBackup::automaticOnlyWhenChanged()
{
    TempProgramFolder folder;
    const QString path = TArchivio::pathFor(kNome);
    {
        TArchivio a;
        a.Apri(path);
        a.AccodaScheda(TScheda());
        a.AccodaScheda(TScheda());
        a.Chiudi();
    }
    QString message;
    // The first opening keeps the state the session starts from; closed
    // without a write, nothing more.
    QVERIFY(BackupAutomatico::apertura(path, &message));
    QVERIFY(BackupAutomatico::chiusura(path, &message));
    QCOMPARE(Conservazione::elenco(kNome).size(), 1);
    // Opened again as the last backup holds it: no copy at either end.
    QVERIFY(BackupAutomatico::apertura(path, &message));
    QVERIFY(BackupAutomatico::chiusura(path, &message));
    QCOMPARE(Conservazione::elenco(kNome).size(), 1);

    // One record overwritten with the same bytes: size and content as they
    // were, yet a write happened.
    BackupAutomatico::apertura(path);
    {
        TArchivio a;
        a.Apri(path);
        a.ScriviScheda(1, a.LeggiScheda(1));
        a.Chiudi();
    }
    QVERIFY(BackupAutomatico::chiusura(path, &message));
    QCOMPARE(Conservazione::elenco(kNome).size(), 2);

    // Written by another program: the file's size tells.
    BackupAutomatico::apertura(path);
    QFile other(path);
    QVERIFY(other.open(QIODevice::Append));
    other.write(QByteArray(TScheda::kSize, ' '));
    other.close();
    QVERIFY(BackupAutomatico::chiusura(path, &message));
    QCOMPARE(Conservazione::elenco(kNome).size(), 3);
    // A close without an opening does nothing.
    QVERIFY(BackupAutomatico::chiusura(path, &message));
    QCOMPARE(Conservazione::elenco(kNome).size(), 3);
}

// A session's mistake can be undone: the state it started from is backed up
// before its first change, also when the last backup is older than that
// state (changed by another program, or by a session cut short).
void TestBackup::automaticBeforeTheFirstChange()
{
    TempProgramFolder folder;
    const QString path = TArchivio::pathFor(kNome);
    poniInsieme(kNome, statoDiProva(kNome, 3, 2, 11));
    QVERIFY(!backup().isEmpty());
    // Changed after the last backup, with no session open.
    QFile other(path);
    QVERIFY(other.open(QIODevice::ReadWrite));
    QVERIFY(other.seek(10));
    other.write("cambiato fuori");
    other.close();
    const FileSet prima = insiemeArchivio(kNome);

    QString message;
    QVERIFY2(BackupAutomatico::apertura(path, &message), qPrintable(message));
    QCOMPARE(Conservazione::elenco(kNome).size(), 2);
    // The session's mistake: a record wiped.
    QVERIFY(other.open(QIODevice::ReadWrite));
    other.write(QByteArray(TScheda::kSize, ' '));
    other.close();
    QVERIFY(BackupAutomatico::chiusura(path, &message));
    const QList<Conservazione::Backup> backups = Conservazione::elenco(kNome);
    QCOMPARE(backups.size(), 3);

    QString error;
    QVERIFY2(Ripristino::ripristina(backups.at(1).percorso, kNome, 20, &error), qPrintable(error));
    QCOMPARE(insiemeArchivio(kNome), prima);
}

void TestBackup::unchangedWithKeyAndLogNeedsNoSecondBackup_data()
{
    QTest::addColumn<bool>("chiave");
    QTest::addColumn<bool>("registro");
    QTest::newRow("verification key") << true << false;
    QTest::newRow("cashing log") << false << true;
    QTest::newRow("both") << true << true;
}

// A backup carries the installation's verification key and the archive's
// cashing log besides the archive: an opening that finds them as the
// newest backup holds them takes no backup again.
void TestBackup::unchangedWithKeyAndLogNeedsNoSecondBackup()
{
    QFETCH(bool, chiave);
    QFETCH(bool, registro);
    TempProgramFolder folder;
    const QString path = TArchivio::pathFor(kNome);
    poniInsieme(kNome, statoDiProva(kNome, 5, 1, 31));
    if (chiave)
        QVERIFY(!ChiaveVerifica::perStampa(kNome).isEmpty());
    if (registro)
        RegistroIncassi::registra(kNome, QDateTime::currentDateTime(), 1, QStringLiteral("1"), QStringLiteral("7,50"));
    QString message;
    QVERIFY2(BackupAutomatico::apertura(path, &message), qPrintable(message));
    QVERIFY(BackupAutomatico::chiusura(path, &message));
    QCOMPARE(Conservazione::elenco(kNome).size(), 1);
    QVERIFY2(BackupAutomatico::apertura(path, &message), qPrintable(message));
    QVERIFY(BackupAutomatico::chiusura(path, &message));
    QCOMPARE(Conservazione::elenco(kNome).size(), 1);
    // A cashing since: the log differs from the backup's, a backup is due.
    if (registro) {
        RegistroIncassi::registra(kNome, QDateTime::currentDateTime(), 2, QStringLiteral("2"), QStringLiteral("7,50"));
        QVERIFY2(BackupAutomatico::apertura(path, &message), qPrintable(message));
        QCOMPARE(Conservazione::elenco(kNome).size(), 2);
    }
}

void TestBackup::openingTrustsTheRecordedIdentityOnlyUnchanged_data()
{
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<bool>("nuovoBackup");
    QTest::addColumn<int>("decisione");
    const int identita = int(BackupAutomatico::Decisione::Identita);
    const int byte = int(BackupAutomatico::Decisione::Byte);
    const int copia = int(BackupAutomatico::Decisione::Backup);
    // Unchanged: told by the recorded identity, no byte read.
    QTest::newRow("nothing") << "nessuno" << false << identita;
    // Written with the bytes it held: the identity no longer proves it, the
    // bytes are compared and found equal.
    QTest::newRow("same bytes rewritten") << "stessi" << false << byte;
    // Changed with size and modification time as they were: the change time
    // tells.
    QTest::newRow("one byte, same size and time") << "byte" << true << copia;
    // Another file with the same size and modification time put in its place.
    QTest::newRow("replaced, same size and time") << "sostituito" << true << copia;
    // The backup taken right after the last write: its identity proves
    // nothing, the bytes are compared.
    QTest::newRow("backup within the clock's step") << "recente" << false << byte;
}

// The opening backup is decided without reading the archive only when the
// newest backup's recorded identity proves it unchanged; every change, even
// one that keeps the size and the modification time, gets its backup.
void TestBackup::openingTrustsTheRecordedIdentityOnlyUnchanged()
{
    QFETCH(QString, cambio);
    QFETCH(bool, nuovoBackup);
    QFETCH(int, decisione);
    TempProgramFolder folder;
    const QString path = TArchivio::pathFor(kNome);
    poniInsieme(kNome, statoDiProva(kNome, 40, 1, 23));
    // The backup's identity is trusted once the file's last change is older
    // than the clock's step by the margin.
    if (cambio != QLatin1String("recente"))
        QThread::msleep(FileIdentity::kMarginNs / 1'000'000 + 100);
    QVERIFY(!backup().isEmpty());
    const QDateTime modificato = QFileInfo(path).lastModified();
    QByteArray bytes = SchedeProva::contenuto(path);
    if (cambio == QLatin1String("stessi")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(TScheda::kSize * 3));
        QCOMPARE(f.write(bytes.mid(TScheda::kSize * 3, TScheda::kSize)), qint64(TScheda::kSize));
        f.close();
    } else if (cambio == QLatin1String("byte")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(TScheda::kSize * 20 + 30));
        const char nuovo = char(bytes.at(TScheda::kSize * 20 + 30) ^ 0x01);
        QCOMPARE(f.write(&nuovo, 1), qint64(1));
        f.close();
        bytes[TScheda::kSize * 20 + 30] = nuovo;
    } else if (cambio == QLatin1String("sostituito")) {
        bytes[TScheda::kSize * 7] = char(bytes.at(TScheda::kSize * 7) ^ 0x01);
        const QString altro = path + QStringLiteral(".altro");
        QVERIFY(SchedeProva::scriviFile(altro, bytes));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(altro, path));
    }
    if (cambio == QLatin1String("byte") || cambio == QLatin1String("sostituito")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(modificato, QFileDevice::FileModificationTime));
        f.close();
        QCOMPARE(QFileInfo(path).lastModified(), modificato);
        QCOMPARE(QFileInfo(path).size(), qint64(40 * TScheda::kSize));
    }

    QString message;
    QVERIFY2(BackupAutomatico::apertura(path, &message), qPrintable(message));
    QCOMPARE(int(BackupAutomatico::ultimaDecisione()), decisione);
    const QList<Conservazione::Backup> backups = Conservazione::elenco(kNome);
    QCOMPARE(backups.size(), nuovoBackup ? 2 : 1);
    // The newest backup holds the archive as it is now.
    QString error;
    QVERIFY2(Ripristino::ripristina(backups.last().percorso, kNome, 20, &error), qPrintable(error));
    QCOMPARE(SchedeProva::contenuto(path), bytes);
    BackupAutomatico::chiusura(path, &message);
}

void TestBackup::bulkWriteCountsAsAChange()
{
    TempProgramFolder folder;
    const QString path = TArchivio::pathFor(kNome);
    QVERIFY(FileSystem::createEmpty(path, nullptr));
    const quint64 before = ContaScritture::valore(path);
    BackupAutomatico::apertura(path);
    // A bulk write through any road of the archive layer counts.
    {
        TArchivio a;
        a.Apri(path);
        a.AccodaBlocco(QByteArray(3 * TScheda::kSize, 'x'));
        a.Chiudi();
    }
    QVERIFY(ContaScritture::valore(path) > before);
    QString message;
    QVERIFY(BackupAutomatico::chiusura(path, &message));
    // The opening's backup of the empty archive, then the closing's.
    const QList<Conservazione::Backup> list = Conservazione::elenco(kNome);
    QCOMPARE(list.size(), 2);
    ContenutoBackup c;
    QVERIFY(LetturaBackup::esamina(list.last().percorso, &c, &message));
    QCOMPARE(c.schede, 3);
}

void TestBackup::fullDiskLeavesNothing()
{
    SmallDisk disk(3 * 1024 * 1024);
    QVERIFY2(disk.isMounted(), qPrintable(disk.errorString()));
    ProgramFolder::setOverride(disk.path());
    // Random records do not shrink: the zip needs as much room again.
    const FileSet a = statoDiProva(kNome, 1900, 2, 51);
    poniInsieme(kNome, a);
    QString error;
    QVERIFY(ScritturaBackup::esegui(kNome, 20, &error).isEmpty());
    ProgramFolder::setOverride(QString());
    QCOMPARE(error, SystemErrors::text(ENOSPC));
    ProgramFolder::setOverride(disk.path());
    QCOMPARE(tuttiIFile(NomiBackup::cartellaArchivio(kNome)), QStringList());
    QCOMPARE(insiemeArchivio(kNome), a);
    // Automatic at close: the user gets the reason.
    const QString path = TArchivio::pathFor(kNome);
    BackupAutomatico::apertura(path);
    {
        TArchivio w;
        w.Apri(path);
        w.ScriviScheda(1, w.LeggiScheda(1));
        w.Chiudi();
    }
    const FileSet written = insiemeArchivio(kNome);
    QString message;
    QVERIFY(!BackupAutomatico::chiusura(path, &message));
    QVERIFY2(message.startsWith(QStringLiteral("Impossibile eseguire il backup automatico dell'archivio Mensa."))
                 && message.endsWith(SystemErrors::text(ENOSPC)),
             qPrintable(message));
    QCOMPARE(tuttiIFile(NomiBackup::cartellaArchivio(kNome)), QStringList());
    QCOMPARE(insiemeArchivio(kNome), written);
    ProgramFolder::setOverride(QString());
}

void TestBackup::fileSizeLimitLeavesNothing()
{
    TempProgramFolder folder;
    const FileSet a = statoDiProva(kNome, 2000, 3, 61);
    poniInsieme(kNome, a);
    QString error;
    {
        FileSizeLimit limit(1024 * 1024);
        QVERIFY(limit.isActive());
        QVERIFY(ScritturaBackup::esegui(kNome, 20, &error).isEmpty());
    }
    QCOMPARE(error, SystemErrors::text(EFBIG));
    QCOMPARE(tuttiIFile(NomiBackup::cartellaArchivio(kNome)), QStringList());
    QCOMPARE(insiemeArchivio(kNome), a);
}

void TestBackup::restoreOnAFullDiskKeepsTheArchive()
{
    SmallDisk disk(4 * 1024 * 1024);
    QVERIFY2(disk.isMounted(), qPrintable(disk.errorString()));
    ProgramFolder::setOverride(disk.path());
    poniInsieme(kNome, statoDiProva(kNome, 1000, 1, 71));
    const QString zip = backup();
    QVERIFY(!zip.isEmpty());
    const FileSet b = statoDiProva(kNome, 1100, 2, 72);
    poniInsieme(kNome, b);
    QVERIFY(disk.fillLeaving(200 * 1024));
    QString error;
    QVERIFY(!Ripristino::ripristina(zip, kNome, 20, &error));
    QVERIFY2(error.contains(SystemErrors::text(ENOSPC)), qPrintable(error));
    QCOMPARE(insiemeArchivio(kNome), b);
    QVERIFY(!QFileInfo::exists(Ripristino::cartellaLavoro(kNome)));
    QCOMPARE(Conservazione::elenco(kNome).size(), 1);
    ProgramFolder::setOverride(QString());
}

void TestBackup::craftedZipsAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *k : {"not a zip", "no list of contents", "parent folder name", "absolute name",
                          "logo name leaving the folder", "size differs from the list", "entry not in the list",
                          "same entry twice", "huge declared size", "truncated central directory",
                          "cut in the middle", "list names another archive's file", "partial records"})
        QTest::newRow(k) << QString::fromLatin1(k);
}

void TestBackup::craftedZipsAreRefused()
{
    QFETCH(QString, kind);
    TempProgramFolder folder;
    const FileSet a = statoDiProva(kNome, 20, 1, 81);
    poniInsieme(kNome, a);
    const QString good = backup();
    QTemporaryDir elsewhere;
    const QString zip = elsewhere.filePath(QStringLiteral("crafted.zip"));
    const QByteArray eur = a.value(QStringLiteral("Mensa.eur"));
    const qint64 schede = eur.size() / TScheda::kSize;
    auto withList = [&](const QList<ZipEntry> &files) {
        QList<ContenutoBackup::Voce> voci;
        for (const ZipEntry &e : files)
            voci.append({QString::fromUtf8(e.name), e.data.size()});
        QList<ZipEntry> all{{"velmora-backup.txt", contenutoCon(voci, schede)}};
        return scriviZip(zip, all + files);
    };
    const ZipEntry archivio{"Mensa.eur", eur};
    if (kind == QLatin1String("not a zip")) {
        QVERIFY(SchedeProva::scriviFile(zip, SchedeProva::casuali(5000, 1)));
    } else if (kind == QLatin1String("no list of contents")) {
        QVERIFY(scriviZip(zip, {archivio}));
    } else if (kind == QLatin1String("parent folder name")) {
        QVERIFY(withList({archivio, {"../evil.ini", "x"}}));
    } else if (kind == QLatin1String("absolute name")) {
        QVERIFY(withList({archivio, {QFile::encodeName(elsewhere.filePath(QStringLiteral("evil.ini"))), "x"}}));
    } else if (kind == QLatin1String("logo name leaving the folder")) {
        QVERIFY(withList({archivio, {"Logo_Ditta/../../Mensa_Foto_1.jpg", "x"}}));
    } else if (kind == QLatin1String("size differs from the list")) {
        QList<ContenutoBackup::Voce> voci{{QStringLiteral("Mensa.eur"), eur.size() + TScheda::kSize}};
        QVERIFY(scriviZip(zip, {{"velmora-backup.txt", contenutoCon(voci, schede + 1)}, archivio}));
    } else if (kind == QLatin1String("entry not in the list")) {
        QList<ContenutoBackup::Voce> voci{{QStringLiteral("Mensa.eur"), eur.size()}};
        QVERIFY(scriviZip(zip, {{"velmora-backup.txt", contenutoCon(voci, schede)}, archivio, {"Mensa.ini", "x"}}));
    } else if (kind == QLatin1String("same entry twice")) {
        QList<ContenutoBackup::Voce> voci{{QStringLiteral("Mensa.eur"), eur.size()},
                                          {QStringLiteral("Mensa.eur"), eur.size()}};
        int code = 0;
        zip_t *z = zip_open(QFile::encodeName(zip).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        const QByteArray list = contenutoCon(voci, schede);
        zip_file_add(z, "velmora-backup.txt", zip_source_buffer(z, list.constData(), list.size(), 0), 0);
        zip_file_add(z, "Mensa.eur", zip_source_buffer(z, eur.constData(), eur.size(), 0), 0);
        zip_file_add(z, "Mensa.eur", zip_source_buffer(z, eur.constData(), eur.size(), 0), 0);
        // libzip itself will not write two entries of one name: the second
        // add fails and the zip has one, which the list then contradicts.
        QVERIFY(zip_close(z) == 0);
    } else if (kind == QLatin1String("huge declared size")) {
        // A stored archive entry whose sizes, in its local header and in the
        // central directory, are patched to nearly 4 GB.
        QVERIFY(withList({archivio}));
        QByteArray bytes = SchedeProva::contenuto(zip);
        const QByteArray name("Mensa.eur");
        for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0; at = bytes.indexOf("PK\x03\x04", at + 4))
            if (bytes.mid(at + 30, name.size()) == name) {
                sostituisci32(&bytes, at + 18, 0xFFFFFF00u);
                sostituisci32(&bytes, at + 22, 0xFFFFFF00u);
            }
        for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4))
            if (bytes.mid(at + 46, name.size()) == name) {
                sostituisci32(&bytes, at + 20, 0xFFFFFF00u);
                sostituisci32(&bytes, at + 24, 0xFFFFFF00u);
            }
        QVERIFY(SchedeProva::scriviFile(zip, bytes));
    } else if (kind == QLatin1String("truncated central directory")) {
        const QByteArray bytes = SchedeProva::contenuto(good);
        const qsizetype cd = bytes.lastIndexOf("PK\x01\x02");
        QVERIFY(cd > 0);
        QVERIFY(SchedeProva::scriviFile(zip, bytes.left(cd + 20) + bytes.right(22)));
    } else if (kind == QLatin1String("cut in the middle")) {
        const QByteArray bytes = SchedeProva::contenuto(good);
        QVERIFY(SchedeProva::scriviFile(zip, bytes.left(bytes.size() / 2)));
    } else if (kind == QLatin1String("list names another archive's file")) {
        QVERIFY(withList({archivio, {"Altro.eur", eur}}));
    } else if (kind == QLatin1String("partial records")) {
        QVERIFY(withList({{"Mensa.eur", eur.left(eur.size() - 1)}}));
    }

    QString error;
    QVERIFY(!Ripristino::ripristina(zip, kNome, 20, &error));
    QVERIFY2(!error.isEmpty() && (error.startsWith(QStringLiteral("Il file scelto")) || error.startsWith(QStringLiteral("Il backup"))),
             qPrintable(error));
    QString nome;
    QVERIFY(!Ripristino::importa(zip, 20, &nome, &error));
    // Nothing changed, nothing extracted here or outside, nothing left over.
    QCOMPARE(insiemeArchivio(kNome), a);
    QVERIFY(!QFileInfo::exists(Ripristino::cartellaLavoro(kNome)));
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{QStringLiteral("crafted.zip")});
    QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("../evil.ini"))));
    QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("../Mensa_Foto_1.jpg"))));
    QVERIFY(!QFileInfo::exists(TArchivio::pathFor(QStringLiteral("Altro"))));
    // No backup of the current state was made for a zip refused on sight.
    QCOMPARE(Conservazione::elenco(kNome).size(), 1);
}

void TestBackup::interruptedExtractionIsRemoved()
{
    TempProgramFolder folder;
    const FileSet a = statoDiProva(kNome, 10, 1, 91);
    poniInsieme(kNome, a);
    // What an extraction cut off before its journal leaves.
    QVERIFY(SchedeProva::scriviFile(Ripristino::cartellaLavoro(kNome) + QStringLiteral("/nuovo/Mensa.eur"), "half"));
    QCOMPARE(Ripristino::completaInterrotti(), QStringList());
    QVERIFY(!QFileInfo::exists(Ripristino::cartellaLavoro(kNome)));
    QCOMPARE(insiemeArchivio(kNome), a);
}

// Cut off after the journal, with part of the old set moved aside: the next
// opening finishes the restore.
void TestBackup::interruptedSwapIsFinished()
{
    TempProgramFolder folder;
    const FileSet a = statoDiProva(kNome, 10, 2, 92);
    poniInsieme(kNome, a);
    const QString zip = backup();
    poniInsieme(kNome, statoDiProva(kNome, 4, 3, 93));
    ContenutoBackup c;
    QString error;
    QVERIFY(LetturaBackup::esamina(zip, &c, &error));
    const QString work = Ripristino::cartellaLavoro(kNome);
    QVERIFY(LetturaBackup::estrai(zip, c, work + QStringLiteral("/nuovo"), kNome, &error));
    GiornaleRipristino g;
    g.archivio = kNome;
    g.vecchi = insiemeArchivio(kNome).keys();
    for (const ContenutoBackup::Voce &v : c.voci)
        g.nuovi << LetturaBackup::destinazione(c, v.nome, kNome);
    QVERIFY(SchedeProva::scriviFile(work + QStringLiteral("/giornale"), g.encode()));
    QVERIFY(QDir().mkpath(work + QStringLiteral("/vecchio")));
    QVERIFY(QFile::rename(folder.file(QStringLiteral("Mensa.eur")), work + QStringLiteral("/vecchio/Mensa.eur")));
    QCOMPARE(Ripristino::completaInterrotti(), QStringList{kNome});
    QCOMPARE(insiemeArchivio(kNome), a);
    QVERIFY(!QFileInfo::exists(work));
}

// Vouchers cashed after a backup was made: restoring it keeps them cashed
// (or, when the user says so, leaves them as the backup had them) and the
// cashing log loses no line either way; a backup carries the log.
// While the user reads the question about the vouchers cashed since the
// backup, other workstations go on cashing: the log's lock is free, and a
// voucher cashed then is marked again with the others once it is taken.
void TestBackup::questionLeavesCashingFree()
{
    TempProgramFolder folder;
    const QString path = TArchivio::pathFor(kNome);
    QList<TScheda> schede;
    for (int n = 1; n <= 5; ++n)
        schede << SchedeProva::numerata(n, {{TScheda::Valore, QStringLiteral("7,50")}});
    SchedeProva::accoda(path, schede);
    auto incassa = [&](int posizione) {
        TScheda s = SchedeProva::leggiScheda(path, posizione);
        s[TScheda::Incassato] = incassatoSi();
        SchedeProva::riscrivi(path, posizione, s);
        RegistroIncassi::registra(kNome, QDateTime(QDate(2026, 3, 5), QTime(12, 0, posizione)), posizione,
                                  s[TScheda::Numero].trimmed(), s[TScheda::Valore].trimmed());
    };
    const QString zip = backup();
    QVERIFY(!zip.isEmpty());
    incassa(3);
    bool libero = false;
    int domande = 0;
    Ripristino::Scelte scelte;
    scelte.riapplica = [&](const QList<Ripristino::Incasso> &) {
        ++domande;
        // Whether another workstation could take the log's lock now.
        const QByteArray lck = QFile::encodeName(RegistroIncassi::percorsoBlocco(kNome));
        const int fd = ::open(lck.constData(), O_RDWR | O_CREAT, 0644);
        libero = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0)
            ::close(fd);
        if (libero)
            incassa(4);
        return true;
    };
    Ripristino::Resoconto resoconto;
    QString error;
    QVERIFY2(Ripristino::ripristina(zip, kNome, 20, &error, scelte, &resoconto), qPrintable(error));
    QCOMPARE(domande, 1);
    QVERIFY2(libero, "the log's lock was held while the user was asked");
    QList<int> incassati;
    const QList<TScheda> dopo = SchedeProva::leggiArchivio(path);
    for (int i = 0; i < dopo.size(); ++i)
        if (dopo.at(i)[TScheda::Incassato].trimmed() == incassatoSi())
            incassati << i + 1;
    QCOMPARE(incassati, (QList<int>{3, 4}));
    QList<int> righe;
    for (const RegistroIncassi::Voce &v : RegistroIncassi::leggi(kNome))
        righe << v.posizione;
    QCOMPARE(righe, (QList<int>{3, 4}));
    QCOMPARE(resoconto.riapplicati.size(), 2);
}

void TestBackup::cashingsSinceTheBackupComeBack()
{
    TempProgramFolder folder;
    const QString path = TArchivio::pathFor(kNome);
    QList<TScheda> schede;
    for (int n = 1; n <= 5; ++n)
        schede << SchedeProva::numerata(n, {{TScheda::Valore, QStringLiteral("7,50")}});
    SchedeProva::accoda(path, schede);
    auto incassa = [&](int posizione, const QDateTime &quando) {
        TScheda s = SchedeProva::leggiScheda(path, posizione);
        s[TScheda::Incassato] = incassatoSi();
        SchedeProva::riscrivi(path, posizione, s);
        RegistroIncassi::registra(kNome, quando, posizione, s[TScheda::Numero].trimmed(), s[TScheda::Valore].trimmed());
    };
    auto incassati = [&] {
        QList<int> out;
        const QList<TScheda> all = SchedeProva::leggiArchivio(path);
        for (int i = 0; i < all.size(); ++i)
            if (all.at(i)[TScheda::Incassato].trimmed() == incassatoSi())
                out << i + 1;
        return out;
    };
    const QDateTime primo(QDate(2026, 3, 2), QTime(9, 15, 0));
    incassa(1, primo);
    const QByteArray registroAllaCopia = SchedeProva::contenuto(RegistroIncassi::percorso(kNome));
    const QString zip = backup();
    QVERIFY(!zip.isEmpty());
    ContenutoBackup c;
    QString error;
    QVERIFY2(LetturaBackup::esamina(zip, &c, &error), qPrintable(error));
    QStringList voci;
    for (const ContenutoBackup::Voce &v : c.voci)
        voci << v.nome;
    QVERIFY2(voci.contains(QStringLiteral("Mensa_Incassi.csv")), qPrintable(voci.join(QLatin1Char(','))));

    incassa(3, QDateTime(QDate(2026, 3, 5), QTime(12, 1, 2)));
    incassa(4, QDateTime(QDate(2026, 3, 6), QTime(13, 3, 4)));
    const QByteArray registroPieno = SchedeProva::contenuto(RegistroIncassi::percorso(kNome));
    QCOMPARE(incassati(), (QList<int>{1, 3, 4}));

    // Left to itself the restore puts them back.
    QVERIFY2(Ripristino::ripristina(zip, kNome, 20, &error), qPrintable(error));
    QCOMPARE(incassati(), (QList<int>{1, 3, 4}));
    QCOMPARE(SchedeProva::contenuto(RegistroIncassi::percorso(kNome)), registroPieno);

    // Asked, the user sees each with number, value and when, and declines.
    QList<Ripristino::Incasso> visti;
    Ripristino::Scelte scelte;
    scelte.riapplica = [&visti](const QList<Ripristino::Incasso> &lista) {
        visti = lista;
        return false;
    };
    Ripristino::Resoconto resoconto;
    QVERIFY2(Ripristino::ripristina(zip, kNome, 20, &error, scelte, &resoconto), qPrintable(error));
    QCOMPARE(visti.size(), 2);
    QCOMPARE(visti.at(0).posizione, 3);
    QCOMPARE(visti.at(0).numero, QStringLiteral("3"));
    QCOMPARE(visti.at(0).valore, QStringLiteral("7,50"));
    QCOMPARE(visti.at(1).quando, QStringLiteral("06/03/2026 13:03:04"));
    QCOMPARE(incassati(), (QList<int>{1}));
    QVERIFY(resoconto.riapplicati.isEmpty());
    // The log still tells what was paid.
    QCOMPARE(SchedeProva::contenuto(RegistroIncassi::percorso(kNome)), registroPieno);

    // The log gone meanwhile: the backup's comes back.
    QVERIFY(QFile::remove(RegistroIncassi::percorso(kNome)));
    QVERIFY2(Ripristino::ripristina(zip, kNome, 20, &error), qPrintable(error));
    QCOMPARE(SchedeProva::contenuto(RegistroIncassi::percorso(kNome)), registroAllaCopia);

    // A backup written before logs travelled with it still restores, and
    // the log in place stays.
    QVERIFY(SchedeProva::scriviFile(RegistroIncassi::percorso(kNome), registroPieno));
    const QString vecchio = folder.file(QStringLiteral("vecchio.zip"));
    {
        QByteArray eur = SchedeProva::contenuto(path);
        ContenutoBackup v;
        v.archivio = kNome;
        v.creato = QDateTime::currentDateTimeUtc();
        v.schede = eur.size() / TScheda::kSize;
        v.voci = {{QStringLiteral("Mensa.eur"), eur.size()}};
        QVERIFY(scriviZip(vecchio, {{"velmora-backup.txt", v.encode()}, {"Mensa.eur", eur}}));
    }
    resoconto = Ripristino::Resoconto();
    QVERIFY2(Ripristino::ripristina(vecchio, kNome, 20, &error, Ripristino::Scelte(), &resoconto), qPrintable(error));
    QCOMPARE(SchedeProva::contenuto(RegistroIncassi::percorso(kNome)), registroPieno);
    QCOMPARE(incassati(), (QList<int>{1, 3, 4}));
}

// Printed at one installation, imported at another under another name: the
// key comes along when there is none, replaces a different one only when
// the user says so, and the vouchers verify.
void TestBackup::keyTravelsWithTheBackup()
{
    QTemporaryDir usb;
    const QString zip = usb.filePath(QStringLiteral("mensa.zip"));
    const QString fine = QDate::currentDate().addDays(30).toString(QStringLiteral("dd/MM/yyyy"));
    QString qr;
    QByteArray chiaveA;
    QString error;
    {
        TempProgramFolder a;
        SchedeProva::accoda(TArchivio::pathFor(kNome),
                            {SchedeProva::numerata(1, {{TScheda::Valore, QStringLiteral("7,50")},
                                                       {TScheda::FineValidita, fine}})});
        CodiceVerifica::DatiCodice d;
        d.posizione = 1;
        d.numero = QStringLiteral("1");
        d.valore = QStringLiteral("7,50");
        d.fineValidita = fine;
        const QByteArray k = ChiaveVerifica::perStampa(kNome);
        d.identificativo = ChiaveVerifica::creaIdentificativo(kNome);
        qr = CodiceVerifica::testoQr(d.identificativo, 1, CodiceVerifica::calcola(k, d));
        chiaveA = SchedeProva::contenuto(ChiaveVerifica::fileChiave());
        QVERIFY(FileSystem::copyAtomically(backup(), zip, &error));
    }
    auto cassa = [&](const QString &nome) {
        ArchivioFile archivio(TArchivio::pathFor(nome), nome);
        return CassaBuoni(archivio).verifica(qr, QDate::currentDate());
    };
    {
        // No key here: it is installed, private, without a question.
        TempProgramFolder b;
        SchedeProva::accoda(TArchivio::pathFor(kNome), {SchedeProva::numerata(1)});
        Ripristino::Scelte scelte;
        int domande = 0;
        scelte.sostituisciChiave = [&](const QString &) { return ++domande, true; };
        QString nome;
        QVERIFY2(Ripristino::importa(zip, 20, &nome, &error, scelte), qPrintable(error));
        QCOMPARE(nome, QStringLiteral("Mensa (2)"));
        QCOMPARE(domande, 0);
        QCOMPARE(SchedeProva::contenuto(ChiaveVerifica::fileChiave()), chiaveA);
        QCOMPARE(QFileInfo(ChiaveVerifica::fileChiave()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFileDevice::Permissions());
        QCOMPARE(cassa(nome).esito, CassaBuoni::Esito::Valido);
    }
    {
        // Another key, with vouchers printed: asked; kept when the user says no.
        TempProgramFolder c;
        ChiaveVerifica::perStampa();
        const QByteArray chiaveC = SchedeProva::contenuto(ChiaveVerifica::fileChiave());
        QStringList domande;
        Ripristino::Scelte scelte;
        scelte.sostituisciChiave = [&](const QString &d) { return domande << d, false; };
        Ripristino::Resoconto r;
        QString nome;
        QVERIFY2(Ripristino::importa(zip, 20, &nome, &error, scelte, &r), qPrintable(error));
        QCOMPARE(nome, kNome);
        QCOMPARE(domande.size(), 1);
        QVERIFY2(domande.first().contains(QStringLiteral("diversa")), qPrintable(domande.first()));
        QCOMPARE(SchedeProva::contenuto(ChiaveVerifica::fileChiave()), chiaveC);
        QVERIFY(!r.chiave.isEmpty());
        QVERIFY(Ripristino::messaggio(r).contains(r.chiave));
        // The voucher is refused with the reason, not as forged.
        const CassaBuoni::Riscontro rifiutato = cassa(nome);
        QCOMPARE(rifiutato.esito, CassaBuoni::Esito::ErroreChiave);
        QVERIFY2(rifiutato.messaggio.contains(QStringLiteral("un'altra installazione")), qPrintable(rifiutato.messaggio));
        // Restored again, the user accepts the backup's key.
        scelte.sostituisciChiave = [&](const QString &d) { return domande << d, true; };
        QVERIFY2(Ripristino::ripristina(zip, nome, 20, &error, scelte), qPrintable(error));
        QCOMPARE(domande.size(), 2);
        QCOMPARE(SchedeProva::contenuto(ChiaveVerifica::fileChiave()), chiaveA);
        QCOMPARE(cassa(nome).esito, CassaBuoni::Esito::Valido);
        // Printing goes on with it.
        QCOMPARE(ChiaveVerifica::perStampa(nome), ChiaveVerifica::perVerifica(nome));
    }
}

void TestBackup::damagedJournalNeverHidesTheArchive_data()
{
    QTest::addColumn<int>("spostati"); // old files moved aside before the journal went bad
    QTest::addColumn<bool>("nuovoDentro");
    QTest::newRow("nothing moved") << 0 << false;
    QTest::newRow("archive moved aside") << 1 << false;
    QTest::newRow("old set moved aside") << 99 << false;
    QTest::newRow("new archive moved in") << 99 << true;
}

// A journal damaged after the old files began to move: the archive does not
// vanish from the folder (and so from every list), it is one whole set, and
// the user is told where the rest is.
void TestBackup::damagedJournalNeverHidesTheArchive()
{
    QFETCH(int, spostati);
    QFETCH(bool, nuovoDentro);
    TempProgramFolder folder;
    const FileSet a = statoDiProva(kNome, 10, 2, 95);
    poniInsieme(kNome, a);
    const QString zip = backup();
    const FileSet b = statoDiProva(kNome, 4, 3, 96);
    poniInsieme(kNome, b);
    ContenutoBackup c;
    QString error;
    QVERIFY(LetturaBackup::esamina(zip, &c, &error));
    const QString work = Ripristino::cartellaLavoro(kNome);
    QVERIFY(LetturaBackup::estrai(zip, c, work + QStringLiteral("/nuovo"), kNome, &error));
    GiornaleRipristino g;
    g.archivio = kNome;
    g.vecchi = insiemeArchivio(kNome).keys();
    g.vecchi.removeOne(QStringLiteral("Mensa.eur"));
    g.vecchi.prepend(QStringLiteral("Mensa.eur"));
    for (const ContenutoBackup::Voce &v : c.voci)
        g.nuovi << LetturaBackup::destinazione(c, v.nome, kNome);
    QByteArray giornale = g.encode();
    giornale[giornale.size() / 2] = char(giornale[giornale.size() / 2] ^ 0x20);
    QVERIFY(SchedeProva::scriviFile(work + QStringLiteral("/giornale"), giornale));
    for (int i = 0; i < qMin<qsizetype>(spostati, g.vecchi.size()); ++i) {
        QVERIFY(QDir().mkpath(QFileInfo(work + QStringLiteral("/vecchio/") + g.vecchi.at(i)).absolutePath()));
        QVERIFY(QFile::rename(folder.file(g.vecchi.at(i)), work + QStringLiteral("/vecchio/") + g.vecchi.at(i)));
    }
    if (nuovoDentro)
        QVERIFY(QFile::rename(work + QStringLiteral("/nuovo/Mensa.eur"), folder.file(QStringLiteral("Mensa.eur"))));

    const Ripristino::Interrotti esito = Ripristino::completaInterrottiConEsito();
    QCOMPARE(esito.completati, QStringList());
    QCOMPARE(esito.danneggiati.size(), 1);
    QVERIFY(QFileInfo::exists(TArchivio::pathFor(kNome)));
    const FileSet ora = insiemeArchivio(kNome);
    QVERIFY2(ora == (nuovoDentro ? a : b), qPrintable(QString::number(ora.size())));
    // The message names the folder the files are in, and it is there.
    const QString testo = Ripristino::messaggio(esito);
    QVERIFY2(testo.contains(QStringLiteral("danneggiato")), qPrintable(testo));
    const QStringList cartelle = QDir(folder.path()).entryList({QStringLiteral("Ripristino non completato*")}, QDir::Dirs);
    QCOMPARE(cartelle.size(), 1);
    QVERIFY2(testo.contains(QDir::toNativeSeparators(folder.file(cartelle.first()))), qPrintable(testo));
    QVERIFY(!QFileInfo::exists(work));
    // A new restore is not blocked by it.
    QVERIFY2(Ripristino::ripristina(zip, kNome, 20, &error), qPrintable(error));
    QCOMPARE(insiemeArchivio(kNome), a);
}

// The restore finished by the next start is told to the user there.
void TestBackup::finishedAtStartIsReported()
{
    TempProgramFolder folder;
    const FileSet a = statoDiProva(kNome, 10, 1, 97);
    poniInsieme(kNome, a);
    const QString zip = backup();
    poniInsieme(kNome, statoDiProva(kNome, 3, 1, 98));
    ContenutoBackup c;
    QString error;
    QVERIFY(LetturaBackup::esamina(zip, &c, &error));
    const QString work = Ripristino::cartellaLavoro(kNome);
    QVERIFY(LetturaBackup::estrai(zip, c, work + QStringLiteral("/nuovo"), kNome, &error));
    GiornaleRipristino g;
    g.archivio = kNome;
    g.vecchi = insiemeArchivio(kNome).keys();
    for (const ContenutoBackup::Voce &v : c.voci)
        g.nuovi << LetturaBackup::destinazione(c, v.nome, kNome);
    QVERIFY(SchedeProva::scriviFile(work + QStringLiteral("/giornale"), g.encode()));
    const Ripristino::Interrotti esito = Ripristino::completaInterrottiConEsito();
    QCOMPARE(esito.completati, QStringList{kNome});
    QCOMPARE(insiemeArchivio(kNome), a);
    QCOMPARE(Ripristino::messaggio(esito),
             QStringLiteral("Il ripristino dell'archivio Mensa, interrotto alla chiusura precedente del programma, "
                            "\u00E8 stato completato."));
    QCOMPARE(Ripristino::messaggio(Ripristino::completaInterrottiConEsito()), QString());
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
