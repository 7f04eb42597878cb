#include "archive/GiornaleLotto.h"
#include "archive/LogoStore.h"
#include "workstation/WorkstationTest.h"

#include <QDateTime>
#include <QFile>
#include <QImage>

// The workstation opening an archive where a batch was cut off (its journal
// still there, some records and a logo written) undoes the batch and tells
// the user which one, through the message boxes.
class TestLottoAllApertura : public QObject
{
    Q_OBJECT
private slots:
    void aperturaAnnullaEAvvisa()
    {
        WorkstationTest t;
        const QString path = t.archivePath();
        QList<TScheda> prima;
        for (int n = 1; n <= 3; ++n)
            prima << SchedeProva::numerata(n);
        SchedeProva::accoda(path, prima);
        const QByteArray primaDelLotto = SchedeProva::contenuto(path);

        // What a batch of 5 (n. 4 to 8) killed after two records and a logo leaves.
        GiornaleLotto g;
        g.archiveFileName = QStringLiteral("Mensa.eur");
        g.sizeBefore = 3 * TScheda::kSize;
        g.quante = 5;
        g.primaPosizione = 4;
        g.primoNumero = QStringLiteral("4");
        g.ultimoNumero = QStringLiteral("8");
        g.nomeLoghi = QStringLiteral("Mensa");
        g.inizio = QDateTime(QDate(2026, 12, 17), QTime(9, 30));
        g.primaScheda = SchedeProva::numerata(4).encode();
        // Written before the journal: any write through the archive would undo the batch at once.
        SchedeProva::accoda(path, {SchedeProva::numerata(4), SchedeProva::numerata(5)});
        QVERIFY(SchedeProva::scriviFile(TArchivio::batchJournalPathFor(path), g.encode()));
        QImage logo(20, 20, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        QVERIFY(LogoStore::save(QStringLiteral("Mensa"), QStringLiteral("4"), logo));

        t.open();
        QCOMPARE(SchedeProva::contenuto(path), primaDelLotto);
        QVERIFY(!QFile::exists(LogoStore::fileFor(QStringLiteral("Mensa"), QStringLiteral("4"))));
        QVERIFY(!QFile::exists(TArchivio::batchJournalPathFor(path)));
        QStringList avvisi;
        for (const ScriptedUi::Box &b : t.ui.boxes)
            avvisi << b.text;
        QCOMPARE(avvisi,
                 QStringList{QStringLiteral(
                     "Attenzione: l'emissione multipla di 5 buoni (dal n. 4 al n. 8) nell'archivio \"Mensa\", "
                     "avviata il 17/12/2026 alle 09:30, si \u00E8 interrotta prima di essere completata ed \u00E8 "
                     "stata annullata.\r\n\r\nNessuno dei suoi buoni \u00E8 stato conservato: n\u00E9 le schede "
                     "n\u00E9 i loghi. Per emettere quei buoni ripetere l'emissione multipla.")});
        QCOMPARE(t.ui.boxes.first().kind, Ui::BoxKind::Warning);

        // Said once: the next opening finds nothing to undo.
        t.ui.boxes.clear();
        t.w->close();
        t.open();
        QVERIFY(t.ui.boxes.isEmpty());
    }
};

QTEST_MAIN(TestLottoAllApertura)
#include "tst_lottoallapertura.moc"
