/*
 * Makes one step of the file layer fail at a time, drives a window through the action that meets
 * it, and checks both the message shown and the bytes left on disk. The tests set up a temporary
 * program folder, a scripted interface that records message boxes and the window fixture, then
 * hand the workstation its archive. A fault is armed just before the action and disarmed just
 * after, so that the checks themselves read the files undisturbed. Archive contents are compared
 * as raw bytes, in records of 1055 bytes each.
 */
#include "access/CambiaPassword.h"
#include "password/PasswordStore.h"
#include "app/Avvio.h"
#include "archive/Archivio.h"
#include "export_ui/ExpBiglietti.h"
#include "export/RecordsModel.h"
#include "platform/FaultInjection.h"
#include "search_ui/RiepDaPagare.h"
#include "search_ui/TrovaBiglietti.h"
#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "workstation/Biglietti.h"
#include "workstation/LogoView.h"
#include "support/SchedeProva.h"
#include "archive/ArchivioFile.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
// Compared character by character with the box's text, so the unusual order of line feed and
// carriage return counts too.
const QString kAccesso = QStringLiteral(
    "Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\rAccertarsi di possedere i privilegi di "
    "scrittura nella cartella di installazione del programma.");

// The byte checks below count on exactly three records: a new one must land at index 3, a replaced
// one at index 0.
void fill(const QString &path)
{
    SchedeProva::accoda(path, {SchedeProva::numerata(1), SchedeProva::numerata(2), SchedeProva::numerata(3)});
}

// The edits' names do not tell what they hold: txtPrezzo takes the first day of validity,
// txtSpettatore the expiry and txtEvento the value. "Nuovo" in txtAcquirente is the text later
// looked for in the saved record.
void fillCard(TfrmBiglietti *w)
{
    w->txtAcquirente->setText(QStringLiteral("Nuovo"));
    w->txtNum->setText(QStringLiteral("9"));
    w->txtPrezzo->setText(QStringLiteral("01/09/2026"));
    w->txtSpettatore->setText(QStringLiteral("31/12/2026"));
    w->txtPosto->setText(QStringLiteral("Nuovo"));
    w->txtEvento->setText(QStringLiteral("7,50"));
    w->txtLuogo->setText(QStringLiteral("Bar"));
    w->txtScritta->setText(QStringLiteral("Nessuna"));
}
}

// Whatever file step fails, the user gets the message of that action and
// the records that were whole stay whole.
class TestFaultMessages : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, even when a failed check
    // returned early. Without it a fault left armed would spill into the next row.
    void cleanup() { FaultInjection::disarm(); }

    // Crosses five fault points with three actions, fifteen rows in all; "reported" says whether
    // the access error must appear.
    void workstationActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("point");
        QTest::addColumn<bool>("reported");
        const char *steps[] = {FaultInjection::ArchiveOpen, FaultInjection::ArchiveSize, FaultInjection::ArchiveRead,
                               FaultInjection::ArchiveWrite, FaultInjection::ArchiveClose};
        for (const char *point : steps) {
            const QString p = QString::fromLatin1(point);
            const bool write = p == QLatin1String(FaultInjection::ArchiveWrite);
            const bool size = p == QLatin1String(FaultInjection::ArchiveSize);
            // Showing the last record writes nothing, so an armed write fault is never met and no
            // error is due.
            QTest::newRow(qPrintable(QStringLiteral("last record, %1").arg(p))) << "last" << p << !write;
            // Saving takes the end under the lock, not through the size; it
            // reads the records first (the numbers in use, the record replaced).
            QTest::newRow(qPrintable(QStringLiteral("save new, %1").arg(p))) << "savenew" << p << !size;
            QTest::newRow(qPrintable(QStringLiteral("save shown, %1").arg(p))) << "saveshown" << p << !size;
        }
    }
    void workstationActions()
    {
        QFETCH(QString, action);
        QFETCH(QString, point);
        QFETCH(bool, reported);
        TempProgramFolder folder;
        ScriptedUi ui;
        PageWindowsFixture fixture;
        TfrmBiglietti *w = fixture.windows().frmBiglietti;
        const QString path = folder.file(QStringLiteral("Mensa.eur"));
        fill(path);
        w->affidaArchivio(std::make_unique<ArchivioFile>(path, QStringLiteral("Mensa")));
        w->showPage();
        // Puts record 1 on the card, so that the save replaces it in place. Left on a new card,
        // the same click would append a fourth record.
        if (action == QLatin1String("saveshown"))
            w->cmdPrimoClick();
        fillCard(w);
        const QByteArray before = SchedeProva::contenuto(path);
        // Forgets boxes raised while the page was opening; the count below is for the one action
        // alone.
        ui.boxes.clear();

        FaultInjection::arm(point);
        if (action == QLatin1String("last"))
            w->cmdUltimoClick();
        else
            w->cmdSalvaClick();
        // Must come before the checks, which read the archive again.
        FaultInjection::disarm();

        if (reported) {
            QCOMPARE(ui.boxes.size(), 1);
            QCOMPARE(ui.boxes.first().kind, Ui::BoxKind::Error);
            QCOMPARE(ui.boxes.first().text, kAccesso);
        } else {
            // Two outcomes are fine here: going to the last record says nothing, while a save that
            // succeeded confirms with an information box.
            QVERIFY(ui.boxes.isEmpty() || ui.boxes.first().kind == Ui::BoxKind::Information);
        }
        const QByteArray after = SchedeProva::contenuto(path);
        // Closing comes after the bytes are written, so a save can report an error and still have
        // changed the file.
        const bool closeAfterWrite = point == QLatin1String(FaultInjection::ArchiveClose);
        // Nothing may change when the action only reads, or when a save stopped at opening,
        // reading or writing.
        if (action == QLatin1String("last") || (reported && !closeAfterWrite)) {
            QCOMPARE(after, before);
        } else {
            // The record went to the file before the step that failed (or none failed).
            const int changed = action == QLatin1String("savenew") ? 3 : 0;
            // For a new record this compares the first 3 * 1055 = 3165 bytes, the whole old file.
            // For a replaced one it compares two empty arrays, and the next check does the work.
            QCOMPARE(after.left(changed * 1055), before.left(changed * 1055));
            // Records 2 and 3, which neither kind of save may touch.
            QCOMPARE(after.mid(1055, 2 * 1055), before.mid(1055, 2 * 1055));
            // The saved record starts at byte 3165 when appended and at byte 0 when replaced.
            QCOMPARE(TScheda::decode(after.mid(changed * 1055, 1055))[TScheda::Dipendente], QStringLiteral("Nuovo"));
        }
    }

    void searchAndListWindows()
    {
        TempProgramFolder folder;
        ScriptedUi ui;
        PageWindowsFixture fixture;
        TfrmBiglietti *w = fixture.windows().frmBiglietti;
        const QString path = folder.file(QStringLiteral("Mensa.eur"));
        fill(path);
        w->affidaArchivio(std::make_unique<ArchivioFile>(path));
        const QByteArray before = SchedeProva::contenuto(path);

        for (const char *point : {FaultInjection::ArchiveOpen, FaultInjection::ArchiveRead}) {
            ui.boxes.clear();
            TfrmTrovaBiglietti search(w, *w);
            search.show();
            // Armed only once the window is up, so that the click on the search button is what
            // meets the fault.
            FaultInjection::arm(QString::fromLatin1(point));
            QTest::mouseClick(search.btnCerca, Qt::LeftButton);
            FaultInjection::disarm();
            QCOMPARE(ui.boxes.size(), 1);
            QCOMPARE(ui.boxes.first().kind, Ui::BoxKind::Plain);
            QCOMPARE(ui.boxes.first().text, kAccesso);

            // The summary ends its filling silently.
            ui.boxes.clear();
            // Armed before the window exists, because the summary fills itself while being built
            // or shown, with no click to wait for.
            FaultInjection::arm(QString::fromLatin1(point));
            TfrmRiepDaPagare summary(w, *w);
            summary.show();
            FaultInjection::disarm();
            QVERIFY(ui.boxes.isEmpty());
            QVERIFY(summary.isVisible());
            QVERIFY(summary.RigheElenco().isEmpty());
        }
        QCOMPARE(SchedeProva::contenuto(path), before);
    }

    void exportWindow()
    {
        TempProgramFolder folder;
        ScriptedUi ui;
        PageWindowsFixture fixture;
        TfrmBiglietti *w = fixture.windows().frmBiglietti;
        const QString path = folder.file(QStringLiteral("Mensa.eur"));
        fill(path);
        w->affidaArchivio(std::make_unique<ArchivioFile>(path));
        const QString xls = folder.file(QStringLiteral("Buoni_Pasto.xls"));
        {
            // Known content in the target file shows whether a failed export left it alone or had
            // already emptied it.
            QFile old(xls);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("vecchio");
        }
        // Reading fails: the grid stays as it was filled so far, no message.
        FaultInjection::arm(QString::fromLatin1(FaultInjection::ArchiveRead));
        {
            TfrmExpBiglietti broken(w, *w);
            broken.show();
            FaultInjection::disarm();
            QVERIFY(ui.boxes.isEmpty());
        }
        TfrmExpBiglietti dialog(w, *w);
        dialog.show();
        // With the fault gone the same archive gives all three records, so the failure that
        // follows belongs to the export and not to the reading.
        QCOMPARE(dialog.records->rowCount(), 3);
        FaultInjection::arm(QString::fromLatin1(FaultInjection::ExportWrite));
        dialog.cmdEsportaClick();
        FaultInjection::disarm();
        // The confirmation comes before anything is written, and the failed write adds the second
        // box.
        QCOMPARE(ui.boxes.size(), 2);
        QCOMPARE(ui.boxes.at(0).kind, Ui::BoxKind::Confirmation);
        QCOMPARE(ui.boxes.at(1).kind, Ui::BoxKind::Plain);
        QCOMPARE(ui.boxes.at(1).text,
                 QStringLiteral("Attenzione: il sistema non permette di esportare i dati.\n\r\n\rAccertarsi che il "
                                "file di Excel non sia gi\u00E0 aperto."));
        QCOMPARE(SchedeProva::contenuto(xls), QByteArray("vecchio"));
        // A failed export must not go on to open the file for the user.
        QVERIFY(ui.openedUrls.isEmpty());
    }

    void defaultsAndLogoWrites()
    {
        TempProgramFolder folder;
        ScriptedUi ui;
        PageWindowsFixture fixture;
        PageWindows &pages = fixture.windows();
        TfrmBiglietti *w = pages.frmBiglietti;
        // No records are added here, which is why the saved card gets position 1 below.
        w->affidaArchivio(std::make_unique<ArchivioFile>(folder.file(QStringLiteral("Mensa.eur")), QStringLiteral("Mensa")));
        w->showPage();

        // The logo cannot be written: the record is saved, the blank logo is
        // shown and the information box still follows.
        QImage red(30, 30, QImage::Format_RGB32);
        // A plain red picture differs from the blank logo, so finding the blank one after the save
        // proves that the view was changed.
        red.fill(Qt::red);
        w->imgFoto->setImage(red);
        fillCard(w);
        FaultInjection::arm(QString::fromLatin1(FaultInjection::LogoWrite));
        w->cmdSalvaClick();
        FaultInjection::disarm();
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes.first().text, QStringLiteral("La scheda corrente \u00E8 stata inserita in archivio."));
        QCOMPARE(w->imgFoto->image(), w->imgBianco->image());
        QCOMPARE(w->lblPosizione->text(), QStringLiteral("1"));

        // The defaults cannot be written: an error box, then the window closes.
        ui.boxes.clear();
        // Closing the workstation writes the card's defaults to Mensa.ini, and that is the step
        // made to fail.
        FaultInjection::arm(QString::fromLatin1(FaultInjection::IniWrite));
        w->close();
        FaultInjection::disarm();
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes.first().kind, Ui::BoxKind::Error);
        QVERIFY(!w->isVisible());
        QVERIFY(pages.frmAvvio->isVisible());
        // The failed write must not leave an empty or partial defaults file behind.
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("Mensa.ini"))));
    }

    void passwordWrite()
    {
        TempProgramFolder folder;
        ScriptedUi ui;
        // Stored before the fault is armed, since it goes through the same kind of write that
        // fails later.
        ScriviPassword(QStringLiteral("PASTO"));
        PageWindowsFixture fixture;
        TfrmCambiaPassword *change = fixture.windows().frmCambiaPassword;
        change->showPage();
        // Typed in small letters against a stored "PASTO": the change must get past the check of
        // the old password to reach the failing write.
        change->txtPasswordOld->setText(QStringLiteral("pasto"));
        change->txtPasswordNew->setText(QStringLiteral("nuova"));
        change->txtConferma->setText(QStringLiteral("nuova"));
        FaultInjection::arm(QString::fromLatin1(FaultInjection::IniWrite));
        change->cmdOKClick();
        FaultInjection::disarm();
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes.first().kind, Ui::BoxKind::Plain);
        QCOMPARE(ui.boxes.first().text,
                 QStringLiteral("Attenzione: si \u00E8 verificato un errore durante la procedura di modifica della "
                                "password. Si consiglia di reinstallare il software."));
        // The old password must still hold after the failure, and the window stays open.
        QCOMPARE(LeggiPassword(), QStringLiteral("PASTO"));
        QVERIFY(change->isVisible());
    }
};

QTEST_MAIN(TestFaultMessages)
#include "tst_faultmessages.moc"
