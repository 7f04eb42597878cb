/*
 * Checks the text rules for trimming, blanking control characters, changing case, sorting and
 * searching. Most tests are a pair: the _data method fills a table, and Qt Test runs the method of
 * the same name once per row. The common thread is that only the letters a to z are folded, while
 * accented letters and the no-break space are left as they are. The rows share no state, so they
 * can be run alone or in another order.
 */
#include "text/TextRules.h"

#include <QStringList>
#include <QTest>
#include <algorithm>

class TestTextRules : public QObject
{
    Q_OBJECT
private slots:
    void trimmed_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks") << QStringLiteral("  Rossi  ") << QStringLiteral("Rossi");
        // Characters below the space count as blanks at both ends, not only tab and line breaks.
        QTest::newRow("controls") << QStringLiteral("\t\r\nRossi\x01\x1F") << QStringLiteral("Rossi");
        QTest::newRow("inner kept") << QStringLiteral(" Mario  Rossi ") << QStringLiteral("Mario  Rossi");
        // The no-break space is kept, where QString::trimmed() would remove it.
        QTest::newRow("nbsp kept") << QStringLiteral("\u00A0x\u00A0") << QStringLiteral("\u00A0x\u00A0");
        // QCOMPARE takes a null and an empty string as equal, so the row does not settle which of
        // the two comes back.
        QTest::newRow("all blank") << QStringLiteral(" \t ") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void trimmed()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(TextRules::trimmed(input), expected);
        // isBlank() has no column of its own: it must be true exactly when trimming leaves
        // nothing.
        QCOMPARE(TextRules::isBlank(input), expected.isEmpty());
    }

    // Text from the clipboard or from a file: every control character, line
    // breaks included, stands as a blank in its place.
    void controlsBecomeBlanks_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // CR and LF give one blank each, hence two blanks between the words; the second part
        // cannot start a line of its own any more.
        QTest::newRow("line breaks") << QStringLiteral("Bar\r\nCondizioni=HACK") << QStringLiteral("Bar  Condizioni=HACK");
        QTest::newRow("tab, NUL, unit separator")
            << QString::fromUtf16(u"a\tb\0c\x1F", 6) << QStringLiteral("a b c ");
        QTest::newRow("DEL") << QStringLiteral("x\x7Fy") << QStringLiteral("x y");
        QTest::newRow("printable kept") << QStringLiteral(" \u00E8~\u20AC\u00A0") << QStringLiteral(" \u00E8~\u20AC\u00A0");
        QTest::newRow("empty") << QString() << QString();
    }
    void controlsBecomeBlanks()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(TextRules::blankControls(input), expected);
        // One character stands for one, so positions in the text stay valid after the call.
        QCOMPARE(TextRules::blankControls(input).size(), input.size());
    }

    void caseFoldingTouchesOnlyAscii()
    {
        // The accented letters come back in the case they had, unlike with QString::toUpper() and
        // toLower().
        QCOMPARE(TextRules::upperAscii(QStringLiteral("pasto \u00E0\u00E8 z")), QStringLiteral("PASTO \u00E0\u00E8 Z"));
        QCOMPARE(TextRules::lowerAscii(QStringLiteral("ROSSI \u00C0\u00C8 A")), QStringLiteral("rossi \u00C0\u00C8 a"));
    }

    void sortedComparison_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("case ignored") << QStringLiteral("mensa.eur") << QStringLiteral("MENSA.EUR") << 0;
        QTest::newRow("letters") << QStringLiteral("alfa") << QStringLiteral("Beta") << -1;
        QTest::newRow("prefix first") << QStringLiteral("Ross") << QStringLiteral("Rossi") << -1;
        // The first difference is at index 4, where the space (0x20) comes before A (0x41),
        // although "Ross i" is the longer text.
        QTest::newRow("space before letter") << QStringLiteral("Ross i") << QStringLiteral("Rossa") << -1;
        // Underscore (0x5F) lies between upper (0x41-0x5A) and lower case; a-z count as upper.
        QTest::newRow("underscore after letters") << QStringLiteral("_a") << QStringLiteral("za") << 1;
        QTest::newRow("accented by code") << QStringLiteral("\u00E0") << QStringLiteral("z") << 1;
        // Unfolded, 0xC0 is less than 0xE0; with folding the two would be equal.
        QTest::newRow("accented case not folded") << QStringLiteral("\u00C0") << QStringLiteral("\u00E0") << -1;
        QTest::newRow("equal") << QStringLiteral("x") << QStringLiteral("x") << 0;
    }
    void sortedComparison()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int r = TextRules::compareSorted(a, b);
        // Only the sign counts, so it is reduced to -1, 0 or 1: a result of -32 gives 0 - 1 = -1.
        QCOMPARE((r > 0) - (r < 0), sign);
        // Swapping the arguments must turn the sign round. std::sort relies on such a consistent
        // order.
        const int back = TextRules::compareSorted(b, a);
        QCOMPARE((back > 0) - (back < 0), -sign);
    }

    void sortsAList()
    {
        // By plain character codes the capital M (0x4D) would come before b (0x62). Between the
        // two Mensa names, the space (0x20) decides against the full stop (0x2E).
        QStringList names = {QStringLiteral("uffici.eur"), QStringLiteral("Mensa.EUR"),
                             QStringLiteral("bar.eur"), QStringLiteral("Mensa 2.eur")};
        std::sort(names.begin(), names.end(), TextRules::lessSorted);
        QCOMPARE(names, QStringList({QStringLiteral("bar.eur"), QStringLiteral("Mensa 2.eur"),
                                     QStringLiteral("Mensa.EUR"), QStringLiteral("uffici.eur")}));
    }

    void containsFolded_data()
    {
        QTest::addColumn<QString>("haystack");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("found");
        QTest::newRow("folded") << QStringLiteral("ROSSINI Mario") << QStringLiteral("ross") << true;
        // The needle is not trimmed: its last blank has to be found as well.
        QTest::newRow("trailing space") << QStringLiteral("Mario Rossi") << QStringLiteral("rossi ") << false;
        QTest::newRow("inner") << QStringLiteral("17,50") << QStringLiteral("7,5") << true;
        // An empty needle is found nowhere, whereas QString::contains() finds it in any text.
        QTest::newRow("empty needle") << QStringLiteral("abc") << QString() << false;
        QTest::newRow("accent not folded") << QStringLiteral("\u00C0NCORA") << QStringLiteral("\u00E0ncora") << false;
        QTest::newRow("longer than text") << QStringLiteral("ab") << QStringLiteral("abc") << false;
    }
    void containsFolded()
    {
        QFETCH(QString, haystack);
        QFETCH(QString, needle);
        QFETCH(bool, found);
        QCOMPARE(TextRules::containsFolded(haystack, needle), found);
    }
};

QTEST_APPLESS_MAIN(TestTextRules)
#include "tst_textrules.moc"
