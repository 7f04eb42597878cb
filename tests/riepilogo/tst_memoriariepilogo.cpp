// What the summary's calculation holds at its worst, counted on the heap
// (support/PiccoHeap.h takes malloc's place in this program).
#include "riepilogo/RiepilogoValori.h"
#include "support/PiccoHeap.h"
#include "support/SchedeProva.h"

#include <QTest>

class TestMemoriaRiepilogo : public QObject
{
    Q_OBJECT
private slots:
    void perScheda_data();
    void perScheda();
};

void TestMemoriaRiepilogo::perScheda_data()
{
    QTest::addColumn<QString>("incassato");
    QTest::addColumn<QString>("fine");
    QTest::addColumn<int>("scadenze");
    QTest::addColumn<int>("bytePerScheda");
    // The expiring vouchers are the one list that grows with the archive
    // (the expiring notice at every opening reads them all): it may be up to
    // twice its entries while it grows, but the result must not hold a
    // second copy beside the one collected.
    QTest::newRow("every one expired") << QStringLiteral("No") << QStringLiteral("31/03/2020") << 100000
                                       << int(2 * sizeof(BuonoInScadenza));
    // Counted, not collected.
    QTest::newRow("cashed") << QStringLiteral("S\u00EC") << QStringLiteral("31/03/2020") << 0 << 0;
    QTest::newRow("not cashed, far from its end")
        << QStringLiteral("No") << QStringLiteral("31/03/2030") << 0 << 0;
    QTest::newRow("end date not valid") << QStringLiteral("No") << QStringLiteral("31/04/2020") << 0 << 0;
}

void TestMemoriaRiepilogo::perScheda()
{
    QFETCH(QString, incassato);
    QFETCH(QString, fine);
    QFETCH(int, scadenze);
    QFETCH(int, bytePerScheda);
    if (!PiccoHeap::disponibile())
        QFAIL("counting the heap needs glibc or AddressSanitizer");
    constexpr int kSchede = 100000;
    const QByteArray record = SchedeProva::scheda({{TScheda::Dipendente, QStringLiteral("Rossi Mario")},
                                                   {TScheda::Luogo, QStringLiteral("Mensa")},
                                                   {TScheda::InizioValidita, QStringLiteral("01/03/2020")},
                                                   {TScheda::FineValidita, fine},
                                                   {TScheda::Valore, QStringLiteral("7,50")},
                                                   {TScheda::Incassato, incassato}})
                                  .encode();
    // Whatever a first calculation allocates once (the date parser's
    // tables) is not this one's.
    {
        CalcoloRiepilogo primo(QDate(2026, 12, 1), 30);
        primo.aggiungi(record.constData(), 1);
        primo.risultato();
    }
    PiccoHeap::azzera();
    int trovate = -1;
    {
        CalcoloRiepilogo calcolo(QDate(2026, 12, 1), 30);
        for (int posizione = 1; posizione <= kSchede; ++posizione)
            calcolo.aggiungi(record.constData(), posizione);
        const Riepilogo r = calcolo.risultato();
        trovate = int(r.scadenze.buoni.size());
        QCOMPARE(r.totale.emessi, kSchede);
    }
    QCOMPARE(trovate, scadenze);
    // A few kB for the one group and the result's rows, whatever the count.
    const qint64 limite = qint64(bytePerScheda) * kSchede + 16 * 1024;
    const qint64 picco = PiccoHeap::crescita();
    QVERIFY2(picco <= limite, qPrintable(QStringLiteral("%1 bytes at the peak for %2 records (%3 a record), more "
                                                        "than %4")
                                             .arg(picco)
                                             .arg(kSchede)
                                             .arg(double(picco) / kSchede, 0, 'f', 1)
                                             .arg(limite)));
    // Everything is given back.
    QVERIFY2(PiccoHeap::tenuto() <= 0, qPrintable(QString::number(PiccoHeap::tenuto())));
}

QTEST_GUILESS_MAIN(TestMemoriaRiepilogo)
#include "tst_memoriariepilogo.moc"
