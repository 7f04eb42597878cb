/*
 * Checks the password scrambler in both directions: CodificaPassword turns text into two
 * upper-case hex digits per character and DecodificaPassword undoes it. Data-driven tests send
 * text through both calls, first with the default keys and then with fixed keys whose results can
 * be worked out on paper. The remaining tests settle what happens to wide characters, lower-case
 * digits, an odd trailing character and pairs that are not hex.
 */
#include "password/Crypt.h"

#include <QSet>
#include <QTest>

namespace {
// The counter is an int because a byte-sized one would wrap after 0xFF and never end the loop.
// Code 0 is left out here and is covered by the "control and nul" row.
QString allLatin1From1()
{
    QString s;
    for (int c = 1; c <= 0xFF; ++c)
        s += QChar(char16_t(c));
    return s;
}

// An empty text passes, which the "empty" round trip relies on.
bool isUpperHex(const QString &text)
{
    for (QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    return true;
}
}

class TestCrypt : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void knownValues_data();
    void knownValues();
    void runningKeyMovesOn();
    void onlyLowByteCounts();
    void lowerCaseDigitsAccepted();
    void oddDigitIgnored_data();
    void oddDigitIgnored();
    void nonHexPairFails_data();
    void nonHexPairFails();
};

void TestCrypt::roundTrip_data()
{
    QTest::addColumn<QString>("plain");
    QTest::newRow("empty") << QString();
    QTest::newRow("one character") << QStringLiteral("A");
    QTest::newRow("initial password") << QStringLiteral("PASTO");
    QTest::newRow("blanks inside") << QStringLiteral("LA MIA PASSWORD");
    QTest::newRow("accented") << QStringLiteral("CAFÉ àèìòù ÿ");
    // Six characters, so twelve digits are expected: a NUL in the middle must not end the text.
    QTest::newRow("control and nul") << QString(QStringLiteral("A\x01\tB")) + QChar(u'\0') + QStringLiteral("C");
    QTest::newRow("every code 1 to 255") << allLatin1From1();
    QTest::newRow("255 characters") << QString(255, QLatin1Char('Z'));
}

void TestCrypt::roundTrip()
{
    QFETCH(QString, plain);
    const QString hex = CodificaPassword(plain);
    QCOMPARE(hex.size(), 2 * plain.size());
    QVERIFY2(isUpperHex(hex), qPrintable(hex));
    QCOMPARE(DecodificaPassword(hex), plain);
}

void TestCrypt::knownValues_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("mult");
    QTest::addColumn<int>("add");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("hex");
    // Worked out by hand from the key update K = ((K + c) * mult + add) mod 65536.
    QTest::newRow("small keys") << 0x1234 << 3 << 5 << QStringLiteral("AA") << QStringLiteral("5376");
    // In the key update c is the scrambled byte, and each character is XORed with the high byte of
    // K. Here 01 ^ FF gives FE, K becomes (0xFF00 + 0xFE) * 0x0101 + 0xFF = 0x100FEFD, cut to
    // 0xFEFD, and 02 ^ FE gives FC. Adding the plain byte instead would end in 03, so this row
    // tells the two apart.
    QTest::newRow("wrapping key") << 0xFF00 << 0x0101 << 0x00FF << QStringLiteral("\x01\x02")
                                  << QStringLiteral("FEFC");
    QTest::newRow("longer word") << 0x1234 << 3 << 5 << QStringLiteral("PASTO") << QStringLiteral("4276F4ADA0");
}

void TestCrypt::knownValues()
{
    QFETCH(int, start);
    QFETCH(int, mult);
    QFETCH(int, add);
    QFETCH(QString, plain);
    QFETCH(QString, hex);
    const ScrambleKeys keys{std::uint16_t(start), std::uint16_t(mult), std::uint16_t(add)};
    QCOMPARE(CodificaPassword(plain, keys), hex);
    QCOMPARE(DecodificaPassword(hex, keys), plain);
}

void TestCrypt::runningKeyMovesOn()
{
    const QString hex = CodificaPassword(QStringLiteral("AAAA"));
    QSet<QString> pairs;
    for (int i = 0; i < hex.size(); i += 2)
        pairs.insert(hex.mid(i, 2));
    // A key that stayed the same would turn four equal letters into one repeated pair, leaving a
    // single entry in the set.
    QVERIFY2(pairs.size() > 1, qPrintable(hex));
}

void TestCrypt::onlyLowByteCounts()
{
    // U+0141 and U+20AC share their low bytes with "A" and U+00AC.
    QCOMPARE(CodificaPassword(QStringLiteral("\u0141\u20AC")), CodificaPassword(QStringLiteral("A\u00AC")));
    // The high byte is lost for good: decoding gives back the Latin-1 character, not the one that
    // went in.
    QCOMPARE(DecodificaPassword(CodificaPassword(QStringLiteral("\u0141\u20AC"))), QStringLiteral("A\u00AC"));
}

void TestCrypt::lowerCaseDigitsAccepted()
{
    const QString plain = QStringLiteral("NUOVA PASSWORD 2024");
    const QString hex = CodificaPassword(plain);
    // Makes sure the digits contain at least one letter, since otherwise lowering the case would
    // change nothing and the next check would prove nothing.
    QVERIFY(hex != hex.toLower());
    QCOMPARE(DecodificaPassword(hex.toLower()), plain);
}

void TestCrypt::oddDigitIgnored_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("extra");
    QTest::newRow("one digit only") << QString() << QStringLiteral("7");
    QTest::newRow("after a word") << QStringLiteral("PASTO") << QStringLiteral("F");
    // The lone last character is dropped before it is checked as a digit, so even an x raises no
    // error.
    QTest::newRow("not even a digit") << QStringLiteral("PASTO") << QStringLiteral("x");
}

void TestCrypt::oddDigitIgnored()
{
    QFETCH(QString, plain);
    QFETCH(QString, extra);
    QCOMPARE(DecodificaPassword(CodificaPassword(plain) + extra), plain);
}

void TestCrypt::nonHexPairFails_data()
{
    // Each row has an even length, so the failure comes from a bad digit and not from the
    // odd-character rule. The sign and the full-width digits stand for input that a lenient number
    // parser or a Unicode digit test would let through.
    QTest::addColumn<QString>("hex");
    QTest::newRow("letter beyond F") << QStringLiteral("G1");
    QTest::newRow("second digit bad") << QStringLiteral("1g");
    QTest::newRow("blank inside") << QStringLiteral("A 1B");
    QTest::newRow("sign") << QStringLiteral("-1");
    QTest::newRow("bad pair after good ones") << CodificaPassword(QStringLiteral("PASTO")) + QStringLiteral("ZZ");
    QTest::newRow("full-width digit") << QStringLiteral("\uFF10\uFF11");
}

void TestCrypt::nonHexPairFails()
{
    QFETCH(QString, hex);
    QVERIFY_THROWS_EXCEPTION(ConversionError, DecodificaPassword(hex));
}

QTEST_GUILESS_MAIN(TestCrypt)
#include "tst_crypt.moc"
