/*
 * Checks the summary's figures: sums by place and month, expiring vouchers, dates and amounts as
 * they are stored, and the setting for the days ahead. The sums and the expiring list come from a
 * small fixed archive, written afresh for each test and read through RiepilogoArchivio, while the
 * stored amounts go straight into CalcoloRiepilogo without a file. One test stops the reading
 * midway and checks that no partial sum is shown as a total. The expected figures are literals
 * that hang together, so a change to the shared archive moves several of them at once.
 */
#include "program/ProgramSettings.h"
#include "archive/ArchivioFile.h"
#include "archive/Archivio.h"
#include "platform/FileSystem.h"
#include "riepilogo/DataScheda.h"
#include "riepilogo/RiepilogoValori.h"
#include "riepilogo/TabellaRiepilogo.h"
#include "support/SchedeProva.h"
#include "support/ValoriMemorizzati.h"
#include "support/TempProgramFolder.h"
#include "tests/riepilogo/ArchivioRiepilogo.h"

#include <QFile>
#include <QTest>

namespace {

// Puts one group on one line: its name, then issued, cashed and still to cash, each as a count
// followed by its amount. A single comparison of lines thus covers all six figures and shows a
// wrong one in its context.
QString riga(const QString &primo, const Conteggi &c)
{
    auto v = [](const TotaleValori &t) {
        return t.totale().testoEuro() + (t.nonLeggibili() ? QStringLiteral(" +%1?").arg(t.nonLeggibili()) : QString());
    };
    return QStringList{primo,
                       QString::number(c.emessi), v(c.valoreEmessi),
                       QString::number(c.incassati), v(c.valoreIncassati),
                       QString::number(c.daIncassare), v(c.valoreDaIncassare)}
        .join(QLatin1Char('|'));
}

}

class TestRiepilogoValori : public QObject
{
    Q_OBJECT
private slots:
    void perLuogoEMese();
    void scadenze_data();
    void scadenze();
    void dataScheda_data();
    void dataScheda();
    void giorniDaImpostazioni_data();
    void giorniDaImpostazioni();
    void valoreMemorizzato_data();
    void valoreMemorizzato();
    void lettaInParte();
};

// Values: "+1?" after an amount counts the values left out of it.
void TestRiepilogoValori::perLuogoEMese()
{
    TempProgramFolder folder;
    ArchivioFile archivio(ArchivioRiepilogo::scrivi());
    const Riepilogo r = RiepilogoArchivio(archivio, QDate(2024, 4, 15), 30);
    QStringList righe;
    for (const RigaRiepilogo &x : r.righe)
        righe.append(riga(x.luogo + QLatin1Char(' ') + testoMese(x.anno, x.mese), x.conteggi));
    const QString e = QString::fromUtf8("\u20AC");
    // The months are in order within a place and the undated group comes last. Mensa 03/2024 has 3
    // issued but 1 cashed and 1 to cash: issued is counted on its own and need not be the sum of
    // the other two.
    QCOMPARE(righe, (QStringList{
        "Bar 03/2024|2|" + e + " 1.234,56 +1?|0|" + e + " 0,00|2|" + e + " 1.234,56 +1?",
        "Bar 04/2024|1|" + e + " 8,00|0|" + e + " 0,00|1|" + e + " 8,00",
        "Mensa 03/2024|3|" + e + " 24,00|1|" + e + " 7,50|1|" + e + " 7,50",
        "Mensa 04/2024|2|" + e + " 5,39|1|" + e + " 5,29|1|" + e + " 0,10",
        "Mensa senza data|1|" + e + " 10,00|0|" + e + " 0,00|1|" + e + " 10,00",
    }));
    // The rows add up to the total: 1.234,56 + 8,00 + 24,00 + 5,39 + 10,00 = 1.281,95. Cashed
    // 12,79 and to cash 1.260,16 leave 9,00, the value of the one voucher that is in neither
    // count.
    QCOMPARE(riga(QStringLiteral("Totale"), r.totale),
             "Totale|9|" + e + " 1.281,95 +1?|2|" + e + " 12,79|6|" + e + " 1.260,16 +1?");

    // The same vouchers by month, whatever their place: 1234,56 of Bar and 24,00 of Mensa make
    // 1258,56 for 03/2024. testoCampo() writes neither the euro sign nor the dot for thousands.
    QStringList mesi;
    for (const RigaRiepilogo &x : r.mesi)
        mesi.append(testoMese(x.anno, x.mese) + QLatin1Char(' ') + x.conteggi.valoreEmessi.totale().testoCampo()
                    + QLatin1Char(' ') + x.conteggi.valoreIncassati.totale().testoCampo());
    QCOMPARE(mesi, (QStringList{"03/2024 1258,56 7,50", "04/2024 13,39 5,29", "senza data 10,00 0,00"}));
}

void TestRiepilogoValori::scadenze_data()
{
    QTest::addColumn<QDate>("oggi");
    QTest::addColumn<int>("giorni");
    QTest::addColumn<QList<int>>("posizioni");
    QTest::addColumn<QString>("valore");

    // 10/04 is past; 15/05 is the last day within 30 days of 15/04.
    QTest::newRow("30 days") << QDate(2024, 4, 15) << 30 << QList<int>{2, 3, 7} << QStringLiteral("17,60");
    // Voucher 7, worth 10,00, ends after 30/04 and drops out, which takes 17,60 down to 7,60.
    QTest::newRow("0 days: only past and today") << QDate(2024, 4, 30) << 0 << QList<int>{2, 3} << QStringLiteral("7,60");
    QTest::newRow("a day before the first end") << QDate(2024, 4, 9) << 0 << QList<int>{} << QStringLiteral("0,00");
    // Vouchers 4 and 5 add 1234,56 and come after 7, so the list goes by end date and not by
    // position. Against the 1.260,16 still to cash only 8,00 is missing, that of the voucher whose
    // end is no real date.
    QTest::newRow("a year on: every valid uncashed one")
        << QDate(2025, 4, 15) << 30 << QList<int>{2, 3, 7, 4, 5} << QStringLiteral("1252,16");
}

void TestRiepilogoValori::scadenze()
{
    QFETCH(QDate, oggi);
    QFETCH(int, giorni);
    QFETCH(QList<int>, posizioni);
    QFETCH(QString, valore);
    TempProgramFolder folder;
    ArchivioFile archivio(ArchivioRiepilogo::scrivi());
    const Scadenze s = RiepilogoArchivio(archivio, oggi, giorni).scadenze;
    QList<int> trovate;
    for (const BuonoInScadenza &b : s.buoni)
        trovate.append(b.posizione);
    // Comparing the lists checks the order as well as the positions.
    QCOMPARE(trovate, posizioni);
    QCOMPARE(s.valore.totale().testoCampo(), valore);
    // The one with 31/04 as its end.
    QCOMPARE(s.dateNonValide, 1);
}

void TestRiepilogoValori::valoreMemorizzato_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("leggibile");
    QTest::addColumn<qint64>("centesimi");
    for (const ValoriMemorizzati::Caso &c : ValoriMemorizzati::casi())
        QTest::newRow(c.nome) << c.testo << c.leggibile << c.centesimi;
}

// Each stored text counts for its one amount, or apart, in every sum of the
// summary and in the expiring vouchers'.
void TestRiepilogoValori::valoreMemorizzato()
{
    QFETCH(QString, testo);
    QFETCH(bool, leggibile);
    QFETCH(qint64, centesimi);
    // The two vouchers differ only in the cashed mark. Their end, 01/04, lies before the 15/04
    // taken as today, so the uncashed one falls in the expiring sum too.
    CalcoloRiepilogo calcolo(QDate(2024, 4, 15), 30);
    for (const char *incassato : {"S\u00EC", "No"})
        calcolo.aggiungi(SchedeProva::scheda({{TScheda::Luogo, QStringLiteral("Mensa")},
                                              {TScheda::FineValidita, QStringLiteral("01/04/2024")},
                                              {TScheda::Valore, testo},
                                              {TScheda::Incassato, QString::fromUtf8(incassato)}}),
                         1);
    const Riepilogo r = calcolo.risultato();
    const qint64 atteso = leggibile ? centesimi : 0;
    // Issued holds both vouchers and each of the other sums just one: a text worth 750 cents gives
    // 1500 here and 750 below. A text that cannot be read adds 0 and is counted apart, 2 here and
    // 1 below.
    QCOMPARE(r.totale.valoreEmessi.totale().centesimi(), 2 * atteso);
    QCOMPARE(r.totale.valoreEmessi.nonLeggibili(), leggibile ? 0 : 2);
    for (const TotaleValori *t : {&r.totale.valoreIncassati, &r.totale.valoreDaIncassare, &r.scadenze.valore}) {
        QCOMPARE(t->totale().centesimi(), atteso);
        QCOMPARE(t->nonLeggibili(), leggibile ? 0 : 1);
    }
}

// A reading stopped before the end gives no figure as a total.
void TestRiepilogoValori::lettaInParte()
{
    TempProgramFolder folder;
    QList<TScheda> schede;
    // More than the 1000 records read before the progress function is first called, so the stop
    // falls inside the archive.
    for (int i = 0; i < 1500; ++i)
        schede.append(SchedeProva::scheda({{TScheda::FineValidita, QStringLiteral("01/04/2024")},
                                            {TScheda::Valore, QStringLiteral("1,00")},
                                            {TScheda::Incassato, QStringLiteral("No")}}));
    const QString path = TArchivio::pathFor(QStringLiteral("Mensa"));
    QVERIFY(SchedeProva::scriviArchivio(path, schede));
    ArchivioFile archivio(path);
    int chiamate = 0;
    // The first call brings chiamate to 1, and 1 < 1 is false, which stops the reading. The count
    // still being 1 afterwards shows that the function is not called again.
    const Riepilogo r = RiepilogoArchivio(archivio, QDate(2024, 4, 15), 30, [&](int, int) { return ++chiamate < 1; });
    QCOMPARE(chiamate, 1);
    QVERIFY(!r.completo);
    QCOMPARE(r.totale.daIncassare, 1000);
    QVERIFY(!r.totale.valoreDaIncassare.completo());
    QVERIFY(!r.scadenze.valore.completo());
    const QString euro = QString::fromUtf8("\u20AC");
    // Texts made from a partial result must hold no amount at all, so the euro sign is looked for
    // in all their lines; the notice about expiring vouchers is left out altogether.
    QVERIFY(!TabellaRiepilogo::righeDaIncassare(r).join(QLatin1Char('\n')).contains(euro));
    QVERIFY(!TabellaRiepilogo::righeTotaleScadenze(r.scadenze, 30).join(QLatin1Char('\n')).contains(euro));
    QCOMPARE(TabellaRiepilogo::avvisoScadenze(r.scadenze, 30), QString());

    // Read to the end, the same archive is whole.
    const Riepilogo intero = RiepilogoArchivio(archivio, QDate(2024, 4, 15), 30, [](int, int) { return true; });
    QVERIFY(intero.completo);
    QCOMPARE(TabellaRiepilogo::righeDaIncassare(intero),
             QStringList{QString::fromUtf8("Da incassare: 1500 buoni per un valore di \u20AC 1.500,00")});
}

// Blanks around the date are dropped, but what is left must be two, two and four digits parted by
// slashes. The texts that fail give an invalid QDate, not a guess.
void TestRiepilogoValori::dataScheda_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QDate>("data");
    QTest::newRow("plain") << "05/03/2024" << QDate(2024, 3, 5);
    QTest::newRow("blanks around") << "  29/02/2024 " << QDate(2024, 2, 29);
    // The form is right here, yet 2023 has no 29 February: the date must exist as well.
    QTest::newRow("not a leap year") << "29/02/2023" << QDate();
    QTest::newRow("one-digit day") << "5/03/2024" << QDate();
    QTest::newRow("two-digit year") << "05/03/24" << QDate();
    QTest::newRow("dashes") << "05-03-2024" << QDate();
    QTest::newRow("month 13") << "01/13/2024" << QDate();
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("letters") << "ab/cd/efgh" << QDate();
}

void TestRiepilogoValori::dataScheda()
{
    QFETCH(QString, testo);
    QFETCH(QDate, data);
    QCOMPARE(leggiDataScheda(testo), data);
}

void TestRiepilogoValori::giorniDaImpostazioni_data()
{
    QTest::addColumn<QByteArray>("cfg");
    QTest::addColumn<int>("giorni");
    // 30 is what a missing file, a missing key or an unusable value gives. 0 is a choice of its
    // own, only today and the past, and must not be taken for a missing one.
    QTest::newRow("no file") << QByteArray() << 30;
    QTest::newRow("set") << QByteArray("[Impostazioni]\nGiorniScadenza=45\n") << 45;
    QTest::newRow("zero") << QByteArray("[Impostazioni]\nGiorniScadenza=0\n") << 0;
    QTest::newRow("not a number") << QByteArray("[Impostazioni]\nGiorniScadenza=trenta\n") << 30;
    QTest::newRow("negative") << QByteArray("[Impostazioni]\nGiorniScadenza=-3\n") << 30;
    QTest::newRow("other key only") << QByteArray("[Impostazioni]\nSitoWeb=x\n") << 30;
}

void TestRiepilogoValori::giorniDaImpostazioni()
{
    QFETCH(QByteArray, cfg);
    QFETCH(int, giorni);
    TempProgramFolder folder;
    // An empty cfg means that no file is made at all. The inner scope closes f, so that its text
    // is on the disk before expiringDays() reads it.
    if (!cfg.isEmpty()) {
        QFile f(ProgramSettings::fileName());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(cfg);
    }
    QCOMPARE(ProgramSettings::expiringDays(), giorni);
}

QTEST_MAIN(TestRiepilogoValori)
#include "tst_riepilogovalori.moc"
