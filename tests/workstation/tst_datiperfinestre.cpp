// The workstation as the windows it opens see it: the archive's file and
// name and the card's texts trimmed, the card's logo or the blank one, the
// position shown. The dialog tests take these as given from a fake; here the
// workstation itself is held to them.
#include "WorkstationTest.h"

#include "printing/ModelloBiglietto.h"
#include "support/SchedeProva.h"
#include "archive/ArchivioFile.h"

#include <QTest>
#include <memory>

namespace {

QImage solid(int w, int h, const QColor &c)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// The sheet's texts in the order DatiBiglietto declares them.
QStringList testi(const DatiBiglietto &d)
{
    return {d.numero, d.inizioValidita, d.valore, d.luogo, d.fineValidita, d.beneficiario, d.condizioni};
}

}

class TestDatiPerFinestre : public QObject
{
    Q_OBJECT
private slots:
    void archivioENomeSenzaSpazi()
    {
        WorkstationTest t;
        const QString path = t.archivePath();
        auto handed = std::make_unique<ArchivioFile>(path, QStringLiteral("  Mensa aziendale \t"));
        const ArchivioSchede *archivio = handed.get();
        t.w->affidaArchivio(std::move(handed));
        // The windows get the very archive handed in, and the name trimmed.
        QCOMPARE(&t.w->archivio(), archivio);
        QCOMPARE(SchedeProva::luogo(t.w->archivio()), path);
        QCOMPARE(t.w->nomeArchivio(), QStringLiteral("Mensa aziendale"));
    }

    // Each edit of the card lands in its own text of the sheet, trimmed,
    // with the blanks inside kept.
    void bigliettoDaiCampi_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("index");  // in testi()
        QTest::addColumn<QString>("expected");
        QTest::newRow("number") << "txtNum" << "  42 " << 0 << "42";
        QTest::newRow("blank number") << "txtNum" << " \t " << 0 << "";
        QTest::newRow("first day") << "txtPrezzo" << "01/03/2024" << 1 << "01/03/2024";
        QTest::newRow("value as typed") << "txtEvento" << "7,50" << 2 << "7,50";
        QTest::newRow("place") << "txtLuogo" << " Mensa [Nord] " << 3 << "Mensa [Nord]";
        QTest::newRow("expiry") << "txtSpettatore" << "31/03/2024" << 4 << "31/03/2024";
        QTest::newRow("beneficiary") << "txtPosto" << "Anna  Bianchi" << 5 << "Anna  Bianchi";
        QTest::newRow("conditions") << "txtScritta" << "&Non cumulabile" << 6 << "&Non cumulabile";
    }
    void bigliettoDaiCampi()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(int, index);
        QFETCH(QString, expected);
        WorkstationTest t;
        const QHash<QString, QLineEdit *> edits = {
            {"txtNum", t.w->txtNum}, {"txtPrezzo", t.w->txtPrezzo}, {"txtEvento", t.w->txtEvento},
            {"txtLuogo", t.w->txtLuogo}, {"txtSpettatore", t.w->txtSpettatore}, {"txtPosto", t.w->txtPosto},
            {"txtScritta", t.w->txtScritta}};
        for (QLineEdit *edit : edits)
            edit->clear();
        QVERIFY(edits.value(control));
        edits.value(control)->setText(typed);
        QStringList attesi(7);
        attesi[index] = expected;
        QCOMPARE(testi(t.w->bigliettoCorrente()), attesi);
    }

    void logoDellaSchedaOQuelloBianco()
    {
        WorkstationTest t;
        t.w->imgFoto->setImage(solid(50, 20, Qt::blue));
        QCOMPARE(t.w->bigliettoCorrente().logo, solid(50, 20, Qt::blue));
        t.w->imgFoto->setImage(QImage());
        QVERIFY(!t.w->imgBianco->image().isNull());
        QCOMPARE(t.w->bigliettoCorrente().logo, t.w->imgBianco->image());
    }

    void posizioneEScheda()
    {
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(7));
        t.open();
        t.w->lblPosizione->clear();
        QCOMPARE(t.w->posizioneScheda(), 0);
        TScheda s = SchedeProva::completa(7);
        t.w->MostraScheda(s, 7);
        QCOMPARE(t.w->posizioneScheda(), 7);
        t.w->txtAcquirente->setText(QStringLiteral("  Rossi  Mario \t"));
        s[TScheda::Dipendente] = QStringLiteral("Rossi  Mario");
        QCOMPARE(t.w->schedaCorrente(), s);
    }
};

QTEST_MAIN(TestDatiPerFinestre)
#include "tst_datiperfinestre.moc"
