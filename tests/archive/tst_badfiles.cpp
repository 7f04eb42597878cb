// Archive files this program did not write: odd sizes, length bytes over a
// slot's capacity, bytes that are not meant as text, a damaged journal.
#include "archive/Archivio.h"
#include "archive/LogoStore.h"
#include "archive/OverwriteJournal.h"
#include "text/Cp1252.h"
#include "platform/Errors.h"
#include "support/TempProgramFolder.h"
#include "support/SchedeProva.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTest>

namespace {
QByteArray encodedPicture(const char *format)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// A PNG with a chunk before its end that claims 2 GB of data (found by
// fuzzing: the decoder allocated and cleared 2 GB before failing).
QByteArray pngClaimingHugeChunk()
{
    QByteArray png = encodedPicture("png");
    const qsizetype end = png.indexOf("IEND") - 4;
    return png.left(end) + QByteArray("\x7a\x00\x00\x26tEXt", 8) + png.mid(end);
}

TScheda sample()
{
    return SchedeProva::scheda({{TScheda::Dipendente, QStringLiteral("Rossi Maria")},
                                {TScheda::Numero, QStringLiteral("42")},
                                {TScheda::Valore, QStringLiteral("7,50")},
                                {TScheda::Incassato, incassatoNo()}});
}

// The field decoded from a slot as a reader must see it: at most the
// capacity's bytes, each mapped through Windows-1252.
QString expectedField(const QByteArray &record, int field)
{
    const int offset = TScheda::offset(field);
    const int length = qMin(int(quint8(record.at(offset))), TScheda::capacity(field));
    return Cp1252::decode(record.mid(offset + 1, length));
}

}

class TestBadFiles : public QObject
{
    Q_OBJECT
private slots:
    void oddSizes_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {1, 7, 1054, 1056, 2000, 2109, 3 * 1055 + 1054})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    // The whole records read back; the tail is neither counted nor read, and
    // the next append overwrites it.
    void oddSizes()
    {
        QFETCH(int, size);
        TempProgramFolder folder;
        const QString path = TArchivio::pathFor(QStringLiteral("Mensa"));
        const QByteArray junk = SchedeProva::casuali(size, quint32(size));
        QVERIFY(SchedeProva::scriviFile(path, junk));
        const int whole = size / TScheda::kSize;

        TArchivio archivio;
        archivio.Apri(path);
        QCOMPARE(archivio.NumeroSchede(), whole);
        for (int n = 1; n <= whole; ++n) {
            const TScheda s = archivio.LeggiScheda(n);
            const QByteArray record = junk.mid((n - 1) * TScheda::kSize, TScheda::kSize);
            for (int f = 0; f < TScheda::FieldCount; ++f)
                QCOMPARE(s[f], expectedField(record, f));
        }
        QVERIFY_THROWS_EXCEPTION(IoError, archivio.LeggiScheda(whole + 1));
        QCOMPARE(archivio.AccodaScheda(sample()), whole + 1);
        archivio.Chiudi();

        const QByteArray after = SchedeProva::contenuto(path);
        QCOMPARE(after.size(), qMax(size, (whole + 1) * TScheda::kSize));
        QCOMPARE(after.left(whole * TScheda::kSize), junk.left(whole * TScheda::kSize));
        QCOMPARE(after.mid(whole * TScheda::kSize, TScheda::kSize), sample().encode());
    }

    void lengthOverCapacity_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("length");
        for (int f = 0; f < TScheda::FieldCount; ++f) {
            const int cap = TScheda::capacity(f);
            for (int length : {cap + 1, 255}) {
                if (length > 255)
                    continue;
                QTest::newRow(qPrintable(QStringLiteral("field %1 length %2").arg(f).arg(length)))
                    << f << length;
            }
        }
    }
    // A length byte beyond the slot reads as the whole slot and never reaches
    // into the next field or past the record.
    void lengthOverCapacity()
    {
        QFETCH(int, field);
        QFETCH(int, length);
        TempProgramFolder folder;
        QByteArray record = sample().encode();
        const int offset = TScheda::offset(field);
        const int cap = TScheda::capacity(field);
        record[offset] = char(length);
        for (int i = 1; i <= cap; ++i)
            record[offset + i] = 'A' + char(i % 26);
        // A second record right after, so that bytes past the first one exist.
        const QByteArray file = record + QByteArray(TScheda::kSize, 'Z');
        const QString path = TArchivio::pathFor(QStringLiteral("Mensa"));
        QVERIFY(SchedeProva::scriviFile(path, file));

        TArchivio archivio;
        archivio.Apri(path);
        const TScheda s = archivio.LeggiScheda(1);
        archivio.Chiudi();
        QCOMPARE(s[field].size(), cap);
        QCOMPARE(s[field], QString::fromLatin1(record.mid(offset + 1, cap)));
        for (int f = 0; f < TScheda::FieldCount; ++f)
            if (f != field)
                QCOMPARE(s[f], sample()[f]);
        // Written back, the field keeps its capacity and a sound length byte.
        const QByteArray again = s.encode();
        QCOMPARE(int(quint8(again.at(offset))), cap);
    }

    // Every byte value in every field: each reads as its Windows-1252
    // character, the five holes of the code page included, and writes back
    // as the same byte; control characters (below 32 and 127) write back as
    // blanks, as the program stores none.
    void everyByteValue()
    {
        TempProgramFolder folder;
        QByteArray record(TScheda::kSize, '\0');
        int next = 0;
        for (int f = 0; f < TScheda::FieldCount; ++f) {
            const int cap = TScheda::capacity(f);
            record[TScheda::offset(f)] = char(cap);
            for (int i = 1; i <= cap; ++i)
                record[TScheda::offset(f) + i] = char(next++ % 256);
        }
        QVERIFY(next > 256 * 4);
        const QString path = TArchivio::pathFor(QStringLiteral("Mensa"));
        QVERIFY(SchedeProva::scriviFile(path, record));

        TArchivio archivio;
        archivio.Apri(path);
        const TScheda s = archivio.LeggiScheda(1);
        for (int f = 0; f < TScheda::FieldCount; ++f) {
            QCOMPARE(s[f].size(), TScheda::capacity(f));
            QCOMPARE(s[f], expectedField(record, f));
        }
        QCOMPARE(s[TScheda::Dipendente].at(0), QChar(0));
        // Via holds the bytes 50 to 169: 0x80 is the euro sign, 0x81 a hole.
        QCOMPARE(s[TScheda::Via].at(0x80 - 50), QChar(0x20AC));
        QCOMPARE(s[TScheda::Via].at(0x81 - 50), QChar(0x0081));
        archivio.ScriviScheda(1, s);
        archivio.Chiudi();
        const QByteArray back = SchedeProva::contenuto(path);
        for (int f = 0; f < TScheda::FieldCount; ++f) {
            const int offset = TScheda::offset(f);
            QByteArray expected = record.mid(offset, TScheda::capacity(f) + 1);
            for (int i = 1; i < expected.size(); ++i)
                if (quint8(expected.at(i)) < 0x20 || quint8(expected.at(i)) == 0x7F)
                    expected[i] = ' ';
            QCOMPARE(back.mid(offset, TScheda::capacity(f) + 1), expected);
        }
    }

    void pictureBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("decodes");
        for (const char *format : {"jpg", "bmp", "png"}) {
            const QByteArray whole = encodedPicture(format);
            QTest::addRow("%s whole", format) << whole << QByteArray(format) << true;
            QTest::addRow("%s cut in half", format) << whole.left(whole.size() / 2) << QByteArray(format) << false;
            QTest::addRow("%s last 2 bytes missing", format) << whole.chopped(2) << QByteArray(format) << false;
            QTest::addRow("%s signature only", format) << whole.left(8) << QByteArray(format) << false;
        }
        QTest::newRow("png with a 2 GB chunk") << pngClaimingHugeChunk() << QByteArray("png") << false;
        QTest::newRow("random") << SchedeProva::casuali(4000, 17) << QByteArray("jpg") << false;
        QTest::newRow("empty") << QByteArray() << QByteArray("bmp") << false;
    }
    // Picture data cut short is no picture, though the decoders would fill
    // in what is missing.
    void pictureBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, format);
        QFETCH(bool, decodes);
        const QImage image = LogoStore::decode(bytes, format);
        QCOMPARE(!image.isNull(), decodes);
        if (decodes)
            QCOMPARE(image.size(), QSize(64, 48));
    }

    void damagedJournal_data()
    {
        QTest::addColumn<QByteArray>("journal");
        const QByteArray record = sample().encode();
        QTest::newRow("random bytes") << SchedeProva::casuali(3000, 7);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no newline") << QByteArray("1");
        QTest::newRow("bad checksum") << QByteArray("1\n") + record + "123";
        QTest::newRow("cut short") << (QByteArray("1\n") + record).left(600);
        QTest::newRow("position zero") << QByteArray("0\n") + record + "0";
        QTest::newRow("negative position") << QByteArray("-5\n") + record + "0";
        QTest::newRow("position junk") << QByteArray("\xff\xfe\n") + record;
        // Whole, but for a place far past the end: replaying it would grow
        // the archive by terabytes.
        const QByteArray far = QByteArray("2000000000\n") + record;
        QTest::newRow("position past the end") << far + QByteArray::number(qChecksum(far));
    }
    // A journal that is not whole is dropped: the archive keeps its bytes.
    void damagedJournal()
    {
        QFETCH(QByteArray, journal);
        TempProgramFolder folder;
        const QString path = TArchivio::pathFor(QStringLiteral("Mensa"));
        const QByteArray archive = SchedeProva::casuali(2 * TScheda::kSize, 3);
        QVERIFY(SchedeProva::scriviFile(path, archive));
        QVERIFY(SchedeProva::scriviFile(path + QStringLiteral(".jnl"), journal));

        TArchivio archivio;
        archivio.Apri(path);
        QCOMPARE(archivio.NumeroSchede(), 2);
        archivio.Chiudi();
        QCOMPARE(SchedeProva::contenuto(path), archive);
        QVERIFY(!QFile::exists(path + QStringLiteral(".jnl")));
    }

    // The counterpart: a whole journal written for this archive as it is
    // (record 2 still holding its old bytes) is replayed.
    void wholeJournalReplayed()
    {
        TempProgramFolder folder;
        const QString path = TArchivio::pathFor(QStringLiteral("Mensa"));
        const QByteArray archive = SchedeProva::casuali(2 * TScheda::kSize, 3);
        QVERIFY(SchedeProva::scriviFile(path, archive));
        OverwriteJournal journal;
        journal.archiveFileName = QStringLiteral("Mensa.eur");
        journal.archiveSize = archive.size();
        journal.posizione = 2;
        journal.before = archive.mid(TScheda::kSize);
        journal.after = sample().encode();
        QVERIFY(SchedeProva::scriviFile(path + QStringLiteral(".jnl"), journal.encode()));

        TArchivio archivio;
        archivio.Apri(path);
        QCOMPARE(archivio.LeggiScheda(2), sample());
        archivio.Chiudi();
        QCOMPARE(SchedeProva::contenuto(path).left(TScheda::kSize), archive.left(TScheda::kSize));
        QVERIFY(!QFile::exists(path + QStringLiteral(".jnl")));
    }
};

QTEST_GUILESS_MAIN(TestBadFiles)
#include "tst_badfiles.moc"
