// The keyboard paths through the program: pictures reached with Tab and
// pressed with Space or Enter, the start window's tiles, the archive windows'
// buttons, and the workstation's shortcuts.
#include "app/Avvio.h"
#include "app/PageWindows.h"
#include "app/PictureButton.h"
#include "archive/Archivio.h"
#include "archives_ui/ApriArchivio.h"
#include "archives_ui/CreaArchivio.h"
#include "export_ui/ExpBiglietti.h"
#include "workstation/Biglietti.h"

#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "support/SchedeProva.h"
#include "archive/ArchivioFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QTableView>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Shows a page window and waits until it has the keyboard.
bool showActive(QWidget *window)
{
    // The cast is unchecked, so the caller must pass a PageWindow. Another QWidget would compile
    // and then behave unpredictably.
    static_cast<PageWindow *>(window)->showPage();
    // The key tests need an active window, because QApplication::focusWidget() gives null while no
    // window of the program has the keyboard.
    return QTest::qWaitForWindowActive(window);
}

}

// Many of the tests create an archive named "Mensa" and count the dialogs from one, so they rely
// on init() building a new folder, a new script and new windows. Qt Test calls init() and
// cleanup() around each data row, not once per test function.
class tst_Tastiera : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pictureButtonKeys_data();
    void pictureButtonKeys();
    void startTiles_data();
    void startTiles();
    void createArchiveByKeyboard();
    void openArchiveByKeyboard();
    void workstationShortcuts_data();
    void workstationShortcuts();
    void saveKeepsFocusOnCheckBox();
    void escapeLeavesWindowsOpen_data();
    void escapeLeavesWindowsOpen();
    void escapeInExportEndsCellEditOnly();
    void toolBarKeys_data();
    void toolBarKeys();
    void tabLeavesExportGrid();

private:
    // Members are destroyed from the last to the first, so the windows still go first and the
    // folder last if cleanup() has not run.
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<ScriptedUi> m_ui;
    std::unique_ptr<PageWindowsFixture> m_pages;
};

void tst_Tastiera::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    m_ui = std::make_unique<ScriptedUi>();
    m_pages = std::make_unique<PageWindowsFixture>();
}

void tst_Tastiera::cleanup()
{
    // The windows go while the scripted dialogs and the folder still exist, so that nothing a
    // window does while it is destroyed finds them gone.
    m_pages.reset();
    m_ui.reset();
    m_folder.reset();
}

// "clicks" is how many times clicked() must be emitted for one key press. A plain Space, Return or
// keypad Enter gives 1; Space with Ctrl and a letter give 0. The last row is about the Tab chain
// instead: the picture is skipped, so the Space goes elsewhere.
void tst_Tastiera::pictureButtonKeys_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("clicks");
    QTest::newRow("space") << true << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
    QTest::newRow("return") << true << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
    QTest::newRow("keypad enter") << true << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
    QTest::newRow("ctrl+space") << true << int(Qt::Key_Space) << int(Qt::ControlModifier) << 0;
    QTest::newRow("a letter") << true << int(Qt::Key_A) << int(Qt::NoModifier) << 0;
    QTest::newRow("picture left out of the Tab chain") << false << int(Qt::Key_Space) << int(Qt::NoModifier) << 0;
}

void tst_Tastiera::pictureButtonKeys()
{
    QFETCH(bool, reachable);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, clicks);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit(&window);
    auto *picture = new PictureButton(&window);
    picture->setText(QStringLiteral("Apri"));
    picture->setKeyboardReachable(reachable);
    layout->addWidget(edit);
    layout->addWidget(picture);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QSignalSpy clicked(picture, &PictureButton::clicked);

    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(picture->hasFocus(), reachable);
    // The key goes to whatever has the focus, not to the picture. In the row with the picture left
    // out, the line edit is the only stop in the window, so Tab leaves the focus there, the Space
    // is typed into it and the count stays 0.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicked.count(), clicks);
}

// "tabs" counts the presses of Tab from the first tile, so 0 stays on it and 1 reaches the second.
// The titles begin with a blank, which is part of the text compared.
void tst_Tastiera::startTiles_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QString>("opens");
    QTest::newRow("first tile") << 0 << QStringLiteral(" Velmora - Creazione nuovo archivio");
    QTest::newRow("second tile") << 1 << QStringLiteral(" Velmora - Emissione Buoni");
}

void tst_Tastiera::startTiles()
{
    QFETCH(int, tabs);
    QFETCH(QString, opens);
    PageWindows &pages = m_pages->windows();
    QVERIFY(showActive(pages.frmAvvio));
    // The first tile must have the focus without any Tab, or the counts in the data would be off
    // by one.
    QCOMPARE(QApplication::focusWidget(), pages.frmAvvio->btnApp01);
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!pages.frmAvvio->isVisible());
    // The window expected follows from the title: one that contains "Creazione" means
    // frmCreaArchivio, any other frmApriArchivio. The casts give both branches the one type that
    // the conditional operator needs.
    QWidget *shown = opens.contains(QLatin1String("Creazione")) ? static_cast<QWidget *>(pages.frmCreaArchivio)
                                                                : static_cast<QWidget *>(pages.frmApriArchivio);
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->windowTitle(), opens);
}

// Name, Tab past "Annulla" to "Applica e chiudi", Space: the archive exists.
void tst_Tastiera::createArchiveByKeyboard()
{
    PageWindows &pages = m_pages->windows();
    QVERIFY(showActive(pages.frmCreaArchivio));
    QCOMPARE(QApplication::focusWidget(), pages.frmCreaArchivio->txtFile);
    QTest::keyClicks(pages.frmCreaArchivio->txtFile, QStringLiteral("Mensa"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Checking each stop pins the Tab order. This button comes first, so a Space pressed one Tab
    // too early would not create the archive.
    QCOMPARE(QApplication::focusWidget(), pages.frmCreaArchivio->btnAnnulla);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), pages.frmCreaArchivio->btnApplica);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(QFile::exists(TArchivio::pathFor(QStringLiteral("Mensa"))));
    QVERIFY(!pages.frmCreaArchivio->isVisible());
}

// The list has the keyboard: Space picks the line under the cursor, Tab
// reaches "Apri archivio", Space opens the workstation on it.
void tst_Tastiera::openArchiveByKeyboard()
{
    TArchivio::Crea(QStringLiteral("Mensa"));
    PageWindows &pages = m_pages->windows();
    QVERIFY(showActive(pages.frmApriArchivio));
    QCOMPARE(QApplication::focusWidget(), pages.frmApriArchivio->lstFiles);
    // Nothing is selected when the window opens, so the one selected line found after Space comes
    // from the key.
    QVERIFY(pages.frmApriArchivio->lstFiles->selectedItems().isEmpty());
    QTest::keyClick(pages.frmApriArchivio->lstFiles, Qt::Key_Space);
    QCOMPARE(pages.frmApriArchivio->lstFiles->selectedItems().size(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), pages.frmApriArchivio->btnApri);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(m_ui->boxes.isEmpty());
    QVERIFY(pages.frmBiglietti->isVisible());
    QCOMPARE(pages.frmBiglietti->lblNome->text(), QStringLiteral("Mensa"));
}

void tst_Tastiera::workstationShortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("caption");
    QTest::newRow("ctrl+f finds") << int(Qt::Key_F) << int(Qt::ControlModifier)
                                  << QStringLiteral(" Trova buoni pasto in archivio");
    QTest::newRow("ctrl+p prints") << int(Qt::Key_P) << int(Qt::ControlModifier)
                                   << QStringLiteral(" Stampa buono pasto");
    QTest::newRow("ctrl+e exports") << int(Qt::Key_E) << int(Qt::ControlModifier)
                                    << QStringLiteral(" Esporta archivio buoni pasto in Excel");
    QTest::newRow("f1 helps") << int(Qt::Key_F1) << int(Qt::NoModifier)
                              << QStringLiteral(" Guida all'utilizzo del software");
}

void tst_Tastiera::workstationShortcuts()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, caption);
    TArchivio::Crea(QStringLiteral("Mensa"));
    TfrmBiglietti *ws = m_pages->windows().frmBiglietti;
    // The workstation takes ownership of the archive object, so a new one is made for each row.
    // This skips the opening window and starts with an empty archive.
    ws->affidaArchivio(std::make_unique<ArchivioFile>(TArchivio::pathFor(QStringLiteral("Mensa")), QStringLiteral("Mensa")));
    QVERIFY(showActive(ws));
    // Sent to the focused widget rather than to the window, so the shortcut has to work from where
    // the user is typing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_ui->dialogTitles, QList<QString>{caption});
}

// Ctrl+S pressed on the check box leaves the keyboard on the check box, so
// that the next key still does what the user expects.
void tst_Tastiera::saveKeepsFocusOnCheckBox()
{
    const QString path = TArchivio::pathFor(QStringLiteral("Mensa"));
    // Builds a list whose entry at index Incassato is incassatoNo(): the constructor puts "x" in
    // all the entries before it, and the append lands on that index. If the index were 3, entries
    // 0 to 2 would be "x" and entry 3 the text.
    QStringList testi(TScheda::Incassato, QStringLiteral("x"));
    testi.append(incassatoNo());
    SchedeProva::accoda(path, {SchedeProva::inOrdine(testi)});
    TfrmBiglietti *ws = m_pages->windows().frmBiglietti;
    ws->affidaArchivio(std::make_unique<ArchivioFile>(path, QStringLiteral("Mensa")));
    QVERIFY(showActive(ws));
    // Brings up the stored record, and the label then has to say position 1. This ties the save
    // below to the record that is read back at the end.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(ws->lblPosizione->text(), QStringLiteral("1"));
    ws->chkPagato->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ws->chkPagato, Qt::Key_Space);
    QTest::keyClick(ws->chkPagato, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_ui->lastText(), QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio."));
    QCOMPARE(QApplication::focusWidget(), ws->chkPagato);
    // Read from the file, not from the window, so it shows both that Space changed the box and
    // that the save reached the disk.
    QCOMPARE(SchedeProva::leggiScheda(path, 1)[TScheda::Incassato], incassatoSi());
}

// The export, print and preview windows close through their own buttons only.
void tst_Tastiera::escapeLeavesWindowsOpen_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("export") << QStringLiteral("esporta");
    QTest::newRow("print") << QStringLiteral("stampa");
    QTest::newRow("preview") << QStringLiteral("anteprima");
}

void tst_Tastiera::escapeLeavesWindowsOpen()
{
    QFETCH(QString, window);
    TArchivio::Crea(QStringLiteral("Mensa"));
    TfrmBiglietti *ws = m_pages->windows().frmBiglietti;
    ws->affidaArchivio(std::make_unique<ArchivioFile>(TArchivio::pathFor(QStringLiteral("Mensa")), QStringLiteral("Mensa")));
    QVERIFY(showActive(ws));
    // Starts false and changes only after the keys have been sent, so a window that never opens or
    // never becomes active fails the test too.
    bool stillOpen = false;
    m_ui->onDialog([&stillOpen](QDialog *dialog) {
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Esc is sent twice, with events processed after each: a child that has the focus may take
        // the first one for itself, and the second then comes to the window.
        for (int i = 0; i < 2; ++i) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
            QTest::keyClick(target, Qt::Key_Escape);
            QApplication::processEvents();
        }
        // result() is Rejected also before a dialog has finished, so the visibility tells open
        // from cancelled, and the result only excludes an accepted one.
        stillOpen = dialog->isVisible() && dialog->result() == QDialog::Rejected;
        // The third Esc goes straight to the dialog, so no child can take it first, and the window
        // must still stay open.
        QTest::keyClick(dialog, Qt::Key_Escape);
        stillOpen = stillOpen && dialog->isVisible();
    });
    if (window == QLatin1String("esporta"))
        ws->cmdExcel->click();
    else if (window == QLatin1String("stampa"))
        ws->cmdStampa->click();
    else
        ws->cmdAnteprima->click();
    QCOMPARE(m_ui->dialogTitles.size(), 1);
    QVERIFY2(stillOpen, qPrintable(m_ui->dialogTitles.first()));
}

// Esc while a cell of the export grid is being edited drops the edit and
// nothing more; a second Esc does nothing either.
void tst_Tastiera::escapeInExportEndsCellEditOnly()
{
    const QString path = TArchivio::pathFor(QStringLiteral("Mensa"));
    SchedeProva::accoda(path, {SchedeProva::scheda({{TScheda::Beneficiario, QStringLiteral("Rossi")}})});
    TfrmBiglietti *ws = m_pages->windows().frmBiglietti;
    ws->affidaArchivio(std::make_unique<ArchivioFile>(path, QStringLiteral("Mensa")));
    QVERIFY(showActive(ws));
    m_ui->onDialog([](QDialog *dialog) {
        auto *exp = static_cast<TfrmExpBiglietti *>(dialog);
        QVERIFY(QTest::qWaitForWindowActive(exp));
        // Row 0, column 8 is the cell that shows the Beneficiario of the only record, as the
        // comparison with "Rossi" further down confirms.
        const QModelIndex cell = exp->grdRecords->model()->index(0, 8);
        exp->grdRecords->setFocus();
        exp->grdRecords->setCurrentIndex(cell);
        // edit() opens the view's own editor, and indexWidget() returns that editor while it is
        // open. The same call giving null later is the sign that the editing has ended.
        exp->grdRecords->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(exp->grdRecords->indexWidget(cell));
        QVERIFY(editor);
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("xyz"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
        QVERIFY(!exp->grdRecords->indexWidget(cell));
        QCOMPARE(cell.data().toString(), QStringLiteral("Rossi"));
        QVERIFY(exp->isVisible());
        // With the editor gone this Esc has no edit left to end, so it is the one that could reach
        // the window and close it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        QVERIFY(exp->isVisible());
    });
    ws->cmdExcel->click();
    // The other checks are inside the callback, so without this one a window that never opened
    // would let the test pass.
    QCOMPARE(m_ui->dialogTitles.size(), 1);
}


// Every button of the workstation's tool bar, and the WhatsApp one, has a key
// that presses it from wherever the keyboard is in the window, and its tool
// tip names that key.
void tst_Tastiera::toolBarKeys_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("shown");
    QTest::newRow("exit") << QStringLiteral("cmdEsci") << int(Qt::Key_Q) << int(Qt::ControlModifier)
                          << QStringLiteral("(Ctrl+Q)");
    QTest::newRow("preview") << QStringLiteral("cmdAnteprima") << int(Qt::Key_P)
                             << int(Qt::ControlModifier | Qt::ShiftModifier) << QStringLiteral("(Ctrl+Maiusc+P)");
    QTest::newRow("unpaid") << QStringLiteral("cmdNonPagati") << int(Qt::Key_D) << int(Qt::ControlModifier)
                            << QStringLiteral("(Ctrl+D)");
    QTest::newRow("value summary") << QStringLiteral("cmdRiepilogoValori") << int(Qt::Key_R)
                                   << int(Qt::ControlModifier) << QStringLiteral("(Ctrl+R)");
    QTest::newRow("whatsapp") << QStringLiteral("btnWhatsApp") << int(Qt::Key_W) << int(Qt::ControlModifier)
                              << QStringLiteral("(Ctrl+W)");
}

void tst_Tastiera::toolBarKeys()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, shown);
    TArchivio::Crea(QStringLiteral("Mensa"));
    TfrmBiglietti *ws = m_pages->windows().frmBiglietti;
    ws->affidaArchivio(std::make_unique<ArchivioFile>(TArchivio::pathFor(QStringLiteral("Mensa")), QStringLiteral("Mensa")));
    QVERIFY(showActive(ws));
    // Maps the names in the data to the buttons. cmdRiepilogoValori is found by its object name
    // among the window's children, which gives null if there is none. A name missing from the map
    // gives null too, and the check below stops on both.
    const QHash<QString, PictureButton *> buttons = {
        {QStringLiteral("cmdEsci"), ws->cmdEsci},
        {QStringLiteral("cmdAnteprima"), ws->cmdAnteprima},
        {QStringLiteral("cmdNonPagati"), ws->cmdNonPagati},
        {QStringLiteral("btnWhatsApp"), ws->btnWhatsApp},
        {QStringLiteral("cmdRiepilogoValori"), ws->findChild<PictureButton *>(QStringLiteral("cmdRiepilogoValori"))}};
    PictureButton *target = buttons.value(button);
    QVERIFY2(target, qPrintable(button));
    QVERIFY2(target->toolTip().endsWith(shown), qPrintable(target->toolTip()));
    // Pressed from the first field of the card, which has the keyboard.
    QWidget *field = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit *>(field));
    QSignalSpy pressedByKey(target, &PictureButton::clicked);
    QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(pressedByKey.size(), 1);
}

// Tab leaves the export grid for the controls after it (the arrows move
// between its cells), and Shift+Tab comes back to it.
void tst_Tastiera::tabLeavesExportGrid()
{
    const QString path = TArchivio::pathFor(QStringLiteral("Mensa"));
    SchedeProva::accoda(path, {SchedeProva::scheda({{TScheda::Beneficiario, QStringLiteral("Rossi")}}),
                               SchedeProva::scheda({{TScheda::Beneficiario, QStringLiteral("Bianchi")}})});
    TfrmBiglietti *ws = m_pages->windows().frmBiglietti;
    ws->affidaArchivio(std::make_unique<ArchivioFile>(path, QStringLiteral("Mensa")));
    QVERIFY(showActive(ws));
    QStringList reached;
    m_ui->onDialog([&reached](QDialog *dialog) {
        auto *exp = static_cast<TfrmExpBiglietti *>(dialog);
        QVERIFY(QTest::qWaitForWindowActive(exp));
        exp->grdRecords->setFocus(Qt::TabFocusReason);
        exp->grdRecords->setCurrentIndex(exp->grdRecords->model()->index(0, 0));
        QTest::keyClick(exp->grdRecords, Qt::Key_Right);
        QCOMPARE(exp->grdRecords->currentIndex().column(), 1);
        // Round the window once: every control is reached and the grid again.
        for (int i = 0; i < 8 && reached.size() < 6; ++i) {
            // The walk stops when the grid comes back. The limits of eight presses and six names
            // end it if Tab never returns there. The four controls checked below and then the grid
            // make five names, within both.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            reached << (now ? now->objectName() : QStringLiteral("(none)"));
            if (now == exp->grdRecords)
                break;
        }
        QTest::keyClick(exp->cmdEsci, Qt::Key_Space);
    });
    ws->cmdExcel->click();
    // last() further down needs a list with entries, so the size is checked first. The names
    // reached, joined by blanks, serve as the failure text.
    QVERIFY2(reached.size() >= 4, qPrintable(reached.join(QLatin1Char(' '))));
    for (const char *name : {"cboFormato", "cmdEsporta", "cmdGuida", "cmdEsci"})
        QVERIFY2(reached.contains(QLatin1String(name)), qPrintable(reached.join(QLatin1Char(' '))));
    QCOMPARE(reached.last(), QStringLiteral("grdRecords"));
}

QTEST_MAIN(tst_Tastiera)
#include "tst_tastiera.moc"
