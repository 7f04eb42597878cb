// What a list window's model holds for its lines, counted on the heap
// (support/PiccoHeap.h takes malloc's place in this program): a list of a
// million lines must stay a few megabytes, whatever the machine.
#include "search/ElencoSchede.h"
#include "search/RigheArchivio.h"
#include "support/PiccoHeap.h"

#include <QTest>

namespace {

// Lines made when asked, as the archive's are: "Dipendente 00007 ..." with
// few distinct starts, as employees repeat from record to record.
class RigheFatte : public FonteRighe
{
public:
    explicit RigheFatte(int dipendenti) : m_dipendenti(dipendenti) {}
    QString riga(int posizione) override
    {
        // The characters after the start tell the lines apart: lines alike
        // in their first 40 are compared in full, which this does not count.
        return QStringLiteral("Dipendente %1                %2 Cel. 3331234567  Buono n. %3")
            .arg((posizione * 7919) % m_dipendenti, 5, 10, QLatin1Char('0'))
            .arg(posizione, 8, 10, QLatin1Char('0'))
            .arg(posizione);
    }

private:
    int m_dipendenti;
};

}

class TestMemoriaElenco : public QObject
{
    Q_OBJECT
private slots:
    void perRiga_data();
    void perRiga();
};

void TestMemoriaElenco::perRiga_data()
{
    QTest::addColumn<int>("righe");
    QTest::addColumn<int>("dipendenti");
    QTest::newRow("200,000 lines, 50 employees") << 200000 << 50;
    QTest::newRow("200,000 lines, 5,000 employees") << 200000 << 5000;
    // Every start apart: the starts' table is the largest it can be.
    QTest::newRow("20,000 lines, each its own employee") << 20000 << 20000;
}

void TestMemoriaElenco::perRiga()
{
    QFETCH(int, righe);
    QFETCH(int, dipendenti);
    if (!PiccoHeap::disponibile())
        QFAIL("counting the heap needs glibc or AddressSanitizer");
    auto fonte = std::make_shared<RigheFatte>(dipendenti);
    {
        // What a first list allocates once is not this one's.
        ElencoModel primo;
        VociElenco voci;
        voci.aggiungi(fonte->riga(1), 1);
        primo.setVoci(std::move(voci), fonte);
    }
    PiccoHeap::azzera();
    ElencoModel model;
    {
        VociElenco voci;
        // The list windows reserve a line for every record of the archive.
        voci.riserva(righe);
        for (int p = 1; p <= righe; ++p)
            voci.aggiungi(fonte->riga(p), p);
        model.setVoci(std::move(voci), fonte);
    }
    const qint64 picco = PiccoHeap::crescita();
    const qint64 tenuto = PiccoHeap::tenuto();
    QCOMPARE(model.count(), righe);
    // Sorted: employee 0000 first, the lines' own order kept among equals.
    QVERIFY(model.riga(0).startsWith(QStringLiteral("Dipendente 00000")));
    QVERIFY(model.riga(righe - 1).startsWith(
        QStringLiteral("Dipendente %1").arg(dipendenti - 1, 5, 10, QLatin1Char('0'))));
    // While collected and sorted: 16 bytes a line, and each distinct start
    // of a line (32 characters) once, in a table of about 100 bytes an entry
    // beside its ranking (about 50).
    qint64 limitePicco = 16 * qint64(righe) + 160 * qint64(dipendenti) + 64 * 1024;
#if defined(VELMORA_PICCO_ASAN)
    // The positions are cut out of the lines' block by a realloc that glibc
    // does in place; AddressSanitizer's realloc always takes a new block and
    // copies, so there the 4 bytes a line are briefly held beside the 16.
    limitePicco += 4 * qint64(righe);
#endif
    QVERIFY2(picco <= limitePicco, qPrintable(QStringLiteral("%1 bytes at the peak (%2 a line), more than %3")
                                                  .arg(picco)
                                                  .arg(double(picco) / righe, 0, 'f', 1)
                                                  .arg(limitePicco)));
    // Shown: only the positions, 4 bytes a line.
    const qint64 limiteTenuto = 4 * qint64(righe) + 4 * 1024;
    QVERIFY2(tenuto <= limiteTenuto, qPrintable(QStringLiteral("%1 bytes held (%2 a line), more than %3")
                                                    .arg(tenuto)
                                                    .arg(double(tenuto) / righe, 0, 'f', 1)
                                                    .arg(limiteTenuto)));
    // A closed window's list gives it all back.
    model.clear();
    QVERIFY2(PiccoHeap::tenuto() <= 1024, qPrintable(QString::number(PiccoHeap::tenuto())));
}

QTEST_GUILESS_MAIN(TestMemoriaElenco)
#include "tst_memoriaelenco.moc"
