#include "WorkstationTest.h"

#include "archive/LogoStore.h"
#include "support/SchedeProva.h"
#include "archive/ArchivioFile.h"

#include <QFile>
#include <QImageReader>
#include <QTest>
#include <memory>

namespace {
const QString kInserita = QStringLiteral("La scheda corrente \u00E8 stata inserita in archivio.");
const QString kModificata =
    QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio.");

void fillCard(TfrmBiglietti *w, const TScheda &s)
{
    for (int f = 0; f < 12; ++f)
        w->edit(f)->setText(s[f]);
    w->chkPagato->setChecked(s[TScheda::Incassato] == incassatoSi());
}
}

class TestSalva : public QObject
{
    Q_OBJECT
private slots:
    // Empty card, then the required fields filled one by one: each Save
    // warns about the next one in order and puts the focus there.
    void requiredFieldsInOrder()
    {
        WorkstationTest t;
        t.open();
        TfrmBiglietti *w = t.w;
        for (int f = 0; f < 12; ++f)
            w->edit(f)->clear();
        const QString head = QStringLiteral("Attenzione: per salvare la scheda \u00E8 necessario indicare ");
        const struct { QLineEdit *edit; const char *tail; } required[] = {
            {w->txtAcquirente, "il nome del dipendente."},
            {w->txtNum, "il numero del buono pasto."},
            {w->txtPrezzo, "la data di inizio validit\u00E0 del buono pasto."},
            {w->txtSpettatore, "la data di scadenza del buono pasto."},
            {w->txtPosto, "il beneficiario del buono pasto."},
            {w->txtEvento, "il valore del buono pasto."},
            {w->txtLuogo, "dove pu\u00F2 essere utilizzato il buono pasto."},
            {w->txtScritta, "le condizioni di utilizzo del buono pasto."},
        };
        for (const auto &r : required) {
            t.ui.boxes.clear();
            w->cmdSalva->click();
            QCOMPARE(t.ui.boxes.size(), 1);
            QCOMPARE(t.ui.boxes.first().kind, Ui::BoxKind::Warning);
            QCOMPARE(t.ui.boxes.first().text, head + QString::fromUtf8(r.tail));
            QCOMPARE(QApplication::focusWidget(), r.edit);
            QVERIFY(!QFile::exists(t.archivePath()));
            // Blanks alone still count as empty.
            r.edit->setText(QStringLiteral("   "));
            t.ui.boxes.clear();
            w->cmdSalva->click();
            QCOMPARE(t.ui.boxes.first().text, head + QString::fromUtf8(r.tail));
            r.edit->setText(r.edit == w->txtEvento ? QStringLiteral("7") : QStringLiteral("x"));
        }
        t.ui.boxes.clear();
        w->cmdSalva->click();
        QCOMPARE(t.ui.boxes.size(), 1);
        QCOMPARE(t.ui.boxes.first().text, kInserita);
        QCOMPARE(w->lblPosizione->text(), QStringLiteral("1"));
    }

    // New on 7 records proposes 8; Save appends record 8 with its logo; a
    // second Save overwrites it; a shown record is rewritten in place.
    void appendThenOverwrite()
    {
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(7));
        t.open();
        TfrmBiglietti *w = t.w;
        fillCard(w, SchedeProva::completa(3));
        w->lblPosizione->setText(QStringLiteral("5"));
        w->cmdNuovo->click();
        QCOMPARE(w->txtNum->text(), QStringLiteral("8"));
        QVERIFY(w->lblPosizione->text().isEmpty());
        for (QLineEdit *e : {w->txtAcquirente, w->txtVia, w->txtCitta, w->txtCel, w->txtPosto, w->txtNote})
            QVERIFY(e->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), w->txtAcquirente);

        TScheda nuova = SchedeProva::completa(8, incassatoSi());
        nuova[TScheda::Numero] = QStringLiteral("8");
        fillCard(w, nuova);
        w->txtAcquirente->setText(QStringLiteral("  Dipendente 8  "));
        w->cmdSalva->click();
        QCOMPARE(t.ui.lastText(), kInserita);
        QCOMPARE(w->lblPosizione->text(), QStringLiteral("8"));
        QByteArray file = SchedeProva::contenuto(t.archivePath());
        QCOMPARE(file.size(), 8 * TScheda::kSize);
        QCOMPARE(file.mid(7 * TScheda::kSize), nuova.encode());
        QCOMPARE(file.mid(7 * TScheda::kSize + 1052, 3), QByteArray("\x02S\xEC"));
        QVERIFY(QFile::exists(LogoStore::fileFor(QStringLiteral("Mensa"), QStringLiteral("8"))));

        w->chkPagato->setChecked(false);
        w->txtNote->setText(QStringLiteral("seconda volta"));
        w->cmdSalva->click();
        QCOMPARE(t.ui.lastText(), kModificata);
        file = SchedeProva::contenuto(t.archivePath());
        QCOMPARE(file.size(), 8 * TScheda::kSize);
        const TScheda letta = SchedeProva::leggiScheda(t.archivePath(), 8);
        QCOMPARE(letta[TScheda::Note], QStringLiteral("seconda volta"));
        QCOMPARE(file.mid(7 * TScheda::kSize + 1052, 3), QByteArray("\x02No"));

        // Record 3 changed and saved: only its bytes move.
        const QByteArray before = SchedeProva::contenuto(t.archivePath());
        w->cmdPrimo->click();
        w->cmdAvanti->click();
        w->cmdAvanti->click();
        QCOMPARE(w->lblPosizione->text(), QStringLiteral("3"));
        w->txtNote->setText(QStringLiteral("nota nuova"));
        w->cmdSalva->click();
        QCOMPARE(t.ui.lastText(), kModificata);
        const QByteArray after = SchedeProva::contenuto(t.archivePath());
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.left(2 * TScheda::kSize), before.left(2 * TScheda::kSize));
        QCOMPARE(after.mid(3 * TScheda::kSize), before.mid(3 * TScheda::kSize));
        QCOMPARE(SchedeProva::leggiScheda(t.archivePath(), 3)[TScheda::Note], QStringLiteral("nota nuova"));
    }

    void newKeepsDefaultsAndLogo()
    {
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(0));
        t.open();
        TfrmBiglietti *w = t.w;
        QImage logo(40, 30, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        w->imgFoto->setImage(logo);
        fillCard(w, SchedeProva::completa(2, incassatoSi()));
        w->cmdNuovo->click();
        QCOMPARE(w->txtNum->text(), QStringLiteral("1"));
        QVERIFY(!w->chkPagato->isChecked());
        const TScheda s = SchedeProva::completa(2);
        for (int f : {TScheda::InizioValidita, TScheda::FineValidita, TScheda::Valore, TScheda::Luogo,
                      TScheda::Condizioni})
            QCOMPARE(w->edit(f)->text(), s[f]);
        QCOMPARE(w->imgFoto->image(), logo);
    }

    void newFailsQuietly()
    {
        WorkstationTest t;
        t.open();
        t.w->txtAcquirente->setText(QStringLiteral("resta"));
        t.w->txtNum->setText(QStringLiteral("9"));
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(1));
        t.w->affidaArchivio(std::make_unique<ArchivioFile>(t.archivePath() + QStringLiteral("/x.eur"), t.w->nomeArchivio()));
        t.w->cmdNuovo->click();
        QVERIFY(t.ui.boxes.isEmpty());
        QVERIFY(t.w->txtNum->text().isEmpty());
        QCOMPARE(t.w->txtAcquirente->text(), QStringLiteral("resta"));
    }

    // The value typed and saved without leaving its field is stored normalised,
    // whole even when it is longer than what can be typed.
    void valueNormalisedWithoutLeaving_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("one decimal") << "7,5" << "7,50";
        QTest::newRow("full stop") << "7.5" << "7,50";
        QTest::newRow("fifteen digits") << "123456789012345" << "123456789012345,00";
    }
    void valueNormalisedWithoutLeaving()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        WorkstationTest t;
        t.open();
        TfrmBiglietti *w = t.w;
        TScheda s = SchedeProva::completa(1);
        fillCard(w, s);
        w->txtEvento->clear();
        w->txtEvento->setFocus();
        QTest::keyClicks(w->txtEvento, typed);
        QCOMPARE(QApplication::focusWidget(), w->txtEvento);
        w->cmdSalva->click();
        QCOMPARE(t.ui.lastText(), kInserita);
        QCOMPARE(w->txtEvento->text(), stored);
        QCOMPARE(QApplication::focusWidget(), w->txtEvento);
        QCOMPARE(SchedeProva::leggiScheda(t.archivePath(), 1)[TScheda::Valore], stored);
    }

    void cashedFlagStored_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ticked") << true << QByteArray("\x02S\xEC");
        QTest::newRow("cleared") << false << QByteArray("\x02No");
    }
    void cashedFlagStored()
    {
        QFETCH(bool, ticked);
        QFETCH(QByteArray, bytes);
        WorkstationTest t;
        t.open();
        fillCard(t.w, SchedeProva::completa(1));
        t.w->chkPagato->setChecked(ticked);
        t.w->cmdSalva->click();
        QCOMPARE(SchedeProva::contenuto(t.archivePath()).mid(1052, 3), bytes);
    }

    void saveFailureShowsAccessError()
    {
        WorkstationTest t;
        t.open();
        fillCard(t.w, SchedeProva::completa(1));
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(1));
        t.w->affidaArchivio(std::make_unique<ArchivioFile>(t.archivePath() + QStringLiteral("/x.eur"), t.w->nomeArchivio()));
        t.w->cmdSalva->click();
        QCOMPARE(t.ui.boxes.size(), 1);
        QCOMPARE(t.ui.boxes.first().kind, Ui::BoxKind::Error);
        QCOMPARE(t.ui.boxes.first().text,
                 QStringLiteral("Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\rAccertarsi di"
                                " possedere i privilegi di scrittura nella cartella di installazione del programma."));
        QVERIFY(t.w->lblPosizione->text().isEmpty());
        QVERIFY(!QFile::exists(LogoStore::fileFor(QStringLiteral("Mensa"), QStringLiteral("1"))));
    }

    void shortcutsNewAndSave()
    {
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(2));
        t.open();
        fillCard(t.w, SchedeProva::completa(5));
        t.w->txtVia->setFocus();
        QTest::keyClick(t.w->txtVia, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(t.w->txtNum->text(), QStringLiteral("3"));
        t.w->txtAcquirente->setText(QStringLiteral("Nuovo"));
        t.w->txtPosto->setText(QStringLiteral("Nuovo"));
        QTest::keyClick(t.w->txtAcquirente, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(t.ui.lastText(), kInserita);
        QCOMPARE(t.w->lblPosizione->text(), QStringLiteral("3"));
    }
};

QTEST_MAIN(TestSalva)
#include "tst_salva.moc"
