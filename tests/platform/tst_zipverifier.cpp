/*
 * Builds a small sound archive, damages its bytes in known ways and checks that ZipVerifier
 * accepts only the untouched one. soundArchive() writes the file and returns its bytes; damage()
 * changes them and writes them back to the same path before verifying. The last test passes a
 * callback to the verifier, first to collect the contents and then to refuse an entry.
 */
#include "platform/ZipVerifier.h"
#include "support/SchedeProva.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

namespace {
// Two entries stored uncompressed, so that a damaged byte of their data is
// found by the CRC alone.
const QByteArray kFirst = QByteArray("<a>") + QByteArray(5000, 'x') + "</a>";
const QByteArray kSecond = "<b/>";

// Returns the bytes of the finished file, or an empty array when a step fails; the callers check
// for that first.
QByteArray soundArchive(const QString &path)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return QByteArray();
    const QList<QPair<const char *, const QByteArray *>> entries = {{"first.xml", &kFirst}, {"second.xml", &kSecond}};
    for (const auto &[name, data] : entries) {
        // libzip does not copy the buffer, and the 0 tells it not to free it. The data must live
        // until zip_close(), which the two constants do.
        zip_source_t *source = zip_source_buffer(z, data->constData(), zip_uint64_t(data->size()), 0);
        const zip_int64_t index = zip_file_add(z, name, source, ZIP_FL_ENC_UTF_8);
        if (index < 0 || zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0) {
            zip_discard(z);
            return QByteArray();
        }
    }
    // The archive is written only here, so the file can be read back only afterwards.
    if (zip_close(z) != 0)
        return QByteArray();
    return SchedeProva::contenuto(path);
}

}

class TestZipVerifier : public QObject
{
    Q_OBJECT
private slots:
    void damage_data();
    void damage();
    void chunksAreTheWholeEntries();
};

void TestZipVerifier::damage_data()
{
    // "keep", "cut" at a byte, "flip" the byte at an offset from the start
    // of the first entry's data, or "empty".
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("at");
    QTest::addColumn<bool>("sound");
    QTest::newRow("untouched") << "keep" << 0 << true;
    QTest::newRow("nothing") << "empty" << 0 << false;
    QTest::newRow("cut in the first entry") << "cut" << 2000 << false;
    // The end record takes the last 22 bytes, so cutting 40 also removes 18 bytes of the directory
    // entry of second.xml.
    QTest::newRow("cut in the directory") << "cut" << -40 << false;
    QTest::newRow("last byte missing") << "cut" << -1 << false;
    QTest::newRow("byte of data changed") << "flip" << 2500 << false;
    // The first entry has 3 + 5000 + 4 = 5007 bytes, so the offset is 5006, its closing bracket.
    QTest::newRow("last byte of data changed") << "flip" << int(kFirst.size()) - 1 << false;
}

void TestZipVerifier::damage()
{
    QFETCH(QString, how);
    QFETCH(int, at);
    QFETCH(bool, sound);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    QByteArray bytes = soundArchive(path);
    QVERIFY(!bytes.isEmpty());
    if (how == QLatin1String("empty")) {
        bytes.clear();
    } else if (how == QLatin1String("cut")) {
        // A negative position counts from the end: -1 keeps all but the last byte.
        bytes.truncate(at < 0 ? bytes.size() + at : at);
    } else if (how == QLatin1String("flip")) {
        const int start = bytes.indexOf(kFirst);
        // The data is found as it stands only because it is stored uncompressed. It cannot start
        // at 0, where the entry's header lies.
        QVERIFY(start > 0);
        // The bytes hit are an x or the closing bracket, so a y is a real change, and the length
        // stays the same.
        bytes[start + at] = 'y';
    }
    QVERIFY(SchedeProva::scriviFile(path, bytes));
    QString error;
    QCOMPARE(ZipVerifier().verify(path, &error), sound);
    // An error text must come with each refusal and be absent on success.
    QCOMPARE(error.isEmpty(), sound);
}

void TestZipVerifier::chunksAreTheWholeEntries()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    QVERIFY(!soundArchive(path).isEmpty());
    QMap<QString, QByteArray> seen;
    QStringList ended;
    const ZipVerifier collect([&](const QString &entry, const QByteArray &chunk, bool last, QString *) {
        // An entry may come in several chunks, so they are joined under its name.
        seen[entry] += chunk;
        if (last)
            ended << entry;
        return true;
    });
    QString error;
    QVERIFY2(collect.verify(path, &error), qPrintable(error));
    QCOMPARE(seen.value(QStringLiteral("first.xml")), kFirst);
    QCOMPARE(seen.value(QStringLiteral("second.xml")), kSecond);
    // The list also shows that the last chunk was announced once per entry, in the order of the
    // archive.
    QCOMPARE(ended, QStringList({QStringLiteral("first.xml"), QStringLiteral("second.xml")}));

    // A check that turns an entry down turns the archive down, with its reason.
    const ZipVerifier refuse([](const QString &entry, const QByteArray &, bool last, QString *err) {
        // Refuses only at the end of the second entry, so the first has already passed when the
        // reason is given.
        if (last && entry == QLatin1String("second.xml")) {
            *err = QStringLiteral("rifiutato");
            return false;
        }
        return true;
    });
    QVERIFY(!refuse.verify(path, &error));
    QCOMPARE(error, QStringLiteral("rifiutato"));
}

QTEST_MAIN(TestZipVerifier)
#include "tst_zipverifier.moc"
