// The deflate in pieces that the workbook's parts go through: the pieces
// joined must be one raw deflate stream of exactly the bytes taken, with
// their CRC, whatever the sizes, the threads and the way the bytes come in.
// The random sizes and texts come from VELMORA_SEED (a fixed seed when unset).
#include "platform/ChunkDeflate.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QTest>

#include <zlib.h>

namespace {

quint32 seed()
{
    static const quint32 value = qEnvironmentVariableIsSet("VELMORA_SEED")
                                     ? qEnvironmentVariable("VELMORA_SEED").toUInt()
                                     : 20261218u;
    return value;
}

// Rows of a sheet, as repetitive as the real ones.
QByteArray sheetLike(qsizetype size)
{
    QByteArray out;
    QRandomGenerator random(seed());
    for (int row = 2; out.size() < size; ++row)
        out += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"A" + QByteArray::number(row)
               + "\" t=\"inlineStr\"><is><t>" + QByteArray::number(random.bounded(100000)) + "</t></is></c></row>";
    out.truncate(size);
    return out;
}

// Bytes that do not compress: every piece comes out larger than it went in.
QByteArray noise(qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    QRandomGenerator random(seed() + 1);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = char(random.bounded(256));
    return out;
}

// The raw stream inflated; error set when it does not end exactly at its
// last byte.
QByteArray inflated(const QByteArray &stream, QString *error)
{
    z_stream z = {};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        *error = QStringLiteral("inflateInit2");
        return {};
    }
    QByteArray out;
    QByteArray room(1 << 16, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    z.avail_in = uInt(stream.size());
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(room.data());
        z.avail_out = uInt(room.size());
        result = inflate(&z, Z_NO_FLUSH);
        out.append(room.constData(), room.size() - qsizetype(z.avail_out));
        if (result == Z_BUF_ERROR && z.avail_in == 0)
            break;
    }
    if (result != Z_STREAM_END)
        *error = QStringLiteral("inflate stopped with %1 before the stream's end").arg(result);
    else if (z.avail_in != 0)
        *error = QStringLiteral("%1 bytes after the stream's end").arg(z.avail_in);
    inflateEnd(&z);
    return out;
}

struct Deflated
{
    QByteArray stream;
    bool ok = false;
    uint32_t crc = 0;
    uint64_t size = 0;
};

// input handed over in random slices, as the library hands its part.
Deflated deflateInPieces(const QByteArray &input, int threads, size_t piece, int level = 1)
{
    Deflated d;
    ChunkDeflate deflate(level, threads, [&d](const char *bytes, size_t size) {
        d.stream.append(bytes, qsizetype(size));
        return true;
    }, piece);
    QRandomGenerator random(seed() + 2);
    bool ok = true;
    for (qsizetype at = 0; at < input.size() && ok;) {
        const qsizetype n = qMin<qsizetype>(input.size() - at, 1 + random.bounded(int(piece) * 2));
        ok = deflate.write(input.constData() + at, size_t(n));
        at += n;
    }
    d.ok = ok && deflate.finish();
    d.crc = deflate.crc();
    d.size = deflate.size();
    return d;
}

}

class TestChunkDeflate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qInfo("seed %u (VELMORA_SEED replays it)", seed()); }
    void oneStreamOfTheBytes_data();
    void oneStreamOfTheBytes();
    void piecesArePrimed();
    void failedSinkStopsTheStream_data();
    void failedSinkStopsTheStream();
};

void TestChunkDeflate::oneStreamOfTheBytes_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("threads");
    constexpr qsizetype piece = 4096;
    // Nothing, less than a piece (deflated on the caller), piece boundaries
    // on either side, many pieces on one and on several threads, and bytes
    // that grow when deflated.
    QTest::newRow("empty") << QByteArray() << 2;
    QTest::newRow("one byte") << QByteArray("<") << 2;
    QTest::newRow("a piece less one") << sheetLike(piece - 1) << 2;
    QTest::newRow("one piece") << sheetLike(piece) << 2;
    QTest::newRow("one piece and one byte") << sheetLike(piece + 1) << 2;
    QTest::newRow("two pieces exactly") << sheetLike(2 * piece) << 3;
    QTest::newRow("many pieces, one thread") << sheetLike(300 * piece + 17) << 1;
    QTest::newRow("many pieces, four threads") << sheetLike(300 * piece + 17) << 4;
    QTest::newRow("noise, many pieces") << noise(40 * piece + 5) << 3;
}

void TestChunkDeflate::oneStreamOfTheBytes()
{
    QFETCH(QByteArray, input);
    QFETCH(int, threads);
    const Deflated d = deflateInPieces(input, threads, 4096);
    QVERIFY(d.ok);
    QString error;
    const QByteArray back = inflated(d.stream, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(back.size(), input.size());
    QVERIFY(back == input);
    QCOMPARE(d.size, uint64_t(input.size()));
    QCOMPARE(d.crc, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(input.constData()), uInt(input.size()))));
}

void TestChunkDeflate::piecesArePrimed()
{
    // Each piece refers back into the one before, as one stream would: in
    // pieces of a kilobyte, the rows pack within a few percent of one
    // stream. Unprimed, every piece starts its matches afresh and takes
    // more than a third more.
    const QByteArray input = sheetLike(4 << 20);
    const Deflated pieces = deflateInPieces(input, 2, 1024);
    QVERIFY(pieces.ok);
    uLongf single = compressBound(uLong(input.size()));
    QByteArray whole(qsizetype(single), Qt::Uninitialized);
    QCOMPARE(compress2(reinterpret_cast<Bytef *>(whole.data()), &single,
                       reinterpret_cast<const Bytef *>(input.constData()), uLong(input.size()), 1),
             Z_OK);
    QVERIFY2(pieces.stream.size() < qsizetype(single) * 115 / 100,
             qPrintable(QStringLiteral("%1 bytes in pieces, %2 in one stream").arg(pieces.stream.size()).arg(single)));
}

void TestChunkDeflate::failedSinkStopsTheStream_data()
{
    QTest::addColumn<int>("failAt");
    // The first piece out, one in the middle, the last one (from finish()).
    QTest::newRow("first") << 1;
    QTest::newRow("middle") << 20;
    QTest::newRow("last") << 41;
}

void TestChunkDeflate::failedSinkStopsTheStream()
{
    QFETCH(int, failAt);
    constexpr size_t piece = 4096;
    const QByteArray input = sheetLike(40 * piece + 100);
    int calls = 0;
    bool ok = true;
    {
        ChunkDeflate deflate(1, 2, [&](const char *, size_t) { return ++calls < failAt; }, piece);
        for (qsizetype at = 0; at < input.size() && ok; at += 1000)
            ok = deflate.write(input.constData() + at, size_t(qMin<qsizetype>(1000, input.size() - at)));
        if (ok)
            ok = deflate.finish();
        // Nothing goes on once the sink has said no.
        QVERIFY(!deflate.write("x", 1));
    }
    QVERIFY(!ok);
    QCOMPARE(calls, failAt);
}

QTEST_MAIN(TestChunkDeflate)
#include "tst_ChunkDeflate.moc"
