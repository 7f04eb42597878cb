// Two workstations on one shared archive, and a disk that fills up: no
// change is lost without the user being told, no number doubled without a
// question, no failure taken for success.
#include "WorkstationTest.h"

#include "app/Avvio.h"
#include "archive/LogoStore.h"
#include "backup/Ripristino.h"
#include "backup/ScritturaBackup.h"
#include "support/NoisePicture.h"
#include "support/SmallDisk.h"
#include "support/SchedeProva.h"
#include "archive/ArchivioFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <memory>

namespace {
const QString kModificata =
    QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio.");
const QString kAccesso = QStringLiteral(
    "Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\rAccertarsi di possedere i privilegi di "
    "scrittura nella cartella di installazione del programma.");

}

class TestPostazioni : public QObject
{
    Q_OBJECT
private slots:
    // Both show record 1; the other one saves first.
    void recordChangedByAnotherWorkstation()
    {
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(3));
        t.open();
        TfrmBiglietti *w = t.w;
        w->cmdPrimoClick();
        TScheda altra = SchedeProva::completa(1);
        altra[TScheda::Note] = QStringLiteral("Nota dell'altra postazione");
        SchedeProva::riscrivi(t.archivePath(), 1, altra);
        const QByteArray afterOther = SchedeProva::contenuto(t.archivePath());

        w->txtAcquirente->setText(QStringLiteral("Cambiato qui"));
        t.ui.boxes.clear();
        t.ui.answer(Ui::Answer::No);
        w->cmdSalvaClick();
        QCOMPARE(t.ui.boxes.size(), 1);
        QCOMPARE(t.ui.boxes.first().kind, Ui::BoxKind::Confirmation);
        QVERIFY2(t.ui.boxes.first().text.contains(QStringLiteral("un'altra postazione")), qPrintable(t.ui.lastText()));
        QCOMPARE(SchedeProva::contenuto(t.archivePath()), afterOther);
        // No: the card keeps what was typed.
        QCOMPARE(w->txtAcquirente->text(), QStringLiteral("Cambiato qui"));

        // Yes: the record is shown as the other workstation left it.
        t.ui.boxes.clear();
        t.ui.answer(Ui::Answer::Yes);
        w->cmdSalvaClick();
        QCOMPARE(t.ui.boxes.size(), 1);
        QCOMPARE(SchedeProva::contenuto(t.archivePath()), afterOther);
        QCOMPARE(w->txtNote->text(), altra[TScheda::Note]);
        QCOMPARE(w->txtAcquirente->text(), altra[TScheda::Dipendente]);
        QCOMPARE(w->lblPosizione->text(), QStringLiteral("1"));

        // Changed again on the reloaded card, it saves.
        w->txtAcquirente->setText(QStringLiteral("Cambiato dopo"));
        t.ui.boxes.clear();
        w->cmdSalvaClick();
        QCOMPARE(t.ui.lastText(), kModificata);
        QCOMPARE(SchedeProva::leggiScheda(t.archivePath(), 1)[TScheda::Dipendente], QStringLiteral("Cambiato dopo"));
        QCOMPARE(SchedeProva::leggiScheda(t.archivePath(), 1)[TScheda::Note], altra[TScheda::Note]);
        // And its own save is no change by another workstation.
        w->txtCitta->setText(QStringLiteral("Torino"));
        t.ui.boxes.clear();
        w->cmdSalvaClick();
        QCOMPARE(t.ui.lastText(), kModificata);
    }

    void newCardWithANumberAlreadyUsed()
    {
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(3));
        t.open();
        TfrmBiglietti *w = t.w;
        w->cmdNuovoClick();
        const TScheda card = SchedeProva::completa(7);
        for (int f = 0; f < 12; ++f)
            w->edit(f)->setText(card[f]);
        w->txtNum->setText(QStringLiteral(" 102 "));

        t.ui.boxes.clear();
        t.ui.answer(Ui::Answer::No);
        w->cmdSalvaClick();
        QCOMPARE(t.ui.boxes.size(), 1);
        QCOMPARE(t.ui.boxes.first().kind, Ui::BoxKind::Confirmation);
        // Record 2 holds 102.
        QVERIFY2(t.ui.lastText().contains(QStringLiteral("102")) && t.ui.lastText().contains(QStringLiteral(" 2 ")),
                 qPrintable(t.ui.lastText()));
        QCOMPARE(SchedeProva::numeroSchede(t.archivePath()), 3);
        QVERIFY(w->lblPosizione->text().isEmpty());

        t.ui.boxes.clear();
        t.ui.answer(Ui::Answer::Yes);
        w->cmdSalvaClick();
        QCOMPARE(t.ui.boxes.size(), 2);
        QCOMPARE(SchedeProva::numeroSchede(t.archivePath()), 4);
        QCOMPARE(SchedeProva::leggiScheda(t.archivePath(), 4)[TScheda::Numero], QStringLiteral("102"));
        QCOMPARE(w->lblPosizione->text(), QStringLiteral("4"));

        // A number nobody holds is saved without a question.
        w->cmdNuovoClick();
        for (int f = 0; f < 12; ++f)
            w->edit(f)->setText(card[f]);
        w->txtNum->setText(QStringLiteral("5"));
        t.ui.boxes.clear();
        w->cmdSalvaClick();
        QCOMPARE(t.ui.boxes.size(), 1);
        QCOMPARE(t.ui.boxes.first().kind, Ui::BoxKind::Information);
    }

    // A card saved as new knows its record from then on: a change another
    // program makes to it before the card is saved again is noticed.
    void newCardSavedAgainAfterAnotherWorkstation()
    {
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(2));
        t.open();
        TfrmBiglietti *w = t.w;
        w->cmdNuovoClick();
        const TScheda card = SchedeProva::completa(7);
        for (int f = 0; f < 12; ++f)
            w->edit(f)->setText(card[f]);
        t.ui.boxes.clear();
        w->cmdSalvaClick();
        QCOMPARE(w->lblPosizione->text(), QStringLiteral("3"));

        // The other program overwrites records 2 and 3 (1 + i % 3).
        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/helper_appender");
        QProcess altra;
        altra.start(helper, {t.archivePath(), QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("overwrite")});
        QVERIFY2(altra.waitForFinished(120000), qPrintable(altra.errorString()));
        QCOMPARE(altra.exitCode(), 0);
        const QByteArray afterOther = SchedeProva::contenuto(t.archivePath());
        QCOMPARE(SchedeProva::leggiScheda(t.archivePath(), 3)[TScheda::Dipendente], QStringLiteral("B"));

        w->txtNote->setText(QStringLiteral("Seconda versione"));
        t.ui.boxes.clear();
        t.ui.answer(Ui::Answer::No);
        w->cmdSalvaClick();
        QCOMPARE(t.ui.boxes.size(), 1);
        QCOMPARE(t.ui.boxes.first().kind, Ui::BoxKind::Confirmation);
        QVERIFY2(t.ui.boxes.first().text.contains(QStringLiteral("un'altra postazione")), qPrintable(t.ui.lastText()));
        QCOMPARE(SchedeProva::contenuto(t.archivePath()), afterOther);
    }

    // Two cards saved as new here, then another workstation restores a
    // backup taken when the archive held one record: the second card's
    // record is gone. Its next save says so, writes nothing unless the user
    // wants it saved as a new voucher, and then appends it where the
    // restored archive ends.
    void newCardAfterARestoreByAnotherWorkstation()
    {
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(1));
        QString error;
        const QString zip = ScritturaBackup::esegui(QStringLiteral("Mensa"), 20, &error);
        QVERIFY2(!zip.isEmpty(), qPrintable(error));
        t.open();
        TfrmBiglietti *w = t.w;
        for (int n : {7, 8}) {
            w->cmdNuovoClick();
            const TScheda card = SchedeProva::completa(n);
            for (int f = 0; f < 12; ++f)
                w->edit(f)->setText(card[f]);
            w->txtNum->setText(QStringLiteral("N-%1").arg(n));
            t.ui.boxes.clear();
            w->cmdSalvaClick();
            QCOMPARE(t.ui.boxes.size(), 1);
            QCOMPARE(t.ui.boxes.first().kind, Ui::BoxKind::Information);
        }
        QCOMPARE(w->lblPosizione->text(), QStringLiteral("3"));
        QVERIFY2(Ripristino::ripristina(zip, QStringLiteral("Mensa"), 20, &error), qPrintable(error));
        const QByteArray restored = SchedeProva::contenuto(t.archivePath());
        QCOMPARE(SchedeProva::numeroSchede(t.archivePath()), 1);

        // No: nothing written, the card keeps what was typed.
        w->txtNote->setText(QStringLiteral("Dopo il ripristino"));
        t.ui.boxes.clear();
        t.ui.answer(Ui::Answer::No);
        w->cmdSalvaClick();
        QCOMPARE(t.ui.boxes.size(), 1);
        QCOMPARE(t.ui.boxes.first().kind, Ui::BoxKind::Confirmation);
        const QString text = t.ui.boxes.first().text;
        QVERIFY2(text.contains(QStringLiteral("n. 3")) && text.contains(QStringLiteral("ripristinato"))
                     && text.contains(QStringLiteral("un'altra postazione"))
                     && text.contains(QStringLiteral("nuovo buono pasto")),
                 qPrintable(text));
        QCOMPARE(SchedeProva::contenuto(t.archivePath()), restored);
        QCOMPARE(w->txtNote->text(), QStringLiteral("Dopo il ripristino"));
        QCOMPARE(w->txtNum->text(), QStringLiteral("N-8"));

        // Yes: appended after the restored record, as a new card.
        t.ui.boxes.clear();
        t.ui.answer(Ui::Answer::Yes);
        w->cmdSalvaClick();
        QCOMPARE(t.ui.boxes.size(), 2);
        QCOMPARE(t.ui.boxes.at(1).kind, Ui::BoxKind::Information);
        QCOMPARE(t.ui.boxes.at(1).text, QStringLiteral("La scheda corrente \u00E8 stata inserita in archivio."));
        QCOMPARE(SchedeProva::numeroSchede(t.archivePath()), 2);
        QCOMPARE(SchedeProva::contenuto(t.archivePath()).left(restored.size()), restored);
        const TScheda saved = SchedeProva::leggiScheda(t.archivePath(), 2);
        QCOMPARE(saved[TScheda::Numero].trimmed(), QStringLiteral("N-8"));
        QCOMPARE(saved[TScheda::Note].trimmed(), QStringLiteral("Dopo il ripristino"));
        QCOMPARE(w->lblPosizione->text(), QStringLiteral("2"));

        // From then on it is that record's card.
        w->txtCitta->setText(QStringLiteral("Torino"));
        t.ui.boxes.clear();
        w->cmdSalvaClick();
        QCOMPARE(t.ui.lastText(), kModificata);
        QCOMPARE(SchedeProva::numeroSchede(t.archivePath()), 2);
    }

    // Another workstation deleted the archive and created it again: the
    // user is told the record is gone, and nothing is written unless asked.
    void savingARecordThatNoLongerExists()
    {
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(4));
        t.open();
        t.w->cmdUltimoClick();
        QCOMPARE(t.w->lblPosizione->text(), QStringLiteral("4"));
        TArchivio::Elimina(t.archivePath());
        TArchivio::Crea(QStringLiteral("Mensa"));
        t.w->txtNote->setText(QStringLiteral("cambiata"));
        t.ui.boxes.clear();
        t.ui.answer(Ui::Answer::No);
        t.w->cmdSalvaClick();
        QCOMPARE(t.ui.boxes.size(), 1);
        QCOMPARE(t.ui.boxes.first().kind, Ui::BoxKind::Confirmation);
        QVERIFY2(t.ui.boxes.first().text.contains(QStringLiteral("non contiene nessuna scheda")),
                 qPrintable(t.ui.lastText()));
        QCOMPARE(QFileInfo(t.archivePath()).size(), 0);
    }

    // The program folder on a disk with 4096 bytes left: the record is
    // saved, the larger logo is not, and the earlier logo stays whole.
    // Then the disk is full when the workstation closes.
    void fullDisk()
    {
        SmallDisk disk(1024 * 1024);
        QVERIFY2(disk.isMounted(), qPrintable(disk.errorString()));
        ProgramFolder::setOverride(disk.path());
        {
            ScriptedUi ui;
            PageWindowsFixture pages;
            TfrmBiglietti *w = pages.windows().frmBiglietti;
            SchedeProva::accoda(TArchivio::pathFor(QStringLiteral("Mensa")), SchedeProva::complete(1));
            QImage red(40, 40, QImage::Format_RGB32);
            red.fill(Qt::red);
            QVERIFY(LogoStore::save(QStringLiteral("Mensa"), QStringLiteral("1"), red));
            const QString logo = LogoStore::fileFor(QStringLiteral("Mensa"), QStringLiteral("1"));
            const QByteArray oldLogo = SchedeProva::contenuto(logo);
            w->affidaArchivio(std::make_unique<ArchivioFile>(TArchivio::pathFor(QStringLiteral("Mensa")), QStringLiteral("Mensa")));
            w->showPage();
            w->cmdPrimoClick();
            w->imgFoto->setImage(noiseOver(6000));
            w->txtNote->setText(QStringLiteral("disco pieno"));
            QVERIFY(disk.fillLeaving(4096));

            ui.boxes.clear();
            w->cmdSalvaClick();
            QCOMPARE(ui.lastText(), kModificata);
            QCOMPARE(SchedeProva::leggiScheda(TArchivio::pathFor(QStringLiteral("Mensa")), 1)[TScheda::Note],
                     QStringLiteral("disco pieno"));
            QCOMPARE(SchedeProva::contenuto(logo), oldLogo);
            QCOMPARE(w->imgFoto->image(), w->imgBianco->image());

            QVERIFY(disk.fillLeaving(0));
            ui.boxes.clear();
            w->close();
            // The defaults file cannot be written, nor the backup of the
            // archive changed in this opening: each is told.
            QCOMPARE(ui.boxes.size(), 2);
            QCOMPARE(ui.boxes.at(0).kind, Ui::BoxKind::Error);
            QCOMPARE(ui.boxes.at(1).kind, Ui::BoxKind::Error);
            QVERIFY2(ui.boxes.at(1).text.startsWith(QStringLiteral("Impossibile eseguire il backup automatico")),
                     qPrintable(ui.boxes.at(1).text));
            // The user is told, and still gets out of the window.
            QVERIFY(!w->isVisible());
            QVERIFY(pages.windows().frmAvvio->isVisible());
        }
        ProgramFolder::setOverride(QString());
    }

    // A sparse file of 3 TB: New tells the user instead of proposing a
    // negative number.
    void newOnAnArchiveTooLarge()
    {
        WorkstationTest t;
        {
            QFile f(t.archivePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(3LL * 1024 * 1024 * 1024 * 1024));
        }
        t.open();
        t.ui.boxes.clear();
        t.w->cmdNuovoClick();
        QVERIFY2(!t.w->txtNum->text().startsWith(QLatin1Char('-')), qPrintable(t.w->txtNum->text()));
        QCOMPARE(t.ui.boxes.size(), 1);
        QVERIFY2(t.ui.lastText().contains(QStringLiteral("troppo grande")), qPrintable(t.ui.lastText()));
    }

    // Two copies of the program on one archive, at once: each overwrites
    // record 1 adding its mark to the note, and appends new cards with the
    // number New proposes.
    void twoProgramsAtOnce()
    {
        TempProgramFolder folder;
        SchedeProva::accoda(TArchivio::pathFor(QStringLiteral("Mensa")), SchedeProva::complete(1));
        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/helper_postazione");
        QProcess a, b;
        a.start(helper, {folder.path(), QStringLiteral("A"), QStringLiteral("12")});
        b.start(helper, {folder.path(), QStringLiteral("B"), QStringLiteral("12")});
        QVERIFY(a.waitForFinished(240000));
        QVERIFY(b.waitForFinished(240000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(a.readAllStandardOutput() + b.readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);

        const TScheda first = SchedeProva::leggiScheda(TArchivio::pathFor(QStringLiteral("Mensa")), 1);
        int saved = 0, inserted = 0, told = 0;
        for (const QString &line : lines) {
            const QStringList part = line.split(QLatin1Char(' '));
            if (part.at(0) == QLatin1String("salvata")) {
                // A save reported as done is in the record for good.
                QVERIFY2(first[TScheda::Note].contains(QLatin1Char(' ') + part.at(1)), qPrintable(line + QStringLiteral(" / ") + first[TScheda::Note]));
                ++saved;
            } else if (part.at(0) == QLatin1String("inserita")) {
                ++inserted;
            } else if (part.at(0) == QLatin1String("avvisata")) {
                ++told;
            }
        }
        QCOMPARE(saved, 24);
        QCOMPARE(inserted, 24);
        QCOMPARE(first[TScheda::Note].count(QLatin1Char(';')), 24);

        // Every question about a number was answered No: no number twice.
        TArchivio archivio;
        archivio.Apri(TArchivio::pathFor(QStringLiteral("Mensa")));
        QCOMPARE(archivio.NumeroSchede(), 1 + inserted);
        QSet<QString> numeri;
        for (int n = 2; n <= archivio.NumeroSchede(); ++n)
            numeri.insert(archivio.LeggiScheda(n)[TScheda::Numero]);
        archivio.Chiudi();
        QCOMPARE(numeri.size(), inserted);
        qInfo("%d saves and %d appends, %d times told of the other program", saved, inserted, told);
    }
};

QTEST_MAIN(TestPostazioni)
#include "tst_postazioni.moc"
