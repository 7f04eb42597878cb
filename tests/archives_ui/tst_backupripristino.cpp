// The "Backup e ripristino" window, reached from the start window and the
// archive list, and the automatic backup when the workstation closes.
#include "backup/BackupFixture.h"
#include "workstation/WorkstationTest.h"

#include "app/Avvio.h"
#include "archives_ui/ApriArchivio.h"
#include "archives_ui/BackupRipristino.h"
#include "backup/Conservazione.h"
#include "backup/LetturaBackup.h"
#include "backup/ScritturaBackup.h"
#include "platform/FileSystem.h"
#include "verifica/RegistroIncassi.h"

#include <QComboBox>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {
// Expected messages and file names repeat this name literally ("Mensa.ini", "Mensa (2)"), so a new
// value here means changing those strings too.
const QString kNome = QStringLiteral("Mensa");
}

// There are no fields: each test builds its folder, scripted answers and window as locals, so no
// test depends on what another left behind.
class TestBackupRipristino : public QObject
{
    Q_OBJECT
private slots:
    void backupNowRestoreAndCopy();
    void importUnderANewNameAndRefusals();
    void reachedFromStartAndArchiveList();
    void workstationCloseBacksUpOnlyAChangedArchive();
    void restoreAsksAboutLaterCashings();
    void failuresNameTheArchiveAndTheReason();
};

void TestBackupRipristino::backupNowRestoreAndCopy()
{
    // Locals are destroyed in reverse order, so the window goes first, then the scripted answers,
    // and the folder last.
    TempProgramFolder folder;
    ScriptedUi ui;
    const FileSet a = statoDiProva(kNome, 30, 2, 1);
    poniInsieme(kNome, a);
    // With a second archive present, showing Mensa proves that the window follows the name passed
    // to its constructor.
    poniInsieme(QStringLiteral("Bar"), statoDiProva(QStringLiteral("Bar"), 3, 0, 2));
    TfrmBackup w(nullptr, kNome);
    QCOMPARE(w.windowTitle(), QStringLiteral(" Backup e ripristino"));
    QCOMPARE(w.cmbArchivio->currentText(), kNome);
    QCOMPARE(w.cmbArchivio->count(), 2);
    QCOMPARE(w.lstBackup->topLevelItemCount(), 0);

    // Nothing selected: a warning, nothing done.
    w.cmdRipristinaClick();
    QCOMPARE(ui.boxes.last().kind, Ui::BoxKind::Warning);

    w.cmdBackupClick();
    QCOMPARE(ui.lastText(), QStringLiteral("Il backup dell'archivio Mensa \u00E8 stato eseguito con successo."));
    QCOMPARE(w.lstBackup->topLevelItemCount(), 1);
    // Column 1 follows the first number given to statoDiProva: 30 here, and 5 for the state put in
    // place below.
    QCOMPARE(w.lstBackup->topLevelItem(0)->text(1), QStringLiteral("30"));

    // The archive now differs from the saved one, so a restore that did nothing would be noticed.
    poniInsieme(kNome, statoDiProva(kNome, 5, 1, 3));
    // No: nothing changes.
    ui.answer(Ui::Answer::No);
    // No row has been chosen by the test, yet a confirmation is expected instead of the earlier
    // warning: a finished backup has to leave a row selected.
    w.cmdRipristinaClick();
    QCOMPARE(ui.boxes.last().kind, Ui::BoxKind::Confirmation);
    QCOMPARE(ui.boxes.last().preset, Ui::Answer::No);
    QVERIFY(insiemeArchivio(kNome) != a);
    // Answers are queued before the click, because the box is raised and answered while the click
    // is still running.
    ui.answer(Ui::Answer::Yes);
    w.lstBackup->setCurrentItem(w.lstBackup->topLevelItem(0));
    w.cmdRipristinaClick();
    QCOMPARE(ui.lastText(), QStringLiteral("L'archivio Mensa \u00E8 stato ripristinato con successo."));
    // The whole file set is compared, so the companion files must come back as well as the
    // records.
    QCOMPARE(insiemeArchivio(kNome), a);
    // The state before the restore is listed too, newest first.
    QCOMPARE(w.lstBackup->topLevelItemCount(), 2);
    // The state with 5 was saved by the restore itself and takes row 0, which pushes the backup
    // with 30 down to row 1, the row copied below.
    QCOMPARE(w.lstBackup->topLevelItem(0)->text(1), QStringLiteral("5"));

    // Copy to a folder picked in the dialog (a USB stick).
    QTemporaryDir usb;
    ui.folderAnswer = usb.path();
    w.lstBackup->setCurrentItem(w.lstBackup->topLevelItem(1));
    // The item keeps the full path of its zip in the user data of column 0. The copy must have the
    // same file name and the same bytes.
    const QString chosen = w.lstBackup->topLevelItem(1)->data(0, Qt::UserRole).toString();
    w.cmdCopiaClick();
    QCOMPARE(ui.boxes.last().kind, Ui::BoxKind::Information);
    QCOMPARE(SchedeProva::contenuto(usb.filePath(QFileInfo(chosen).fileName())), SchedeProva::contenuto(chosen));
    // Cancelled folder dialog: nothing.
    const int shown = ui.boxes.size();
    ui.folderAnswer.clear();
    w.cmdCopiaClick();
    QCOMPARE(ui.boxes.size(), shown);
}

void TestBackupRipristino::importUnderANewNameAndRefusals()
{
    TempProgramFolder folder;
    ScriptedUi ui;
    const FileSet a = statoDiProva(kNome, 12, 1, 4);
    poniInsieme(kNome, a);
    QString error;
    QTemporaryDir usb;
    // The backup is copied out under a neutral name, so the archive name expected after the import
    // cannot come from the file name m.zip.
    QVERIFY(FileSystem::copyAtomically(ScritturaBackup::esegui(kNome, 20, &error), usb.filePath(QStringLiteral("m.zip")),
                                       &error));
    TfrmBackup w(nullptr, kNome);
    ui.fileAnswer = usb.filePath(QStringLiteral("m.zip"));
    w.cmdImportaClick();
    // Mensa still exists, so the import has to pick a free name, and the window then moves its
    // selection to the new archive.
    QCOMPARE(ui.lastText(), QStringLiteral("Il backup \u00E8 stato importato come archivio Mensa (2)."));
    QCOMPARE(w.cmbArchivio->currentText(), QStringLiteral("Mensa (2)"));
    // The file set is keyed by file name: the key changes with the archive's new name while the
    // bytes must stay those of the original.
    QCOMPARE(insiemeArchivio(QStringLiteral("Mensa (2)")).value(QStringLiteral("Mensa (2).eur")),
             a.value(QStringLiteral("Mensa.eur")));

    // The extension is right and only the content is wrong, so the refusal must come from reading
    // the file.
    QVERIFY(SchedeProva::scriviFile(usb.filePath(QStringLiteral("foto.zip")), SchedeProva::casuali(3000, 5)));
    ui.fileAnswer = usb.filePath(QStringLiteral("foto.zip"));
    w.cmdImportaClick();
    QCOMPARE(ui.boxes.last().kind, Ui::BoxKind::Error);
    QVERIFY2(ui.lastText().startsWith(QStringLiteral("Impossibile importare il backup.\r\n\r\nIl file scelto non \u00E8 un backup di Velmora.")),
             qPrintable(ui.lastText()));
}

void TestBackupRipristino::reachedFromStartAndArchiveList()
{
    TempProgramFolder folder;
    ScriptedUi ui;
    PageWindowsFixture pages;
    poniInsieme(QStringLiteral("Bar"), statoDiProva(QStringLiteral("Bar"), 3, 0, 6));
    poniInsieme(kNome, statoDiProva(kNome, 3, 0, 7));
    TfrmAvvio *avvio = pages.windows().frmAvvio;
    // The policy is a set of flags, so this bit test accepts any policy that includes the Tab key.
    QVERIFY(avvio->imgBackup->focusPolicy() & Qt::TabFocus);
    avvio->imgBackup->click();
    QCOMPARE(ui.dialogTitles, QList<QString>{QStringLiteral(" Backup e ripristino")});

    TfrmApriArchivio *list = pages.windows().frmApriArchivio;
    list->showPage();
    // Row 1 is Mensa because Bar is listed before it; the next check guards that assumption.
    list->lstFiles->setCurrentRow(1);
    QCOMPARE(list->lstFiles->currentItem()->text(), QStringLiteral("Mensa.eur"));
    QString shown;
    // The combo box is read from inside the dialog hook, while the window is open. The variable is
    // captured by reference and read after the click returns.
    ui.onDialog([&shown](QDialog *d) { shown = static_cast<TfrmBackup *>(d)->cmbArchivio->currentText(); });
    QVERIFY(list->btnBackup->focusPolicy() & Qt::TabFocus);
    list->btnBackup->click();
    QCOMPARE(shown, kNome);
}

void TestBackupRipristino::workstationCloseBacksUpOnlyAChangedArchive()
{
    WorkstationTest t;
    SchedeProva::accoda(t.archivePath(), SchedeProva::complete(3));
    t.open();
    // Opening keeps the state the session starts from; closing an unchanged
    // archive adds nothing.
    QCOMPARE(Conservazione::elenco(kNome).size(), 1);
    t.w->close();
    QCOMPARE(Conservazione::elenco(kNome).size(), 1);

    t.open();
    // The baseline is taken after opening, since opening may itself add a backup; only what the
    // close adds is then counted.
    const qsizetype aperti = Conservazione::elenco(kNome).size();
    // A bulk change made by any window through the archive layer.
    TScheda s = SchedeProva::leggiScheda(t.archivePath(), 2);
    s[TScheda::Incassato] = QStringLiteral("S\u00EC");
    {
        // The change goes through a separate TArchivio, closed before the workstation closes, so
        // the backup meets a finished file.
        TArchivio a;
        a.Apri(t.archivePath());
        a.ScriviScheda(2, s);
        a.Chiudi();
    }
    t.w->close();
    const QList<Conservazione::Backup> list = Conservazione::elenco(kNome);
    QCOMPARE(list.size(), aperti + 1);
    // It holds the defaults file written by this very close.
    ContenutoBackup c;
    QString error;
    // The newest backup is the last element of elenco, whereas the window shows the newest on row
    // 0.
    QVERIFY(LetturaBackup::esamina(list.last().percorso, &c, &error));
    QCOMPARE(c.voci.at(1).nome, QStringLiteral("Mensa.ini"));
}

// A voucher cashed after the backup: the restore lists it and keeps it
// cashed unless the user answers No; Enter (the default) keeps it.
void TestBackupRipristino::restoreAsksAboutLaterCashings()
{
    TempProgramFolder folder;
    ScriptedUi ui;
    const QString path = TArchivio::pathFor(kNome);
    // Both vouchers have the same value, so the question can only tell them apart by number.
    SchedeProva::accoda(path, {SchedeProva::numerata(1, {{TScheda::Valore, QStringLiteral("7,50")}}),
                               SchedeProva::numerata(2, {{TScheda::Valore, QStringLiteral("7,50")}})});
    TfrmBackup w(nullptr, kNome);
    w.cmdBackupClick();
    TScheda s = SchedeProva::leggiScheda(path, 2);
    s[TScheda::Incassato] = incassatoSi();
    SchedeProva::riscrivi(path, 2, s);
    // The register entry holds the date and time that the question must show for voucher 2.
    RegistroIncassi::registra(kNome, QDateTime(QDate(2026, 3, 2), QTime(9, 15, 0)), 2, QStringLiteral("2"),
                              QStringLiteral("7,50"));
    // After the first pass (No) voucher 2 is no longer cashed, yet the second pass expects the
    // question again. It therefore cannot depend on the record being cashed when the restore
    // starts.
    for (const Ui::Answer risposta : {Ui::Answer::No, Ui::Answer::Yes}) {
        // Clearing the boxes makes the count and the index below refer to this pass alone.
        ui.boxes.clear();
        // The first answer confirms the restore, the second replies to the question about later
        // cashings.
        ui.answer(Ui::Answer::Yes);
        ui.answer(risposta);
        w.riempiBackup();
        // Each restore adds a newer row on top, so the last row remains the backup made before the
        // cashing.
        w.lstBackup->setCurrentItem(w.lstBackup->topLevelItem(w.lstBackup->topLevelItemCount() - 1));
        w.cmdRipristinaClick();
        // The three boxes are the confirmation, the question at index 1 and the result.
        QCOMPARE(ui.boxes.size(), 3);
        const ScriptedUi::Box domanda = ui.boxes.at(1);
        QCOMPARE(domanda.kind, Ui::BoxKind::Confirmation);
        QCOMPARE(domanda.preset, Ui::Answer::Yes);
        QVERIFY2(domanda.text.contains(QStringLiteral("n. 2, \u20AC 7,50, incassato il 02/03/2026 09:15:00")),
                 qPrintable(domanda.text));
        QCOMPARE(SchedeProva::leggiScheda(path, 2)[TScheda::Incassato].trimmed(),
                 risposta == Ui::Answer::Yes ? incassatoSi() : incassatoNo());
        QVERIFY2(ui.lastText().startsWith(QStringLiteral("L'archivio Mensa \u00E8 stato ripristinato con successo.")),
                 qPrintable(ui.lastText()));
        QCOMPARE(ui.lastText().contains(QStringLiteral("segnati di nuovo come incassati")), risposta == Ui::Answer::Yes);
    }
}

// A backup or a restore that fails says which archive and why, and changes nothing.
void TestBackupRipristino::failuresNameTheArchiveAndTheReason()
{
    TempProgramFolder folder;
    ScriptedUi ui;
    const FileSet a = statoDiProva(kNome, 4, 1, 1);
    poniInsieme(kNome, a);
    TfrmBackup w(nullptr, kNome);
    w.cmdBackupClick();
    QCOMPARE(w.lstBackup->topLevelItemCount(), 1);
    const QString zip = w.lstBackup->topLevelItem(0)->data(0, Qt::UserRole).toString();

    // The zip cut short after it was listed: the restore reads it first.
    const QByteArray intero = SchedeProva::contenuto(zip);
    // A zip keeps its central directory at the end, so the first half alone cannot be read as one,
    // while the row in the list still points to it.
    QVERIFY(SchedeProva::scriviFile(zip, intero.left(intero.size() / 2)));
    ui.answer(Ui::Answer::Yes);
    w.cmdRipristinaClick();
    const QString ripristino = QStringLiteral("Impossibile ripristinare l'archivio Mensa.\r\n\r\n");
    QCOMPARE(ui.boxes.last().kind, Ui::BoxKind::Error);
    // The size check requires some reason after the fixed part, without tying the test to its
    // wording.
    QVERIFY2(ui.lastText().startsWith(ripristino) && ui.lastText().size() > ripristino.size(), qPrintable(ui.lastText()));
    QCOMPARE(insiemeArchivio(kNome), a);

    // No folder for the backups can be made where a file has its name.
    QVERIFY(QDir(folder.file(QStringLiteral("Backup"))).removeRecursively());
    // The folder had to be removed first, because a file cannot be created where a folder has the
    // same name.
    QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Backup")), "non una cartella"));
    w.cmdBackupClick();
    const QString backup = QStringLiteral("Impossibile eseguire il backup dell'archivio Mensa.\r\n\r\n");
    QCOMPARE(ui.boxes.last().kind, Ui::BoxKind::Error);
    QVERIFY2(ui.lastText().startsWith(backup) && ui.lastText().size() > backup.size(), qPrintable(ui.lastText()));
    QCOMPARE(insiemeArchivio(kNome), a);
}

// The class is declared in a .cpp file, so its generated meta-object code has to be included
// below, after the declaration.
QTEST_MAIN(TestBackupRipristino)
#include "tst_backupripristino.moc"
