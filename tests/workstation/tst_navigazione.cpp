/*
 * Drives the workstation's page through its buttons, shortcuts and closing, and checks the
 * position, the card, the logo, the status line and the message boxes. Tests usually fill the
 * archive first, open the page and then click. Opening gives a new card with an empty position
 * label. That label is the state the navigation starts from, so some tests write it directly to
 * place the card without reading a record. Others hand over a new archive whose path cannot be
 * opened, to see which actions touch the file.
 */
#include "WorkstationTest.h"

#include "app/Avvio.h"
#include "archive/LogoStore.h"
#include "core/DatiBuono.h"
#include "support/SchedeProva.h"
#include "archive/ArchivioFile.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <memory>

namespace {
const QString kAccesso = QStringLiteral(
    "Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\rAccertarsi di possedere i privilegi"
    " di scrittura nella cartella di installazione del programma.");
const QString kVuoto = QStringLiteral("L'archivio non contiene nessuna scheda.");

// Its 60 by 60 size is how the tests recognise a stored logo.
QImage redSquare()
{
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(QColor(200, 0, 0));
    return image;
}
}

class TestNavigazione : public QObject
{
    Q_OBJECT
private slots:
    // The walk over three records: no wrap-around, no messages at the ends.
    void threeRecordWalk()
    {
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(3));
        t.open();
        TfrmBiglietti *w = t.w;
        // A new card has no position, so the first step of the walk starts from no record at all.
        QVERIFY(w->lblPosizione->text().isEmpty());
        // Each end is pushed twice: next on record 3 stays on 3, previous on record 1 stays on 1.
        const struct { PictureButton *button; const char *expected; } walk[] = {
            {w->cmdAvanti, "1"}, {w->cmdAvanti, "2"}, {w->cmdAvanti, "3"}, {w->cmdAvanti, "3"},
            {w->cmdIndietro, "2"}, {w->cmdPrimo, "1"}, {w->cmdIndietro, "1"}, {w->cmdUltimo, "3"},
            {w->cmdUltimo, "3"}, {w->cmdPrimo, "1"}, {w->cmdPrimo, "1"},
        };
        for (const auto &step : walk) {
            step.button->click();
            // The number also gives the texts expected on the card, so a label that moved without
            // its record would be caught.
            const int n = QString::fromLatin1(step.expected).toInt();
            QCOMPARE(w->lblPosizione->text(), QString::fromLatin1(step.expected));
            QCOMPARE(w->txtAcquirente->text(), QStringLiteral("Dipendente %1").arg(n));
            QCOMPARE(w->txtNote->text(), QStringLiteral("Nota %1").arg(n));
        }
        QVERIFY(t.ui.boxes.isEmpty());
    }

    // With no position to start from, next and previous both lead to record 1, as the first button
    // does.
    void fromNewCard_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected");
        QTest::newRow("next") << "avanti" << "1";
        QTest::newRow("previous") << "indietro" << "1";
        QTest::newRow("first") << "primo" << "1";
        QTest::newRow("last") << "ultimo" << "3";
    }
    void fromNewCard()
    {
        QFETCH(QString, button);
        QFETCH(QString, expected);
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(3));
        t.open();
        // Any name other than the first three falls through to the last-record button, so a
        // misspelt row would test that one.
        PictureButton *target = button == "avanti" ? t.w->cmdAvanti : button == "indietro" ? t.w->cmdIndietro
                                : button == "primo" ? t.w->cmdPrimo : t.w->cmdUltimo;
        target->click();
        QCOMPARE(t.w->lblPosizione->text(), expected);
        QVERIFY(t.ui.boxes.isEmpty());
    }

    void emptyArchive()
    {
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(0));
        t.open();
        TfrmBiglietti *w = t.w;
        for (PictureButton *b : {w->cmdPrimo, w->cmdIndietro, w->cmdAvanti, w->cmdUltimo}) {
            // Cleared for each button, so that every click must raise its own single message.
            t.ui.boxes.clear();
            b->click();
            QCOMPARE(t.ui.boxes.size(), 1);
            QCOMPARE(t.ui.boxes.first().kind, Ui::BoxKind::Information);
            QCOMPARE(t.ui.boxes.first().text, kVuoto);
            QVERIFY(w->lblPosizione->text().isEmpty());
        }
    }

    // Previous tests for record 1 before it looks at the archive.
    void previousOnOneNeverOpensArchive()
    {
        WorkstationTest t;
        t.open();
        t.w->lblPosizione->setText(QStringLiteral("1"));
        // The folder "manca" is never created, so opening this archive would fail with a message.
        // The absence of one shows that the file was not tried.
        t.w->affidaArchivio(std::make_unique<ArchivioFile>(t.folder.file(QStringLiteral("manca/Mensa.eur")), t.w->nomeArchivio()));
        t.w->cmdIndietro->click();
        QVERIFY(t.ui.boxes.isEmpty());
        QCOMPARE(t.w->lblPosizione->text(), QStringLiteral("1"));
    }

    void incassatoNeitherValueKeepsCheckBox()
    {
        WorkstationTest t;
        // The order matters. Record 2 comes after a checked one and must show checked, record 4
        // after an unchecked one and must show unchecked; rearranged, the rows would no longer
        // show a box that stays as it was.
        SchedeProva::accoda(t.archivePath(),
                            {SchedeProva::completa(1, incassatoSi()), SchedeProva::completa(2, QStringLiteral("si")),
                             SchedeProva::completa(3, incassatoNo()), SchedeProva::completa(4, QStringLiteral("NO"))});
        t.open();
        TfrmBiglietti *w = t.w;
        const bool expected[] = {true, true, false, false};
        for (bool e : expected) {
            // From a new card the first click shows record 1, so four clicks go through the four
            // records in order.
            w->cmdAvanti->click();
            QCOMPARE(w->chkPagato->isChecked(), e);
        }
    }

    void storedBlanksShownTrimmed()
    {
        WorkstationTest t;
        TScheda s = SchedeProva::completa(1);
        // Two leading blanks, a trailing blank and a tab go into the record; only the blank
        // between the two names may reach the card.
        s[TScheda::Dipendente] = QStringLiteral("  Anna Verdi \t");
        SchedeProva::accoda(t.archivePath(), {s});
        t.open();
        t.w->cmdPrimo->click();
        QCOMPARE(t.w->txtAcquirente->text(), QStringLiteral("Anna Verdi"));
    }

    void logoPerRecordAndMissingLogo()
    {
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(2));
        // Saved before the page opens, since opening already shows it. Record 2 gets no logo on
        // purpose.
        QVERIFY(LogoStore::save(QStringLiteral("Mensa"), QStringLiteral("1"), redSquare()));
        t.open();
        TfrmBiglietti *w = t.w;
        // The first record's logo greets a new card.
        QCOMPARE(w->imgFoto->image().size(), QSize(60, 60));
        w->cmdUltimo->click();
        QCOMPARE(w->imgFoto->image(), w->imgBianco->image());
        w->cmdPrimo->click();
        QCOMPARE(w->imgFoto->image().size(), QSize(60, 60));
        // The file is removed while its logo is on screen. Going to the same record again must
        // give the blank one, so the picture has to be looked up at each visit and not remembered.
        QVERIFY(QFile::remove(LogoStore::fileFor(QStringLiteral("Mensa"), QStringLiteral("1"))));
        w->cmdPrimo->click();
        QCOMPARE(w->imgFoto->image(), w->imgBianco->image());
    }

    // A path through a regular file can be neither opened nor created.
    void accessErrorText_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("first") << "primo";
        QTest::newRow("previous") << "indietro";
        QTest::newRow("next") << "avanti";
        QTest::newRow("last") << "ultimo";
    }
    void accessErrorText()
    {
        QFETCH(QString, button);
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(2));
        t.open();
        t.w->cmdPrimo->click();
        // Replaces the archive while a good record is on the card, so the failure meets a card
        // already in use.
        t.w->affidaArchivio(std::make_unique<ArchivioFile>(t.archivePath() + QStringLiteral("/Mensa.eur"), t.w->nomeArchivio()));
        PictureButton *target = button == "avanti" ? t.w->cmdAvanti : button == "indietro" ? t.w->cmdIndietro
                                : button == "primo" ? t.w->cmdPrimo : t.w->cmdUltimo;
        // Previous returns at position 1 without opening the archive, so from there no error would
        // ever come. Position 2 makes all four buttons reach the file.
        t.w->lblPosizione->setText(QStringLiteral("2"));
        target->click();
        QCOMPARE(t.ui.boxes.size(), 1);
        QCOMPARE(t.ui.boxes.first().kind, Ui::BoxKind::Error);
        QCOMPARE(t.ui.boxes.first().text, kAccesso);
        // A failed move must leave the position as it was.
        QCOMPARE(t.w->lblPosizione->text(), QStringLiteral("2"));
    }

    void keyboardShortcuts()
    {
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(3));
        t.open();
        TfrmBiglietti *w = t.w;
        // The focus starts in an edit, to show that the shortcuts work while the user is typing.
        w->txtVia->setFocus();
        // Page Down goes from no record to 1 and then 2, Ctrl+Page Down jumps to 3, Page Up steps
        // back to 2 and Ctrl+Page Up returns to 1.
        const struct { int key; Qt::KeyboardModifiers mods; const char *expected; } keys[] = {
            {Qt::Key_PageDown, Qt::NoModifier, "1"}, {Qt::Key_PageDown, Qt::NoModifier, "2"},
            {Qt::Key_PageDown, Qt::ControlModifier, "3"}, {Qt::Key_PageUp, Qt::NoModifier, "2"},
            {Qt::Key_PageUp, Qt::ControlModifier, "1"},
        };
        for (const auto &k : keys) {
            // Sent to whichever widget has the focus at that moment, since a step may have moved
            // it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(k.key), k.mods);
            QCOMPARE(w->lblPosizione->text(), QString::fromLatin1(k.expected));
        }
        QVERIFY(w->cmdAvanti->toolTip().contains(QStringLiteral("Pag Gi\u00F9")));
        QVERIFY(w->cmdSalva->toolTip().contains(QStringLiteral("Ctrl+S")));
        // The tooltip begins with the plain hint, the same text as the status line, and other
        // words such as the shortcut can only follow it.
        QVERIFY(w->cmdNuovo->toolTip().startsWith(w->cmdNuovo->hint()));
    }

    // The status line follows the mouse: hints over controls, nothing over the
    // background, no change over the edits.
    void statusLineHints()
    {
        WorkstationTest t;
        t.open();
        TfrmBiglietti *w = t.w;
        // A maximised window would not keep the size asked for next. The events are then processed
        // so that the layout is settled before any position is computed.
        w->setWindowState(Qt::WindowNoState);
        w->resize(1400, 1000);
        QApplication::processEvents();
        // A point with a negative x stands for the centre of the target. The events are processed
        // at once, because the status line changes only when the move is delivered.
        auto moveOver = [](QWidget *target, QPoint at = QPoint(-1, -1)) {
            QTest::mouseMove(target, at.x() < 0 ? target->rect().center() : at);
            QApplication::processEvents();
        };
        const struct { QWidget *control; const char *hint; } hints[] = {
            {w->cmdNuovo, "Prepara la schermata per la registrazione di una nuova scheda."},
            {w->cmdSalva, "Salva la scheda in archivio."},
            {w->cmdTrova, "Trova buoni pasto in archivio."},
            {w->cmdAnteprima, "Visualizza l'anteprima di stampa del buono pasto corrente."},
            {w->cmdStampa, "Stampa il buono pasto corrente."},
            {w->cmdPrimo, "Visualizza la prima scheda in archivio."},
            {w->cmdIndietro, "Visualizza la scheda precedente in archivio."},
            {w->cmdAvanti, "Visualizza la scheda successiva in archivio."},
            {w->cmdUltimo, "Visualizza l'ultima scheda in archivio."},
            {w->cmdExcel, "Esporta i buoni pasto in archivio in un file di Excel."},
            {w->cmdNonPagati, "Visualizza il riepilogo dei buoni pasto non ancora incassati."},
            {w->cmdGuida, "Visualizza la guida in linea."},
            {w->cmdEsci, "Esci da questa schermata di lavoro."},
            {w->imgFoto, "Carica il logo della ditta selezionando un'immagine di forma quadrata."},
            {w->chkPagato, "Spunta questa casella per annotare che il buono pasto \u00E8 stato incassato."},
            {w->btnWhatsApp, "Invia al dipendente un messaggio di WhatsApp a conferma dell'emissione del buono"
                             " pasto."},
        };
        for (const auto &h : hints) {
            // Back to the background before each control, so that a hint left over from the
            // previous one cannot pass for the new one.
            moveOver(w, QPoint(5, 5));
            QCOMPARE(w->panInfo->text(), QString());
            moveOver(h.control);
            QCOMPARE(w->panInfo->text(), QString::fromUtf8(h.hint));
            QVERIFY(h.control->toolTip().startsWith(QString::fromUtf8(h.hint)));
            // Over an edit the last hint must stay, unlike over the background.
            moveOver(w->txtVia);
            QCOMPARE(w->panInfo->text(), QString::fromUtf8(h.hint));
        }
        // The last hint of the loop is still showing here, so an empty line proves that a label
        // clears it.
        moveOver(w->lblNome);
        QCOMPARE(w->panInfo->text(), QString());
    }

    void firstOpeningWithoutDefaultsThenClosingWritesThem()
    {
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(3));
        t.open();
        TfrmBiglietti *w = t.w;
        const QString ini = t.folder.file(QStringLiteral("Mensa.ini"));
        QCOMPARE(w->lblFileIni->text(), ini);
        // These five edits are the ones filled from the defaults file, which does not exist yet.
        for (QLineEdit *e : {w->txtPrezzo, w->txtSpettatore, w->txtEvento, w->txtLuogo, w->txtScritta})
            QVERIFY(e->text().isEmpty());
        QVERIFY(!QFile::exists(ini));
        w->cmdUltimo->click();
        // A change never saved: closing must neither ask about it nor write it to the archive, as
        // the empty boxes and the equal bytes below show.
        w->txtNote->setText(QStringLiteral("cambiata e non salvata"));
        const QByteArray archiveBefore = SchedeProva::contenuto(t.archivePath());
        w->cmdEsci->click();
        QVERIFY(!w->isVisible());
        QVERIFY(t.pages.windows().frmAvvio->isVisible());
        QVERIFY(t.ui.boxes.isEmpty());
        // The defaults are what the card shows at closing, here the five texts of record 3.
        DatiBuono expected;
        const TScheda s3 = SchedeProva::completa(3);
        expected.inizio = s3[TScheda::InizioValidita];
        expected.scadenza = s3[TScheda::FineValidita];
        expected.valore = s3[TScheda::Valore];
        expected.luogo = s3[TScheda::Luogo];
        expected.condizioni = s3[TScheda::Condizioni];
        QCOMPARE(LeggiDatiBuono(ini), expected);
        QCOMPARE(SchedeProva::contenuto(t.archivePath(), "<missing>"), archiveBefore);

        // Opening again: a new card with the defaults, whatever was shown before.
        t.open();
        // The same window is used again, so whatever the last record left on it must be gone,
        // apart from the defaults just written.
        QVERIFY(w->lblPosizione->text().isEmpty());
        QVERIFY(w->txtAcquirente->text().isEmpty());
        QVERIFY(w->txtNote->text().isEmpty());
        QVERIFY(!w->chkPagato->isChecked());
        QCOMPARE(w->txtPrezzo->text(), expected.inizio);
        QCOMPARE(w->txtScritta->text(), expected.condizioni);
        QCOMPARE(QApplication::focusWidget(), w->txtAcquirente);
    }

    // The defaults file cannot be written: the user is told, with the
    // system's reason, and the window still closes.
    void closingFailureIsReportedAndCloses()
    {
        WorkstationTest t;
        t.open();
        // A folder bearing the name of the defaults file makes the write fail for real, with no
        // fault armed.
        QVERIFY(QDir().mkpath(t.folder.file(QStringLiteral("Mensa.ini"))));
        t.w->close();
        QVERIFY(!t.w->isVisible());
        QVERIFY(t.pages.windows().frmAvvio->isVisible());
        QVERIFY(t.ui.boxes.first().text.endsWith(QStringLiteral("Il nome indica una cartella, non un file.")));
        QCOMPARE(t.ui.boxes.size(), 1);
        QCOMPARE(t.ui.boxes.first().kind, Ui::BoxKind::Error);
        // The message also names the path that could not be written.
        QVERIFY(t.ui.boxes.first().text.contains(t.folder.file(QStringLiteral("Mensa.ini"))));
    }

    // A record shown by another window (search, summary) lands on the card whole.
    void mostraSchedaFromOutside()
    {
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(5));
        t.open();
        // The position is passed apart from the record and is not looked up in the archive.
        t.w->MostraScheda(SchedeProva::completa(4, incassatoSi()), 4);
        QCOMPARE(t.w->lblPosizione->text(), QStringLiteral("4"));
        // Reading the card back must give an equal record, so a field lost on the way in or out
        // would show up here.
        QCOMPARE(t.w->schedaCorrente(), SchedeProva::completa(4, incassatoSi()));
        // Navigation goes on from the position given, 4, and reads record 5 from the archive.
        t.w->cmdAvanti->click();
        QCOMPARE(t.w->lblPosizione->text(), QStringLiteral("5"));
    }
};

// Creates the QApplication that the widgets need and runs the slots. The moc file has to be
// included because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestNavigazione)
#include "tst_navigazione.moc"
