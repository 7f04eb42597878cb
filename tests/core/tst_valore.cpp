/*
 * Pins how typed amounts are normalised, how numbers are rounded to a given number of decimals,
 * and which characters a filter lets through. Qt Test pairs each test slot with the slot of the
 * same name ending in _data: that one runs first and fills a table of typed columns and named
 * rows, then the test slot runs once per row. There QFETCH reads the row's cells by column name
 * and QCOMPARE checks the result of the call. The rows share no state.
 */
#include "core/Valore.h"

#include <QTest>

// Qt Test finds the tests through the meta-object, so a new one must be a private slot. As the
// class is defined in a .cpp, its moc output has to be included after it.
class TestValore : public QObject
{
    Q_OBJECT
private slots:
    // Input without an amount ends in one of two ways: blank text stays empty, while text that
    // cannot be read becomes 0,00.
    void normalizza_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        QTest::newRow("whole") << "7" << "7,00";
        QTest::newRow("one decimal") << "7,5" << "7,50";
        QTest::newRow("rounds up") << "7,256" << "7,26";
        QTest::newRow("rounds down") << "7,254" << "7,25";
        QTest::newRow("half cent up") << "7,255" << "7,26";
        QTest::newRow("no leading digit") << ",5" << "0,50";
        QTest::newRow("zero") << "0" << "0,00";
        QTest::newRow("blanks only") << "   " << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("pasted commas") << "1,2,3" << "0,00";
        // A lone full stop is the decimal comma; with a comma, or more than one,
        // full stops separate thousands and must group three digits each.
        QTest::newRow("full stop as decimal comma") << "7.5" << "7,50";
        QTest::newRow("full stop first") << ".5" << "0,50";
        // With no comma to mark the decimals, 1.234 is read as 1,234 and rounded to 1,23, not
        // taken for 1234.
        QTest::newRow("one full stop, no comma") << "1.234" << "1,23";
        QTest::newRow("thousands and comma") << "1.234,56" << "1234,56";
        QTest::newRow("thousands, no comma") << "1.234.567" << "1234567,00";
        QTest::newRow("thousands group too short") << "1.23,5" << "0,00";
        QTest::newRow("thousands group too long") << "1.2345,5" << "0,00";
        QTest::newRow("full stop after comma") << "1,234.5" << "0,00";
        QTest::newRow("uneven groups") << "1.2.3" << "0,00";
        QTest::newRow("two full stops together") << "1..2" << "0,00";
        QTest::newRow("lone full stop") << "." << "0,00";
        QTest::newRow("fifteen digits keep their decimals") << "123456789012345" << "123456789012345,00";
        QTest::newRow("letters") << "abc" << "0,00";
        QTest::newRow("blanks around") << "  12,3  " << "12,30";
        QTest::newRow("two decimals kept") << "10,05" << "10,05";
        QTest::newRow("leading zeros") << "007,10" << "7,10";
        QTest::newRow("large") << "123456789012" << "123456789012,00";
        QTest::newRow("rounds to whole") << "9,999" << "10,00";
        // Read in extended precision these halves round up, as they do on paper.
        QTest::newRow("extended half 1,005") << "1,005" << "1,01";
        QTest::newRow("extended half 2,675") << "2,675" << "2,68";
        // Other halves land just below in extended precision and round down;
        // the field keeps them so.
        QTest::newRow("extended half 0,265") << "0,265" << "0,26";
        QTest::newRow("extended half 1,045") << "1,045" << "1,04";
        QTest::newRow("extended half 2,215") << "2,215" << "2,21";
        QTest::newRow("extended half with thousands") << "1.234,565" << "1234,56";
        QTest::newRow("half of the smallest cent") << "0,005" << "0,01";
        // Rounding must happen in one go: by way of three decimals, 2,6749999 would become 2,675
        // and then 2,68.
        QTest::newRow("just below a half") << "2,6749999" << "2,67";
        QTest::newRow("just above a half") << "2,67500001" << "2,68";
        QTest::newRow("half cent carries into a thirteenth digit") << "999999999999,995" << "1000000000000,00";
        // Fifteen significant digits: the decimals are rounded away, then a
        // sixteenth digit is too many.
        QTest::newRow("fifteen digits and decimals") << "123456789012345,678" << "123456789012346,00";
        QTest::newRow("sixteen digits") << "1234567890123456" << "0,00";
        QTest::newRow("plus sign") << "+7,5" << "7,50";
        // Negatives lose their extra decimals instead of rounding as positives do: 7,256 gives
        // 7,26, but -7,256 gives -7,25.
        QTest::newRow("negative truncated") << "-7,256" << "-7,25";
        // The result carries no minus sign: a negative zero printed as -0,00 would fail here.
        QTest::newRow("negative below a cent") << "-0,004" << "0,00";
        QTest::newRow("full stop before comma") << "1.,5" << "0,00";
        QTest::newRow("trailing comma") << "8," << "8,00";
        QTest::newRow("lone comma") << "," << "0,00";
    }
    void normalizza()
    {
        QFETCH(QString, typed);
        QFETCH(QString, left);
        QCOMPARE(NormalizzaValore(typed), left);
    }

    void arrotonda_data()
    {
        QTest::addColumn<double>("x"); // widened to long double on the call
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        QTest::newRow("2 up") << 7.256 << 2 << 7.26;
        QTest::newRow("2 down") << 7.254 << 2 << 7.25;
        QTest::newRow("0 decimals") << 2.5 << 0 << 3.0;
        // 2.25 and 2.5 are exact in binary, so they are true halves whatever the precision; 2.25
        // goes up to 2.3.
        QTest::newRow("1 decimal") << 2.25 << 1 << 2.3;
        QTest::newRow("negative truncates") << -7.256 << 2 << -7.25;
        QTest::newRow("negative half") << -2.5 << 0 << -2.0;
    }
    void arrotonda()
    {
        QFETCH(double, x);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        QCOMPARE(ArrotondaDecimali(x, decimals), expected);
    }

    void ammessi_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("comma");
        QTest::addColumn<QString>("kept");
        QTest::newRow("mobile digits") << "333 12-34.56" << false << "333123456";
        QTest::newRow("mobile no comma") << "12,5" << false << "125";
        QTest::newRow("value comma") << "7,50 \u20AC" << true << "7,50";
        QTest::newRow("value letters") << "a1b2" << true << "12";
        // QChar::isDigit accepts these characters too, so a filter built on it would keep them;
        // the row expects them dropped.
        QTest::newRow("arabic digits are not digits here") << QStringLiteral("\u0661\u0662") << false << "";
    }
    void ammessi()
    {
        QFETCH(QString, text);
        QFETCH(bool, comma);
        QFETCH(QString, kept);
        QCOMPARE(soloAmmessi(text, comma), kept);
    }
};

// Creates a QCoreApplication, not a GUI one, so the tests run without a display.
QTEST_GUILESS_MAIN(TestValore)
#include "tst_valore.moc"
