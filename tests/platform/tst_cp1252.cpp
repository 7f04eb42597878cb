/*
 * Checks the Windows-1252 conversion in both directions, on byte arrays and strings in memory. One
 * test sends all 256 byte values through decode and encode, others compare fixed pairs and count
 * the defined characters, and the last covers text the code page cannot hold. Together they
 * require that bytes always survive a round trip, while text may lose characters to '?'.
 */
#include "text/Cp1252.h"

#include <QTest>

class TestCp1252 : public QObject
{
    Q_OBJECT
private slots:
    void everyByteRoundTrips()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = Cp1252::decode(all);
        // One UTF-16 unit for each byte: the five undefined bytes may be neither dropped nor
        // joined with a neighbour.
        QCOMPARE(text.size(), 256);
        QCOMPARE(Cp1252::encode(text), all);
    }

    void knownCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("euro") << QStringLiteral("\u20AC") << QByteArray("\x80");
        QTest::newRow("i grave") << QStringLiteral("S\u00EC") << QByteArray("\x53\xEC");
        QTest::newRow("a grave") << QStringLiteral("Citt\u00E0") << QByteArray("Citt\xE0");
        QTest::newRow("quotes") << QStringLiteral("\u201C\u201D\u2018\u2019") << QByteArray("\x93\x94\x91\x92");
        QTest::newRow("dashes") << QStringLiteral("\u2013\u2014") << QByteArray("\x96\x97");
        QTest::newRow("z caron") << QStringLiteral("\u017D\u017E\u0178") << QByteArray("\x8E\x9E\x9F");
        QTest::newRow("ascii") << QStringLiteral("Mensa 7,50") << QByteArray("Mensa 7,50");
    }
    void knownCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Cp1252::encode(text), bytes);
        QCOMPARE(Cp1252::decode(bytes), text);
    }

    void definedCharactersCount()
    {
        // 251 defined characters: 256 bytes less the five Windows leaves empty.
        int defined = 0;
        for (int b = 0; b < 256; ++b) {
            const QChar c = Cp1252::decode(QByteArray(1, char(b))).at(0);
            const bool undefinedSlot = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
            // A byte from 0x80 to 0x9F that merely decodes to its own number is not counted, so a
            // missing table entry lowers the total. The sum is 128 ASCII, 27 of the 32 in that
            // range and 96 from 0xA0 up.
            if (!undefinedSlot && !(c.unicode() >= 0x80 && c.unicode() < 0xA0))
                ++defined;
        }
        QCOMPARE(defined, 251);
    }

    void unrepresentableBecomesQuestionMark_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("greek") << QStringLiteral("\u03A9") << QByteArray("?");
        QTest::newRow("cyrillic in text") << QStringLiteral("a\u0416b") << QByteArray("a?b");
        // The emoji is two UTF-16 units, a surrogate pair, yet must give a single '?'.
        QTest::newRow("emoji is one char") << QStringLiteral("x\U0001F600y") << QByteArray("x?y");
        // Byte 0x80 belongs to the euro sign, so U+0080 has no byte, unlike U+0081, which the
        // round trip needs.
        QTest::newRow("C1 without glyph") << QStringLiteral("\u0080") << QByteArray("?");
    }
    void unrepresentableBecomesQuestionMark()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Cp1252::encode(text), bytes);
    }
};

QTEST_APPLESS_MAIN(TestCp1252)
#include "tst_cp1252.moc"
