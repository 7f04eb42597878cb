#include "password/PasswordStore.h"
#include "archive/Archivio.h"
#include "archive/LogoStore.h"
#include "export/SpreadsheetWriter.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "core/DatiBuono.h"

#include "support/FileSizeLimit.h"
#include "support/NoisePicture.h"
#include "support/TempProgramFolder.h"
#include "support/SchedeProva.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <functional>

namespace {
TScheda record(int n, int noteLength = 10)
{
    return SchedeProva::numerata(n, {{TScheda::Note, QString(noteLength, QLatin1Char('a' + n % 26))}});
}

// A picture whose JPEG is far larger than a few kilobytes.
QImage noise(int side, quint32 seed)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, rng.generate() | 0xFF000000u);
    return image;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// One writer of the program: what it writes before the full disk, what it
// writes into the full disk, and the file it writes.
struct Writer {
    QString file;
    std::function<void()> writeOld;
    // Returns false or throws when the write is reported as failed.
    std::function<bool()> writeNew;
    rlim_t limit;
};

Writer writer(const QString &name, const TempProgramFolder &folder)
{
    const QString archive = folder.file(QStringLiteral("Mensa.eur"));
    const QString logo = LogoStore::fileFor(QStringLiteral("Mensa"), QStringLiteral("1"));
    if (name == QLatin1String("record append"))
        return {archive,
                [=] { SchedeProva::accoda(archive, {record(1), record(2), record(3)}); },
                [=] {
                    SchedeProva::accoda(archive, {record(4)});
                    return true;
                },
                3 * 1055 + 500};
    if (name == QLatin1String("record overwrite"))
        return {archive,
                [=] { SchedeProva::accoda(archive, {record(1), record(2), record(3)}); },
                [=] {
                    SchedeProva::riscrivi(archive, 3, record(33, 250));
                    return true;
                },
                // The journal fits, the record in place is cut after 400 bytes.
                2 * 1055 + 400};
    if (name == QLatin1String("logo"))
        return {logo, [=] { LogoStore::save(QStringLiteral("Mensa"), QStringLiteral("1"), noise(8, 1)); },
                [=] { return LogoStore::save(QStringLiteral("Mensa"), QStringLiteral("1"), noiseOver(6000)); },
                4096};
    if (name == QLatin1String("defaults")) {
        const QString ini = FileDatiBuono(QStringLiteral("Mensa"));
        return {ini,
                [=] { ScriviDatiBuono(ini, {QStringLiteral("01/01/2026"), QString(), QStringLiteral("7,50"), QString(), QString()}); },
                [=] {
                    ScriviDatiBuono(ini, {QStringLiteral("01/02/2026"), QStringLiteral("28/02/2026"), QStringLiteral("9,00"),
                                          QString(120, QLatin1Char('L')), QString(250, QLatin1Char('C'))});
                    return true;
                },
                200};
    }
    if (name == QLatin1String("password"))
        return {PasswordStore::filePath(), [] { ScriviPassword(QStringLiteral("PASTO")); },
                [] {
                    ScriviPassword(QString(200, QLatin1Char('X')));
                    return true;
                },
                24};
    if (name == QLatin1String("private file")) {
        // The verification key's way: written for its owner alone.
        const QString secret = folder.file(QStringLiteral("Segreto.dat"));
        return {secret, [=] { QVERIFY(FileSystem::writePrivately(secret, QByteArray(100, 'v'), nullptr)); },
                [=] { return FileSystem::writePrivately(secret, QByteArray(5000, 'n'), nullptr); }, 1000};
    }
    const QString xls = SpreadsheetWriter::filePath();
    return {xls, [=] { SpreadsheetWriter::save(xls, 1, [](int, int) { return QStringLiteral("vecchio"); }); },
            [=] {
                SpreadsheetWriter::save(xls, 50, [](int row, int column) {
                    return QStringLiteral("cella %1 %2").arg(row).arg(column);
                });
                return true;
            },
            2048};
}
}

// Every file the program writes is either whole or left as it was when the
// disk fills up midway; the failure is reported, never taken for success.
class TestShortWrites : public QObject
{
    Q_OBJECT
private slots:
    void cutWriteLeavesOldFile_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"record append", "record overwrite", "logo", "defaults", "password", "private file", "export"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void cutWriteLeavesOldFile()
    {
        QFETCH(QString, name);
        TempProgramFolder folder;
        const Writer w = writer(name, folder);
        w.writeOld();
        const QByteArray before = SchedeProva::contenuto(w.file);
        QVERIFY(!before.isEmpty());
        const QStringList filesBefore = filesIn(QFileInfo(w.file).path());

        bool reported = false;
        {
            FileSizeLimit limit(w.limit);
            QVERIFY(limit.isActive());
            try {
                reported = !w.writeNew();
            } catch (const VelmoraError &) {
                reported = true;
            }
        }
        QVERIFY2(reported, "a cut write was taken for success");
        QCOMPARE(SchedeProva::contenuto(w.file), before);
        // No temporary or cut file is left behind.
        QCOMPARE(filesIn(QFileInfo(w.file).path()), filesBefore);

        // With room again the same write goes through whole.
        QVERIFY(w.writeNew());
        QVERIFY(SchedeProva::contenuto(w.file) != before);
    }
};

QTEST_GUILESS_MAIN(TestShortWrites)
#include "tst_shortwrites.moc"
