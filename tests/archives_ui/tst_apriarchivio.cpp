#include "ArchiviTest.h"

#include "app/Avvio.h"
#include "archives_ui/ApriArchivio.h"
#include "archives_ui/CreaArchivio.h"
#include "platform/ProgramFolder.h"
#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "workstation/Biglietti.h"
#include "support/SchedeProva.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <memory>

using namespace ArchiviTest;

namespace {
// The expected messages are compared letter by letter, line breaks included, so a change of
// wording in the window has to be made here too.
const QString kElencoVuoto = QStringLiteral("Attenzione: l'elenco non contiene nessun archivio.");
const QString kSelezionaApri = QStringLiteral(
    "Attenzione: selezionare l'archivio dall'elenco prima di premere il pulsante Apri archivio.");
const QString kSelezionaElimina = QStringLiteral(
    "Attenzione: selezionare dall'elenco l'archivio da eliminare prima di premere il pulsante del cestino.");
const QString kConfermaElimina = QStringLiteral(
    "Si sta per eliminare l'archivio selezionato. Si ricorda che il file eliminato non potrà essere recuperato."
    "\r\n\r\nSi conferma l'eliminazione dell'archivio?");
const QString kEliminato = QStringLiteral("L'archivio è stato eliminato con successo.");
// Only the beginning of the message: the window adds the reason for the failure after the blank
// line, and deleteFails checks the two parts separately.
const QString kNonEliminato = QStringLiteral("Impossibile eliminare l'archivio selezionato.\r\n\r\n");
}

// Qt Test runs every private slot as a test, except init and cleanup, which it calls around each
// test and each data row, and the _data slots, which supply the rows for the test of the same
// name.
class TstApriArchivio : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyFolder_data();
    void emptyFolder();
    void listOrderAndLook();
    void entriesDrawnBlack();
    void nothingSelected_data();
    void nothingSelected();
    void openHandsOverToWorkstation_data();
    void openHandsOverToWorkstation();
    void doubleClickDoesNothing();
    void leaveAfterAnEarlierOpen_data();
    void leaveAfterAnEarlierOpen();
    void deleteConfirmed();
    void deleteRefused();
    void deleteFails();
    void unreadableFolderOnShowIsSilent();
    void roadFromStartToNewArchive();
    void noMovesOnFiles();

private:
    // The helpers stand outside the slots section, otherwise Qt Test would run them as tests.
    void openFromStart();
    void addArchives(const QStringList &names);

    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<ScriptedUi> ui;
    std::unique_ptr<PageWindowsFixture> pages;
    // These three point into the windows owned by pages; they are set anew by init and must not be
    // used after cleanup has released pages.
    TfrmApriArchivio *lista = nullptr;
    TfrmAvvio *avvio = nullptr;
    TfrmBiglietti *biglietti = nullptr;
};

// The windows come last, so that the temporary folder and the scripted boxes are already in place
// when they are created.
void TstApriArchivio::init()
{
    folder = std::make_unique<TempProgramFolder>();
    ui = std::make_unique<ScriptedUi>();
    pages = std::make_unique<PageWindowsFixture>();
    lista = pages->windows().frmApriArchivio;
    avvio = pages->windows().frmAvvio;
    biglietti = pages->windows().frmBiglietti;
}

// Releases in the reverse order of init: the windows go while the folder and the scripted boxes
// they may use still exist.
void TstApriArchivio::cleanup()
{
    pages.reset();
    ui.reset();
    folder.reset();
}

// Takes the user's road to the list, and checks that every showing begins with nothing selected
// and with "avvio" in lblMemory, even after an earlier visit left "password" there. A failed check
// ends only this helper, and the calling test goes on.
void TstApriArchivio::openFromStart()
{
    avvio->showPage();
    click(avvio->btnApp02);
    QVERIFY(lista->isVisible());
    QVERIFY(!avvio->isVisible());
    QCOMPARE(lista->lblMemory->text(), QStringLiteral("avvio"));
    QVERIFY(lista->lstFiles->selectedItems().isEmpty());
}

// The archives are empty files: the list goes by the file name, so no content is needed. Call it
// before openFromStart, or the new names will not be listed.
void TstApriArchivio::addArchives(const QStringList &names)
{
    for (const QString &name : names)
        QVERIFY(SchedeProva::scriviFile(folder->file(name), QByteArray()));
}

void TstApriArchivio::emptyFolder_data()
{
    QTest::addColumn<bool>("trash");
    QTest::newRow("Apri archivio") << false;
    QTest::newRow("trash") << true;
}

// With no entries both buttons give the same warning, unlike nothingSelected, where each has its
// own.
void TstApriArchivio::emptyFolder()
{
    QFETCH(bool, trash);
    // Neighbours that are not archives.
    QVERIFY(SchedeProva::scriviFile(folder->file(QStringLiteral("Mensa.ini")), QByteArray()));
    // The name is the bare extension without a dot, which must not count as an archive.
    QVERIFY(SchedeProva::scriviFile(folder->file(QStringLiteral("eur")), QByteArray()));
    openFromStart();
    QCOMPARE(lista->lstFiles->count(), 0);
    QCOMPARE(lista->lblCreati->text(), QStringLiteral("Sono stati creati 0 archivi."));
    click(trash ? lista->btnElimina : lista->btnApri);
    QCOMPARE(ui->boxes.size(), 1);
    QCOMPARE(ui->boxes.first().kind, Ui::BoxKind::Warning);
    QCOMPARE(ui->boxes.first().text, kElencoVuoto);
    QVERIFY(lista->isVisible());
    QCOMPARE(lista->lblMemory->text(), QStringLiteral("avvio"));
}

void TstApriArchivio::listOrderAndLook()
{
    // Created in an order unlike the list's; the letters fold to upper case, so
    // "[" and "_" come after every letter, and a blank before a dot.
    addArchives({QStringLiteral("_x.eur"), QStringLiteral("zeta.eur"), QStringLiteral("beta.EUR"),
                 QStringLiteral("[q.eur"), QStringLiteral("Beta b.eur"), QStringLiteral("alfa2.eur"),
                 QStringLiteral("Alfa.eur"), QStringLiteral("Mensa.Eur")});
    // Three near misses: another extension, .eur in the middle of the name, and a folder named
    // like an archive. The count of 8 below holds only if all three are left out.
    QVERIFY(SchedeProva::scriviFile(folder->file(QStringLiteral("note.txt")), QByteArray()));
    QVERIFY(SchedeProva::scriviFile(folder->file(QStringLiteral("vecchio.eur.bak")), QByteArray()));
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("x.eur")));

    openFromStart();
    // Compared as upper case, character by character: ALFA.EUR precedes ALFA2.EUR because the dot
    // (46) is below "2" (50), and BETA B.EUR precedes BETA.EUR because the blank (32) is below the
    // dot. "[" (91) and "_" (95) follow "Z" (90).
    QCOMPARE(entries(lista->lstFiles),
             (QStringList{QStringLiteral("Alfa.eur"), QStringLiteral("alfa2.eur"), QStringLiteral("Beta b.eur"),
                          QStringLiteral("beta.EUR"), QStringLiteral("Mensa.Eur"), QStringLiteral("zeta.eur"),
                          QStringLiteral("[q.eur"), QStringLiteral("_x.eur")}));
    QCOMPARE(lista->lblCreati->text(), QStringLiteral("Sono stati creati 8 archivi."));
    for (int i = 0; i < lista->lstFiles->count(); ++i) {
        const QListWidgetItem *item = lista->lstFiles->item(i);
        QCOMPARE(item->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(item->font().pointSize(), 14);
        QCOMPARE(item->foreground().color(), QColor(Qt::black));
    }
}

// The darkest pixel of each entry as drawn: its letters, which stay black
// whether the entry is selected or not.
void TstApriArchivio::entriesDrawnBlack()
{
    addArchives({QStringLiteral("Alfa.eur"), QStringLiteral("Mensa.eur")});
    openFromStart();
    // One entry is selected and the other is not, so a single picture covers both ways of drawing.
    clickEntry(lista->lstFiles, QStringLiteral("Mensa.eur"));
    QCOMPARE(lista->lstFiles->selectedItems().size(), 1);
    QApplication::processEvents();
    const QImage shot = lista->lstFiles->viewport()->grab().toImage();
    // The picture is in device pixels while visualItemRect answers in logical ones, so the edges
    // are scaled.
    const qreal ratio = shot.devicePixelRatio();
    for (int i = 0; i < lista->lstFiles->count(); ++i) {
        QListWidgetItem *item = lista->lstFiles->item(i);
        const QRect r = lista->lstFiles->visualItemRect(item);
        // Starts at 765, the sum for pure white, so any darker pixel replaces it.
        int darkest = 255 * 3;
        // bottom() is the last row inside the rectangle, hence the + 1. With a ratio of 2, an
        // entry from 20 to 39 is read from row 40 up to and including 79.
        for (int y = int(r.top() * ratio); y < int((r.bottom() + 1) * ratio); ++y)
            for (int x = int(r.left() * ratio); x < int((r.right() + 1) * ratio); ++x) {
                const QColor c = shot.pixelColor(x, y);
                darkest = qMin(darkest, c.red() + c.green() + c.blue());
            }
        // The limit is 144, an average of 48 per channel, which leaves room for smoothed letter
        // edges. A darkest pixel of 50, 50, 50 sums to 150 and fails.
        QVERIFY2(darkest < 3 * 48, qPrintable(QStringLiteral("%1 (%2): darkest pixel sums to %3")
                                                  .arg(item->text())
                                                  .arg(item->isSelected() ? "selected" : "not selected")
                                                  .arg(darkest)));
    }
}

void TstApriArchivio::nothingSelected_data()
{
    QTest::addColumn<bool>("trash");
    QTest::addColumn<QString>("message");
    QTest::newRow("Apri archivio") << false << kSelezionaApri;
    QTest::newRow("trash") << true << kSelezionaElimina;
}

// A warning must be all that happens: the list stays open with the same entries, the workstation
// stays hidden and both files remain.
void TstApriArchivio::nothingSelected()
{
    QFETCH(bool, trash);
    QFETCH(QString, message);
    addArchives({QStringLiteral("Mensa.eur"), QStringLiteral("Cantiere.eur")});
    openFromStart();
    click(trash ? lista->btnElimina : lista->btnApri);
    QCOMPARE(ui->boxes.size(), 1);
    QCOMPARE(ui->boxes.first().kind, Ui::BoxKind::Warning);
    QCOMPARE(ui->boxes.first().text, message);
    QVERIFY(lista->isVisible());
    QVERIFY(!biglietti->isVisible());
    QCOMPARE(lista->lblMemory->text(), QStringLiteral("avvio"));
    QCOMPARE(entries(lista->lstFiles), (QStringList{QStringLiteral("Cantiere.eur"), QStringLiteral("Mensa.eur")}));
    QVERIFY(QFileInfo::exists(folder->file(QStringLiteral("Mensa.eur"))));
    QVERIFY(QFileInfo::exists(folder->file(QStringLiteral("Cantiere.eur"))));
}

void TstApriArchivio::openHandsOverToWorkstation_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::newRow("Mensa.eur") << QStringLiteral("Mensa.eur") << QStringLiteral("Mensa");
    // The extension is cut whatever its case, while the rest of the name keeps its own: "BUONI
    // 2024.EUR" gives "BUONI 2024".
    QTest::newRow("upper-case extension") << QStringLiteral("BUONI 2024.EUR") << QStringLiteral("BUONI 2024");
}

void TstApriArchivio::openHandsOverToWorkstation()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    addArchives({QStringLiteral("Mensa.eur"), QStringLiteral("BUONI 2024.EUR"), QStringLiteral("Alfa.eur")});
    openFromStart();
    clickEntry(lista->lstFiles, entry);
    click(lista->btnApri);

    QVERIFY(ui->boxes.isEmpty());
    QVERIFY(biglietti->isVisible());
    QVERIFY(!lista->isVisible());
    QVERIFY(!avvio->isVisible());
    // The two parts are joined without a separator, so folder->path() has to end with one.
    QCOMPARE(SchedeProva::luogo(biglietti->archivio()), folder->path() + entry);
    QCOMPARE(biglietti->lblNome->text(), name);
    // Opening replaces "avvio" with "password" and notes the archive's name without extension;
    // leaveAfterAnEarlierOpen depends on the first of these being undone at the next showing.
    QCOMPARE(lista->lblMemory->text(), QStringLiteral("password"));
    QCOMPARE(lista->lblArchivio->text(), name);
    // Hidden, not gone: the list and its choice are still there.
    QCOMPARE(lista->lstFiles->selectedItems().first()->text(), entry);
}

// Opening takes the button: a double click on an entry may select it but must not go further.
void TstApriArchivio::doubleClickDoesNothing()
{
    addArchives({QStringLiteral("Mensa.eur")});
    openFromStart();
    clickEntry(lista->lstFiles, QStringLiteral("Mensa.eur"), true);
    QVERIFY(lista->isVisible());
    QVERIFY(!biglietti->isVisible());
    QVERIFY(ui->boxes.isEmpty());
    QCOMPARE(lista->lblMemory->text(), QStringLiteral("avvio"));
}

void TstApriArchivio::leaveAfterAnEarlierOpen_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Annulla") << false;
    QTest::newRow("close box") << true;
}

// The first round leaves the traces of an opened archive in the list window. The second leaves
// without opening, and must lead back to the start window, not to the workstation, by the button
// and by the close box alike.
void TstApriArchivio::leaveAfterAnEarlierOpen()
{
    QFETCH(bool, closeBox);
    addArchives({QStringLiteral("Mensa.eur")});
    openFromStart();
    clickEntry(lista->lstFiles, QStringLiteral("Mensa.eur"));
    click(lista->btnApri);
    QVERIFY(biglietti->isVisible());
    // close() answers true only if the window accepted it; the start window then comes back, which
    // the second openFromStart needs.
    QVERIFY(biglietti->close());
    QVERIFY(avvio->isVisible());

    openFromStart();
    clickEntry(lista->lstFiles, QStringLiteral("Mensa.eur"));
    if (closeBox)
        QVERIFY(lista->close());
    else
        click(lista->btnAnnulla);
    QVERIFY(avvio->isVisible());
    QVERIFY(!lista->isVisible());
    QVERIFY(!biglietti->isVisible());
}

void TstApriArchivio::deleteConfirmed()
{
    addArchives({QStringLiteral("Mensa.eur"), QStringLiteral("Cantiere.eur"), QStringLiteral("Alfa.eur")});
    // The settings file and the picture carry the archive's name but must survive: only the .eur
    // file is deleted.
    QVERIFY(SchedeProva::scriviFile(folder->file(QStringLiteral("Mensa.ini")), "[Buono]\r\n"));
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("Logo_Ditta")));
    QVERIFY(SchedeProva::scriviFile(folder->file(QStringLiteral("Logo_Ditta/Mensa_Foto_1.jpg")), "jpeg"));

    openFromStart();
    QCOMPARE(lista->lblCreati->text(), QStringLiteral("Sono stati creati 3 archivi."));
    clickEntry(lista->lstFiles, QStringLiteral("Mensa.eur"));
    // No answer is queued, yet the deletion goes ahead, so the scripted boxes agree by themselves;
    // deleteRefused has to queue its No.
    click(lista->btnElimina);

    QCOMPARE(ui->boxes.size(), 2);
    QCOMPARE(ui->boxes.at(0).kind, Ui::BoxKind::Confirmation);
    QCOMPARE(ui->boxes.at(0).text, kConfermaElimina);
    // Enter alone does not delete: No is the default button.
    QCOMPARE(ui->boxes.at(0).preset, Ui::Answer::No);
    QCOMPARE(ui->boxes.at(1).kind, Ui::BoxKind::Information);
    QCOMPARE(ui->boxes.at(1).text, kEliminato);
    QVERIFY(!QFileInfo::exists(folder->file(QStringLiteral("Mensa.eur"))));
    QCOMPARE(SchedeProva::contenuto(folder->file(QStringLiteral("Mensa.ini")), "<missing>"), QByteArray("[Buono]\r\n"));
    QCOMPARE(SchedeProva::contenuto(folder->file(QStringLiteral("Logo_Ditta/Mensa_Foto_1.jpg")), "<missing>"),
             QByteArray("jpeg"));

    // The list has been filled again after the deletion, so the count drops from 3 to 2 and no
    // neighbour inherits the selection.
    QCOMPARE(entries(lista->lstFiles), (QStringList{QStringLiteral("Alfa.eur"), QStringLiteral("Cantiere.eur")}));
    QCOMPARE(lista->lblCreati->text(), QStringLiteral("Sono stati creati 2 archivi."));
    QVERIFY(lista->lstFiles->selectedItems().isEmpty());
    QCOMPARE(lista->lblMemory->text(), QStringLiteral("avvio"));
    QCOMPARE(lista->lblArchivio->text(), QString());
    QVERIFY(lista->isVisible());
}

void TstApriArchivio::deleteRefused()
{
    addArchives({QStringLiteral("Mensa.eur"), QStringLiteral("Cantiere.eur")});
    openFromStart();
    clickEntry(lista->lstFiles, QStringLiteral("Mensa.eur"));
    // Queued before the click, because the box is asked and answered while the click is still
    // being handled.
    ui->answer(Ui::Answer::No);
    click(lista->btnElimina);

    QCOMPARE(ui->boxes.size(), 1);
    QCOMPARE(ui->boxes.first().kind, Ui::BoxKind::Confirmation);
    QVERIFY(QFileInfo::exists(folder->file(QStringLiteral("Mensa.eur"))));
    QCOMPARE(entries(lista->lstFiles), (QStringList{QStringLiteral("Cantiere.eur"), QStringLiteral("Mensa.eur")}));
    // A refusal leaves the list as it was, selection included, whereas a confirmed deletion clears
    // it even when it fails.
    QCOMPARE(lista->lstFiles->selectedItems().size(), 1);
    QCOMPARE(lista->lstFiles->selectedItems().first()->text(), QStringLiteral("Mensa.eur"));
    QCOMPARE(lista->lblCreati->text(), QStringLiteral("Sono stati creati 2 archivi."));
}

void TstApriArchivio::deleteFails()
{
    addArchives({QStringLiteral("Mensa.eur"), QStringLiteral("Cantiere.eur")});
    openFromStart();
    clickEntry(lista->lstFiles, QStringLiteral("Mensa.eur"));
    // Behind the list's back the archive became a folder, which a file deletion cannot remove.
    QVERIFY(QFile::remove(folder->file(QStringLiteral("Mensa.eur"))));
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("Mensa.eur")));
    click(lista->btnElimina);

    QCOMPARE(ui->boxes.size(), 2);
    QCOMPARE(ui->boxes.at(0).kind, Ui::BoxKind::Confirmation);
    QCOMPARE(ui->boxes.at(1).kind, Ui::BoxKind::Error);
    const QString text = ui->boxes.at(1).text;
    QVERIFY2(text.startsWith(kNonEliminato), qPrintable(text));
    // The reason added after the fixed beginning is not compared word for word; it only has to be
    // there.
    QVERIFY2(text.size() > kNonEliminato.size(), qPrintable(text));
    QVERIFY(QFileInfo(folder->file(QStringLiteral("Mensa.eur"))).isDir());
    // Filled again from what is really there.
    QCOMPARE(entries(lista->lstFiles), QStringList{QStringLiteral("Cantiere.eur")});
    // Mensa.eur is a folder now and no longer counts, so the total goes from 2 to 1 although the
    // deletion failed.
    QCOMPARE(lista->lblCreati->text(), QStringLiteral("Sono stati creati 1 archivi."));
    QVERIFY(lista->lstFiles->selectedItems().isEmpty());
    QVERIFY(lista->isVisible());
}

// Shows the list once with a readable folder and once with a missing one. The second showing
// empties the list without raising a box.
void TstApriArchivio::unreadableFolderOnShowIsSilent()
{
    addArchives({QStringLiteral("Mensa.eur")});
    openFromStart();
    QCOMPARE(lista->lblCreati->text(), QStringLiteral("Sono stati creati 1 archivi."));
    click(lista->btnAnnulla);

    const QString programFolder = folder->path();
    // Names a folder that was never created, so reading it fails.
    ProgramFolder::setOverride(programFolder + QStringLiteral("mancante"));
    openFromStart();
    // Put back before the checks, since a failed one leaves the test at once and would skip this
    // step.
    ProgramFolder::setOverride(programFolder);
    QCOMPARE(lista->lstFiles->count(), 0);
    // The sentence still shows the 1 from the first showing: it is rewritten only when the folder
    // could be read.
    QCOMPARE(lista->lblCreati->text(), QStringLiteral("Sono stati creati 1 archivi."));
    QVERIFY(ui->boxes.isEmpty());
}

// Follows one archive through four windows: start, creation, list and workstation. The first visit
// to the list matters, as the second must show the new archive and not the earlier entries.
void TstApriArchivio::roadFromStartToNewArchive()
{
    addArchives({QStringLiteral("Cantiere.eur")});
    openFromStart();
    QCOMPARE(lista->lblCreati->text(), QStringLiteral("Sono stati creati 1 archivi."));
    click(lista->btnAnnulla);

    TfrmCreaArchivio *crea = pages->windows().frmCreaArchivio;
    click(avvio->btnApp01);
    QVERIFY(crea->isVisible());
    // The blanks around the name are typed on purpose: the file must come out as "Mensa.eur".
    typeText(crea->txtFile, QStringLiteral(" Mensa "));
    click(crea->btnApplica);
    // Only the first 40 characters are compared, which stops within a word; the rest of the
    // message is left open.
    QCOMPARE(ui->lastText().left(40), QStringLiteral("Il file relativo al nuovo archivio è sta"));
    QVERIFY(avvio->isVisible());
    QVERIFY(!crea->isVisible());

    openFromStart();
    QCOMPARE(entries(lista->lstFiles), (QStringList{QStringLiteral("Cantiere.eur"), QStringLiteral("Mensa.eur")}));
    QCOMPARE(lista->lblCreati->text(), QStringLiteral("Sono stati creati 2 archivi."));
    clickEntry(lista->lstFiles, QStringLiteral("Mensa.eur"));
    click(lista->btnApri);

    QVERIFY(biglietti->isVisible());
    QCOMPARE(SchedeProva::luogo(biglietti->archivio()), folder->file(QStringLiteral("Mensa.eur")));
    QCOMPARE(biglietti->lblNome->text(), QStringLiteral("Mensa"));
    // Opening alone must not write to the file, which still has the size of 0 it was created with.
    QCOMPARE(QFileInfo(SchedeProva::luogo(biglietti->archivio())).size(), 0);
    // An empty card on the new archive.
    QCOMPARE(biglietti->lblPosizione->text(), QString());
    QCOMPARE(biglietti->txtAcquirente->text(), QString());
    // The one box is the notice of the creation; opening added none.
    QCOMPARE(ui->boxes.size(), 1);
}

// With the archives in the folder there is nothing to move: the two moves
// are neither shown nor reached by their keys.
void TstApriArchivio::noMovesOnFiles()
{
    addArchives({QStringLiteral("Mensa.eur")});
    openFromStart();
    QVERIFY(!lista->panTrasferimenti->isVisible());
    // Looks through every label of the window, so a move offered outside the panel would be
    // noticed too. Hidden labels may keep their text.
    for (QLabel *label : lista->findChildren<QLabel *>())
        QVERIFY2(!label->isVisible() || !label->text().contains(QStringLiteral("Trasferisci")), qPrintable(label->text()));
    clickEntry(lista->lstFiles, QStringLiteral("Mensa.eur"));
    lista->activateWindow();
    // Keyboard shortcuts work only in the active window; without this wait the keys below could do
    // nothing and the test would pass for the wrong reason.
    QVERIFY(QTest::qWaitForWindowActive(lista));
    QTest::keyClick(lista->lstFiles, Qt::Key_S, Qt::AltModifier);
    QTest::keyClick(lista->lstFiles, Qt::Key_C, Qt::AltModifier);
    QVERIFY(ui->boxes.isEmpty());
    QVERIFY(ui->dialogTitles.isEmpty());
    // The folder is compared as a whole, hidden files included, so a file left by a move would
    // show up.
    QCOMPARE(folderContents(folder->path()), QStringList{QStringLiteral("Mensa.eur")});
}

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is declared in this source file and not in a header.
QTEST_MAIN(TstApriArchivio)
#include "tst_apriarchivio.moc"
