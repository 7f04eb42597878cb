/*
 * Checks money amounts held as whole cents: reading them from typed text, writing them in two
 * forms, adding them, and taking them from stored values. QtTest runs a test once for each row
 * filled in by the data method of the same name, and the test fetches the columns by name. The
 * reading rows fix which texts are refused and how fractions of a cent are rounded. The writing
 * test reads its own field text back, and the stored-value test compares the reader with
 * NormalizzaValore, so the conversions have to agree with each other.
 */
#include "core/Importo.h"
#include "core/Valore.h"
#include "support/ValoriMemorizzati.h"

#include <QtTest>

class TestImporto : public QObject
{
    Q_OBJECT
private slots:
    void leggi_data();
    void leggi();
    void testi_data();
    void testi();
    void sommeEsatte();
    void sommaOltreIlimiti();
    void valoreMemorizzato_data();
    void valoreMemorizzato();
};

// Refused rows carry 0 cents just to fill the column; leggi does not compare it when letto is
// false.
void TestImporto::leggi_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("letto");
    QTest::addColumn<qint64>("centesimi");
    QTest::newRow("campo") << "1234,50" << true << qint64(123450);
    QTest::newRow("intero") << "12" << true << qint64(1200);
    QTest::newRow("una cifra decimale") << "7,5" << true << qint64(750);
    QTest::newRow("virgola iniziale") << ",5" << true << qint64(50);
    QTest::newRow("virgola finale") << "7," << true << qint64(700);
    QTest::newRow("punto come virgola") << "7.5" << true << qint64(750);
    // A single dot with no comma is a decimal point, even before three digits: 1.234 is 123.4
    // cents and rounds to 123. With a comma after it, or with a second dot, the dot separates
    // thousands, as the next two rows show.
    QTest::newRow("punto solo, tre cifre") << "1.234" << true << qint64(123);
    QTest::newRow("migliaia") << "1.234,5" << true << qint64(123450);
    QTest::newRow("migliaia senza virgola") << "1.234.567" << true << qint64(123456700);
    QTest::newRow("spazi e controlli") << " \t 8,00 \x01" << true << qint64(800);
    QTest::newRow("segno più") << "+3,10" << true << qint64(310);
    QTest::newRow("negativo") << "-3,10" << true << qint64(-310);
    QTest::newRow("mezzo centesimo in su") << "7,255" << true << qint64(726);
    // The fraction is rounded once, from 725.49999 cents to 725. Rounding digit by digit would
    // first make it 7,255 and then 7,26.
    QTest::newRow("sotto il mezzo") << "7,2549999" << true << qint64(725);
    // Exactly, where binary floating point reads 1.00499999...
    QTest::newRow("1,005") << "1,005" << true << qint64(101);
    // Halves go up towards positive infinity, not away from zero: -100.5 cents becomes -100. The
    // next row, -100.51 cents, is past the half and becomes -101.
    QTest::newRow("negativo mezzo verso l'alto") << "-1,005" << true << qint64(-100);
    QTest::newRow("negativo sopra il mezzo") << "-1,0051" << true << qint64(-101);
    // Leading zeros do not count towards the twelve digits allowed before the comma.
    QTest::newRow("zeri iniziali") << "0000000000000012,00" << true << qint64(1200);
    QTest::newRow("dodici cifre") << "999999999999,99" << true << qint64(99999999999999);
    // The limit also holds after rounding: 99999999999999.5 cents would round up to
    // 1000000000000,00, which has thirteen digits before the comma.
    QTest::newRow("arrotonda oltre il massimo") << "999999999999,995" << false << qint64(0);
    QTest::newRow("tredici cifre") << "1000000000000" << false << qint64(0);
    QTest::newRow("vuoto") << "" << false << qint64(0);
    QTest::newRow("solo spazi") << "   " << false << qint64(0);
    QTest::newRow("solo virgola") << "," << false << qint64(0);
    QTest::newRow("solo segno") << "-" << false << qint64(0);
    QTest::newRow("due virgole") << "1,2,3" << false << qint64(0);
    QTest::newRow("lettere") << "12 euro" << false << qint64(0);
    QTest::newRow("esponente") << "1e3" << false << qint64(0);
    QTest::newRow("gruppo corto") << "12.34,5" << false << qint64(0);
    QTest::newRow("punto dopo la virgola") << "1,234.5" << false << qint64(0);
    QTest::newRow("segno di euro") << "€ 5,00" << false << qint64(0);
    // Unicode classes these as decimal digits too, so a test with QChar::isDigit alone would let
    // them through.
    QTest::newRow("cifre arabe") << QString::fromUtf8("٣,٥٠") << false << qint64(0);
}

void TestImporto::leggi()
{
    QFETCH(QString, testo);
    QFETCH(bool, letto);
    QFETCH(qint64, centesimi);
    const std::optional<Importo> v = Importo::leggi(testo);
    // QCOMPARE leaves the test when it fails, so v is known to hold an amount when it is
    // dereferenced below.
    QCOMPARE(v.has_value(), letto);
    if (letto)
        QCOMPARE(v->centesimi(), centesimi);
}

// The field form has no thousands separator, while the euro form groups by three and puts the
// minus sign after the euro sign.
void TestImporto::testi_data()
{
    QTest::addColumn<qint64>("centesimi");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("euro");
    QTest::newRow("zero") << qint64(0) << "0,00" << QString::fromUtf8("€ 0,00");
    QTest::newRow("centesimi") << qint64(5) << "0,05" << QString::fromUtf8("€ 0,05");
    QTest::newRow("sotto mille") << qint64(99999) << "999,99" << QString::fromUtf8("€ 999,99");
    QTest::newRow("mille") << qint64(100000) << "1000,00" << QString::fromUtf8("€ 1.000,00");
    QTest::newRow("esempio") << qint64(123450) << "1234,50" << QString::fromUtf8("€ 1.234,50");
    QTest::newRow("milioni") << qint64(123456789012) << "1234567890,12" << QString::fromUtf8("€ 1.234.567.890,12");
    QTest::newRow("negativo") << qint64(-123450) << "-1234,50" << QString::fromUtf8("€ -1.234,50");
}

void TestImporto::testi()
{
    QFETCH(qint64, centesimi);
    QFETCH(QString, campo);
    QFETCH(QString, euro);
    const Importo v = Importo::daCentesimi(centesimi);
    QCOMPARE(v.testoCampo(), campo);
    QCOMPARE(v.testoEuro(), euro);
    // The result is dereferenced unchecked, so a new row needs a field text that leggi accepts,
    // within its twelve digits.
    QCOMPARE(Importo::leggi(campo)->centesimi(), centesimi);
}

void TestImporto::sommeEsatte()
{
    // Ten cents a thousand times is ten euro to the cent; in binary floating
    // point it is not.
    Importo totale;
    for (int i = 0; i < 1000; ++i)
        totale += *Importo::leggi(QStringLiteral("0,10"));
    QCOMPARE(totale.testoEuro(), QString::fromUtf8("€ 100,00"));
    QVERIFY(Importo::leggi("7,26") > Importo::leggi("7,25"));
    QCOMPARE((Importo::daCentesimi(1000) - Importo::daCentesimi(1)).testoCampo(), QStringLiteral("9,99"));
}

void TestImporto::sommaOltreIlimiti()
{
    const Importo grande = Importo::daCentesimi(std::numeric_limits<qint64>::max() - 5);
    Importo out = Importo::daCentesimi(42);
    // The sum would pass the largest qint64 by 5. somma has to return false and leave out at 42;
    // adding 5 instead lands exactly on the maximum and is accepted.
    QVERIFY(!Importo::somma(grande, Importo::daCentesimi(10), &out));
    QCOMPARE(out.centesimi(), qint64(42));
    QVERIFY(Importo::somma(grande, Importo::daCentesimi(5), &out));
    QCOMPARE(out.centesimi(), std::numeric_limits<qint64>::max());
}

void TestImporto::valoreMemorizzato_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("leggibile");
    QTest::addColumn<qint64>("centesimi");
    // The cases come from a shared table, so one added there is tested here as well.
    for (const ValoriMemorizzati::Caso &c : ValoriMemorizzati::casi())
        QTest::newRow(c.nome) << c.testo << c.leggibile << c.centesimi;
}

// A stored value is worth what the card keeps of it: the card, saving the
// same text, writes the same amount; what the card cannot hold is no amount.
void TestImporto::valoreMemorizzato()
{
    QFETCH(QString, testo);
    QFETCH(bool, leggibile);
    QFETCH(qint64, centesimi);
    const std::optional<Importo> v = Importo::delValore(testo);
    QCOMPARE(v.has_value(), leggibile);
    if (!leggibile)
        return;
    QCOMPARE(v->centesimi(), centesimi);
    const QString salvato = NormalizzaValore(testo);
    // If the saved text cannot be read, -1 cent takes its place, which gives a failed comparison
    // for a case expecting another amount instead of access to an empty optional.
    QCOMPARE(Importo::delValore(salvato).value_or(Importo::daCentesimi(-1)).centesimi(), centesimi);
    QCOMPARE(salvato, v->testoCampo());
}

QTEST_GUILESS_MAIN(TestImporto)
#include "tst_importo.moc"
