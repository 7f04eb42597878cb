// Failures of the operating system reach the user in Italian.
#include "platform/FileSystem.h"

#include "support/FileSizeLimit.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <sys/resource.h>

#include <new>

namespace {
// Caps the process's address space at what it maps now plus room, for the
// life of the object.
class AddressSpaceLimit
{
public:
    // Each early return leaves m_set false, so isSet() tells the caller whether a limit is in
    // force, and the destructor then has nothing to undo.
    explicit AddressSpaceLimit(rlim_t room)
    {
        if (getrlimit(RLIMIT_AS, &m_old) != 0)
            return;
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return;
        rlim_t mapped = 0;
        // A line such as "VmSize:   20480 kB" loses its seven-character label, is trimmed, and its
        // first field 20480 times 1024 gives 20971520 bytes.
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                mapped = rlim_t(line.mid(7).trimmed().split(' ').value(0).toULongLong()) * 1024;
        // Zero means that no size was found. A limit made of room alone could lie below what is
        // already mapped, and then even small allocations would fail.
        if (mapped == 0)
            return;
        // Starting from the old values keeps the hard limit as it is, so the destructor can raise
        // the soft limit again without privileges.
        rlimit limit = m_old;
        limit.rlim_cur = mapped + room;
        m_set = setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit()
    {
        if (m_set)
            setrlimit(RLIMIT_AS, &m_old);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
};
}

class TestSystemErrors : public QObject
{
    Q_OBJECT
private slots:
    // A read takes the room its file needs, not the most it would accept:
    // run under an address-space limit far below that most, a read that
    // asked for it fails, a read of the file's own size does not.
    void readAllTakesTheFileSize_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<bool>("read");
        QTest::newRow("empty") << qint64(0) << FileSystem::kMaxReadBytes << true;
        QTest::newRow("a password file") << qint64(93) << FileSystem::kMaxReadBytes << true;
        QTest::newRow("some megabytes") << qint64(3 * 1024 * 1024 + 7) << FileSystem::kMaxReadBytes << true;
        // The bound is inclusive: with a most of 4096, a file of 4096 bytes is read and one of
        // 4097 is refused.
        QTest::newRow("exactly the most") << qint64(4096) << qint64(4096) << true;
        QTest::newRow("one byte too many") << qint64(4097) << qint64(4096) << false;
    }
    // Writes a file of the row's size, reads it back under the limit and compares the outcome only
    // after the limit is gone.
    void readAllTakesTheFileSize()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, maxBytes);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("unins000.dll"));
        QByteArray content(size, Qt::Uninitialized);
        // The letters a to w repeat every 23 bytes. As 23 divides no power of two, a block of such
        // a size that is dropped or read twice shifts the pattern and shows in the comparison.
        for (qint64 i = 0; i < size; ++i)
            content[i] = char('a' + i % 23);
        {
            // The block closes the file, which flushes what QFile still buffers, before the read
            // opens it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), size);
        }
        QByteArray bytes;
        // Starts as true, so the rows that are read pass only if readAll sets it to false.
        bool tooLarge = true;
        bool ok = false;
        {
            // 24 MB beyond what the process has mapped now: far below the
            // 64 MB that the most a read accepts would take.
            AddressSpaceLimit limit(24 * 1024 * 1024);
            // On failure this macro returns from the function, as QFAIL below does; the limit is
            // lifted by its destructor on that way out too.
            QVERIFY2(limit.isSet(), "the address-space limit could not be set");
            try {
                ok = FileSystem::readAll(path, &bytes, maxBytes, &tooLarge);
            } catch (const std::bad_alloc &) {
                QFAIL("the read asked for more memory than its file holds");
            }
        }
        QCOMPARE(ok, read);
        QCOMPARE(tooLarge, !read);
        if (read)
            QCOMPARE(bytes, content);
    }
    // The situation is a key that picks the branch in italianTexts(); the ending " private" picks
    // the writing function instead.
    void italianTexts_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("text");
        QTest::newRow("file exists") << "exists" << QStringLiteral("Il file esiste gi\u00E0.");
        QTest::newRow("name too long") << "long" << QStringLiteral("Il nome del file \u00E8 troppo lungo.");
        QTest::newRow("folder missing") << "missing" << QStringLiteral("Il file o la cartella non esiste.");
        QTest::newRow("a folder of that name") << "folder" << QStringLiteral("Il nome indica una cartella, non un file.");
        QTest::newRow("disk full") << "full" << QStringLiteral("Spazio insufficiente sul disco.");
        QTest::newRow("read-only disk") << "readonly" << QStringLiteral("Il disco \u00E8 protetto da scrittura.");
        QTest::newRow("file size limit") << "limit" << QStringLiteral("Il file supera la dimensione massima consentita.");
        // A private file is written the same way, with the same texts.
        QTest::newRow("a folder of that name, private file")
            << "folder private" << QStringLiteral("Il nome indica una cartella, non un file.");
        QTest::newRow("disk full, private file") << "full private" << QStringLiteral("Spazio insufficiente sul disco.");
        QTest::newRow("file size limit, private file")
            << "limit private" << QStringLiteral("Il file supera la dimensione massima consentita.");
    }
    void italianTexts()
    {
        QFETCH(QString, situation);
        QFETCH(QString, text);
        QTemporaryDir dir;
        // Set up for every row, so even those that write only to the temporary folder need a
        // system that allows the mount.
        SmallDisk disk(64 * 1024);
        QVERIFY2(disk.isMounted(), qPrintable(disk.errorString()));
        QString error;
        // Starts as true, so that a row in which no call reported a failure does not pass.
        bool ok = true;
        const bool privately = situation.endsWith(QLatin1String(" private"));
        // The ending " private" has eight characters: "full private" becomes "full" and shares the
        // branch of the ordinary write.
        if (privately)
            situation.chop(8);
        const auto write = [privately](const QString &path, const QByteArray &content, QString *why) {
            return privately ? FileSystem::writePrivately(path, content, why)
                             : FileSystem::writeAtomically(path, content, why);
        };
        if (situation == QLatin1String("exists")) {
            // The first creation has to succeed, or the second would fail for some other reason
            // than the file being there.
            QVERIFY(FileSystem::createEmpty(dir.filePath(QStringLiteral("a.eur")), nullptr));
            ok = FileSystem::createEmpty(dir.filePath(QStringLiteral("a.eur")), &error);
        } else if (situation == QLatin1String("long")) {
            // 300 characters are more than the 255 bytes that the usual Linux file systems allow
            // for one name.
            ok = FileSystem::createEmpty(dir.filePath(QString(300, QLatin1Char('n'))), &error);
        } else if (situation == QLatin1String("missing")) {
            // The folder "manca" is never made, so it is the parent that is missing and not just
            // the file.
            ok = FileSystem::createEmpty(dir.filePath(QStringLiteral("manca/a.eur")), &error);
        } else if (situation == QLatin1String("folder")) {
            // The folder takes the very name that the write then wants for its file.
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Mensa.ini")));
            ok = write(dir.filePath(QStringLiteral("Mensa.ini")), "x", &error);
        } else if (situation == QLatin1String("full")) {
            QVERIFY(disk.fillLeaving(0));
            ok = write(disk.path() + QStringLiteral("/Mensa.ini"), QByteArray(10000, 'x'), &error);
        } else if (situation == QLatin1String("readonly")) {
            // MS_REMOUNT changes the flags of the disk already mounted at this path instead of
            // putting a second one over it. The mount has to stay until the creation has been
            // tried.
            QVERIFY(::mount("tmpfs", QFile::encodeName(disk.path()).constData(), "tmpfs",
                            MS_REMOUNT | MS_RDONLY, nullptr) == 0);
            ok = FileSystem::createEmpty(disk.path() + QStringLiteral("/a.eur"), &error);
        } else {
            // Reached by "limit", but also by any situation not named above. The limit is declared
            // in this branch, so it is gone before the results are compared.
            FileSizeLimit limit(100);
            ok = write(dir.filePath(QStringLiteral("Mensa.ini")), QByteArray(1000, 'x'), &error);
        }
        QVERIFY(!ok);
        QCOMPARE(error, text);
    }
};

QTEST_GUILESS_MAIN(TestSystemErrors)
#include "tst_systemerrors.moc"
