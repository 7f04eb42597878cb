/*
 * Runs the summary and the search over archives of thousands of records and checks what is left
 * behind when the reading is cancelled or goes to its end. The cancelling is arranged before the
 * pass starts, because the pass keeps control until it is over: a timer fires among the events
 * processed meanwhile and presses cancel. Each test sets the delay of the progress dialog to
 * nothing first and puts it back afterwards.
 */
#include "archive/Archivio.h"
#include "search_ui/AvanzamentoLettura.h"
#include "search_ui/RiepDaPagare.h"
#include "search_ui/TrovaBiglietti.h"
#include "support/FakePostazione.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "support/SchedeProva.h"
#include "archive/DepositoArchiviFile.h"

#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
void fill(const QString &path, int count)
{
    QList<TScheda> schede;
    for (int i = 1; i <= count; ++i)
        schede.append(SchedeProva::scheda({{TScheda::Dipendente, QStringLiteral("Dipendente %1").arg(i)},
                                           {TScheda::Incassato, incassatoNo()}}));
    SchedeProva::accoda(path, schede);
}

// Presses the progress dialog's cancel button as soon as it shows.
void cancelWhenShown(QWidget *owner, bool *seen)
{
    // Fires once, at the first events processed after this call. If no progress dialog is there by
    // then, nothing is cancelled and seen stays false, which the tests check. seen must live until
    // the timer has fired.
    QTimer::singleShot(0, owner, [owner, seen] {
        if (auto *progress = owner->findChild<QProgressDialog *>()) {
            *seen = true;
            progress->cancel();
        }
    });
}
}

// A long pass over the archive shows its progress and can be cancelled.
class TestAvanzamento : public QObject
{
    Q_OBJECT
private slots:
    // With no delay the dialog comes up at once; otherwise a quick machine could finish before
    // there is anything to cancel.
    void init() { AvanzamentoLettura::setRitardoMs(0); }
    void cleanup() { AvanzamentoLettura::setRitardoMs(500); }

    void summaryCancelledClosesWindow()
    {
        TempProgramFolder folder;
        ScriptedUi ui;
        FakePostazione postazione;
        fill(folder.file(QStringLiteral("Grande.eur")), 4500);
        postazione.affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Grande")));
        TfrmRiepDaPagare summary(nullptr, postazione);
        bool seen = false;
        // Must come before show(), which starts the reading.
        cancelWhenShown(&summary, &seen);
        summary.show();
        // Waited for, since the window may close only when later events are handled.
        QTRY_VERIFY(!summary.isVisible());
        QVERIFY(seen);
        QCOMPARE(summary.result(), int(QDialog::Rejected));
        QVERIFY(ui.boxes.isEmpty());
    }

    void summaryNotCancelledListsEverything()
    {
        TempProgramFolder folder;
        FakePostazione postazione;
        fill(folder.file(QStringLiteral("Grande.eur")), 2500);
        postazione.affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Grande")));
        TfrmRiepDaPagare summary(nullptr, postazione);
        summary.show();
        // Asked straight after show(), with no waiting: the whole list is read before show()
        // returns.
        QCOMPARE(summary.RigheElenco().size(), 2500);
        QVERIFY(summary.isVisible());
        QVERIFY(!summary.findChild<QProgressDialog *>());
    }

    void searchCancelledStaysOnFilters()
    {
        TempProgramFolder folder;
        ScriptedUi ui;
        FakePostazione postazione;
        fill(folder.file(QStringLiteral("Grande.eur")), 4500);
        postazione.affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Grande")));
        TfrmTrovaBiglietti search(nullptr, postazione);
        search.lblMemory->setText(QStringLiteral("biglietti"));
        search.show();
        bool seen = false;
        cancelWhenShown(&search, &seen);
        QTest::mousePress(search.btnCerca, Qt::LeftButton);
        QTest::mouseRelease(search.btnCerca, Qt::LeftButton);
        QVERIFY(seen);
        // The window is back as before the search: filters in view, no results, no waiting label,
        // and no message about the cancelling.
        QVERIFY(search.panAvvio->isVisible());
        QVERIFY(!search.panContainer->isVisible());
        QVERIFY(!search.lblAttendere->isVisible());
        QVERIFY(ui.boxes.isEmpty());
        QTRY_VERIFY(!search.findChild<QProgressDialog *>());
    }
};

QTEST_MAIN(TestAvanzamento)
#include "tst_avanzamento.moc"
