/*
 * Drives the window that creates a new archive with simulated typing and clicks, and checks the
 * three things a user would notice: the message shown, the files on disk and the window left open.
 * Before each test or data row, init() builds a fresh temporary program folder, scripted message
 * boxes and the page windows; cleanup() takes them down in the opposite order. Nearly all tests
 * enter through openFromStart(), because focus and the empty field depend on the window being
 * shown from the start page. They then fill in the name, usually press Applica, and compare the
 * folder listing with the expected one.
 */
#include "ArchiviTest.h"

#include "app/Avvio.h"
#include "archive/Archivio.h"
#include "archive/LogoStore.h"
#include "platform/FileSystem.h"
#include "core/DatiBuono.h"
#include "archives_ui/ApriArchivio.h"
#include "archives_ui/CreaArchivio.h"
#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "text/TextRules.h"
#include "support/SchedeProva.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace ArchiviTest;

namespace {
// This text, kNomeUsato and kCreato are compared with the whole box text, including the \r\n line
// breaks.
const QString kNomeMancante = QStringLiteral(
    "Attenzione: per creare un nuovo archivio è necessario indicare il suo nome.");
const QString kNomeUsato = QStringLiteral(
    "Attenzione: il nome dell'archivio indicato è già stato utilizzato in precedenza.\r\n\r\n"
    "Inserire un nome diverso oppure, se si desidera gestire i buoni pasto relativi a un archivio già creato, "
    "premere il pulsante Emissione buoni.");
const QString kCreato = QStringLiteral(
    "Il file relativo al nuovo archivio è stato creato con successo.\r\n\r\n"
    "E' ora possibile visualizzarlo nell'elenco degli archivi esistenti premendo il pulsante Emissione buoni.");
// Only the beginning of the error message; the reason that follows varies, so the tests check that
// it is there and not what it says.
const QString kNonCreato = QStringLiteral("Impossibile creare il file del nuovo archivio.\r\n\r\n");
// The 13 characters the name field drops. The vertical bar is not among them, and a row of
// typedCharacters_data() expects it to be kept.
const QString kRifiutati = QStringLiteral("\"*/:<>?\\\u00B0\u00C7\u00D1\u00E7\u00F1");
}

// QTest pairs each slot with the one of the same name ending in _data and runs it once per row.
// init() and cleanup() surround every row, so rows share no files or windows.
class TstCreaArchivio : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstLookBeforeAnyShow();
    void focusChangesTheLook();
    void eachShowStartsEmptyWithFocus();
    void typedCharacters_data();
    void typedCharacters();
    void textFromOutsideLosesRefusedCharacters_data();
    void textFromOutsideLosesRefusedCharacters();
    void lengthLimit_data();
    void lengthLimit();
    void longNames_data();
    void longNames();
    void enterDoesNothing();
    void apply_data();
    void apply();
    void nameTheFileSystemCannotTake_data();
    void nameTheFileSystemCannotTake();
    void leaving_data();
    void leaving();

private:
    // Declared outside the slots section, so QTest does not run it as a test.
    void openFromStart();

    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<ScriptedUi> ui;
    std::unique_ptr<PageWindowsFixture> pages;
    // Both pointers are borrowed from the windows owned by pages; they are valid from init() until
    // cleanup() resets it.
    TfrmCreaArchivio *crea = nullptr;
    TfrmAvvio *avvio = nullptr;
};

void TstCreaArchivio::init()
{
    // The folder and the scripted boxes come first, so that they are already in place when the
    // windows are built.
    folder = std::make_unique<TempProgramFolder>();
    ui = std::make_unique<ScriptedUi>();
    pages = std::make_unique<PageWindowsFixture>();
    crea = pages->windows().frmCreaArchivio;
    avvio = pages->windows().frmAvvio;
}

void TstCreaArchivio::cleanup()
{
    // The windows go first, while the folder and the scripted boxes they may use still exist.
    pages.reset();
    ui.reset();
    folder.reset();
}

void TstCreaArchivio::openFromStart()
{
    avvio->showPage();
    click(avvio->btnApp01);
    QVERIFY(crea->isVisible());
    QVERIFY(!avvio->isVisible());
    // Keyboard focus belongs to the active window, so without this wait the focus checks and typed
    // keys could run too early.
    QVERIFY(QTest::qWaitForWindowActive(crea));
}

void TstCreaArchivio::firstLookBeforeAnyShow()
{
    // Read without opening the window, so the unfocused look must already be set when the window
    // is built.
    const QString style = crea->txtFile->styleSheet();
    QVERIFY2(style.contains(QLatin1String("background-color: #F0F8FF")), qPrintable(style));
    QVERIFY(style.contains(QLatin1String("border: 2px solid #87CEEB")));
}

void TstCreaArchivio::focusChangesTheLook()
{
    openFromStart();
    QVERIFY(crea->txtFile->hasFocus());
    QVERIFY2(crea->txtFile->styleSheet().contains(QLatin1String("background-color: #FFFF00")),
             qPrintable(crea->txtFile->styleSheet()));
    QVERIFY(crea->txtFile->styleSheet().contains(QLatin1String("#87CEEB")));
    // Losing focus must bring back the pale background, while the border colour stays the same in
    // both states.
    crea->txtFile->clearFocus();
    QVERIFY(crea->txtFile->styleSheet().contains(QLatin1String("background-color: #F0F8FF")));
    QVERIFY(crea->txtFile->styleSheet().contains(QLatin1String("#87CEEB")));
}

void TstCreaArchivio::eachShowStartsEmptyWithFocus()
{
    openFromStart();
    typeText(crea->txtFile, QStringLiteral("Mensa"));
    QCOMPARE(crea->txtFile->text(), QStringLiteral("Mensa"));
    click(crea->btnAnnulla);
    QVERIFY(avvio->isVisible());
    QVERIFY(!crea->isVisible());

    // The name abandoned with Annulla must not reappear when the same window is shown again.
    openFromStart();
    QCOMPARE(crea->txtFile->text(), QString());
    QVERIFY(crea->txtFile->hasFocus());
    QVERIFY(ui->boxes.isEmpty());
}

void TstCreaArchivio::typedCharacters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // One row per refused character, named by its code point, for example "refused U+002A" for the
    // asterisk. The letters on both sides show that only that character is lost and typing goes on
    // after it.
    for (QChar c : kRifiutati)
        QTest::addRow("refused U+%04X", c.unicode()) << QStringLiteral("ab") + c + QStringLiteral("cd")
                                                    << QStringLiteral("abcd");
    QTest::newRow("vertical bar") << QStringLiteral("ab|cd") << QStringLiteral("ab|cd");
    // Blanks at the ends stay in the field; they are trimmed only when the name is applied.
    QTest::newRow("accents and blanks") << QStringLiteral(" Città è ") << QStringLiteral(" Città è ");
    QTest::newRow("dots") << QStringLiteral("a.b..c") << QStringLiteral("a.b..c");
}

void TstCreaArchivio::typedCharacters()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    openFromStart();
    typeText(crea->txtFile, typed);
    QCOMPARE(crea->txtFile->text(), expected);
}

void TstCreaArchivio::textFromOutsideLosesRefusedCharacters_data()
{
    // The three ways bypass key-by-key typing, so the filter has to act on whole strings as well.
    QTest::addColumn<QString>("way");
    QTest::newRow("pasted with Ctrl+V") << QStringLiteral("paste");
    QTest::newRow("inserted (drop)") << QStringLiteral("insert");
    QTest::newRow("set by code") << QStringLiteral("set");
}

void TstCreaArchivio::textFromOutsideLosesRefusedCharacters()
{
    QFETCH(QString, way);
    openFromStart();
    typeText(crea->txtFile, QStringLiteral("AZ"));
    // The cursor stands between A and Z, so the text is inserted in the middle and both letters
    // must survive around it.
    crea->txtFile->setCursorPosition(1);
    // Every refused character, among them both separators and the control
    // characters a file name would hide, around a parent reference.
    const QString outside = QStringLiteral("../x") + kRifiutati + QStringLiteral("\t\n\r\x7f..\\y|z");
    if (way == QLatin1String("paste")) {
        QApplication::clipboard()->setText(outside);
        QTest::keyClick(crea->txtFile, Qt::Key_V, Qt::ControlModifier);
    } else if (way == QLatin1String("insert")) {
        crea->txtFile->insert(outside);
    } else {
        // setText replaces everything, so A and Z are added by hand to reach the same expected
        // result.
        crea->txtFile->setText(QStringLiteral("A") + outside + QStringLiteral("Z"));
    }
    // "../x" becomes "..x", the refused and control characters vanish, and "..\y|z" becomes
    // "..y|z". These 8 characters sit between A and Z; inserted at position 1, they leave the
    // cursor at 1 + 8 = 9.
    QCOMPARE(crea->txtFile->text(), QStringLiteral("A..x..y|zZ"));
    if (way != QLatin1String("set"))
        QCOMPARE(crea->txtFile->cursorPosition(), 9);

    // What is left is an ordinary name in the program folder.
    click(crea->btnApplica);
    // With both separators gone the dots are plain characters, so the only new file is directly in
    // the program folder.
    QCOMPARE(folderContents(folder->path()), QStringList{QStringLiteral("A..x..y|zZ.eur")});
}

void TstCreaArchivio::lengthLimit_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // The field holds at most 250 characters: the first row reaches the limit, the second shows
    // that one more key is ignored.
    QTest::newRow("249 + 1 typed") << 249 << 250;
    QTest::newRow("250 + 1 typed") << 250 << 250;
}

void TstCreaArchivio::lengthLimit()
{
    QFETCH(int, before);
    QFETCH(int, after);
    openFromStart();
    crea->txtFile->setText(QString(before, QLatin1Char('n')));
    // Moves to the end without selecting, so the typed letter is added and replaces nothing.
    crea->txtFile->end(false);
    typeText(crea->txtFile, QStringLiteral("m"));
    QCOMPARE(crea->txtFile->text().size(), after);

    // A name this long leaves no room for the names of its companion files.
    click(crea->btnApplica);
    QCOMPARE(folderContents(folder->path()), QStringList());
    QCOMPARE(ui->boxes.size(), 1);
    QCOMPARE(ui->boxes.first().kind, Ui::BoxKind::Warning);
}

void TstCreaArchivio::longNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // The limit counts UTF-8 bytes, not letters. 235 plain letters make 235 bytes and pass, 236
    // fail; an accented letter takes two bytes, so 117 make 234 and pass, while 118 make 236 and
    // fail.
    QTest::newRow("235 letters") << QString(235, QLatin1Char('n')) << true;
    QTest::newRow("236 letters") << QString(236, QLatin1Char('n')) << false;
    QTest::newRow("248 letters") << QString(248, QLatin1Char('n')) << false;
    QTest::newRow("117 accented letters") << QString(117, QChar(0x00E9)) << true;
    QTest::newRow("118 accented letters") << QString(118, QChar(0x00E9)) << false;
    // This row just fits the field's 250 characters but needs 500 bytes, so the field limit alone
    // would not stop it.
    QTest::newRow("250 accented letters") << QString(250, QChar(0x00E9)) << false;
}

// Every name the window accepts gives an archive whose records, defaults
// and logos (up to the highest position) can all be written; a longer one
// is refused with a warning that says so.
void TstCreaArchivio::longNames()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    openFromStart();
    crea->txtFile->setText(typed);
    click(crea->btnApplica);
    QCOMPARE(ui->boxes.size(), 1);
    if (!accepted) {
        QCOMPARE(ui->boxes.first().kind, Ui::BoxKind::Warning);
        QVERIFY2(ui->lastText().contains(QStringLiteral("troppo lungo")), qPrintable(ui->lastText()));
        QCOMPARE(folderContents(folder->path()), QStringList());
        QVERIFY(crea->isVisible());
        // A refused name stays in the field to be shortened.
        QCOMPARE(crea->txtFile->text(), typed);
        return;
    }
    QCOMPARE(ui->lastText(), kCreato);
    const QString path = TArchivio::pathFor(typed);
    // Appending and then overwriting covers both ways of writing a record. Positions start at 1,
    // so the second write replaces the record just added and Bianchi is read back.
    TArchivio a;
    a.Apri(path);
    TScheda s;
    s[TScheda::Dipendente] = QStringLiteral("Rossi");
    a.AccodaScheda(s);
    s[TScheda::Dipendente] = QStringLiteral("Bianchi");
    a.ScriviScheda(1, s);
    a.Chiudi();
    QCOMPARE(SchedeProva::leggiScheda(path, 1)[TScheda::Dipendente], QStringLiteral("Bianchi"));
    ScriviDatiBuono(FileDatiBuono(typed), DatiBuono{QStringLiteral("01/01/2026"), QString(), QString(), QString(), QString()});
    QCOMPARE(LeggiDatiBuono(FileDatiBuono(typed)).inizio, QStringLiteral("01/01/2026"));
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // The position becomes part of what has to fit: this one has ten digits, against the single
    // digit of the next call.
    QVERIFY(LogoStore::save(typed, QStringLiteral("2147483646"), logo));
    QVERIFY(LogoStore::save(typed, QStringLiteral("1"), logo));
    // The journal and the name it is set aside under fit as well.
    QVERIFY(FileSystem::writeAtomically(path + QStringLiteral(".jnl.scartato"), "x", nullptr));
}

void TstCreaArchivio::enterDoesNothing()
{
    openFromStart();
    typeText(crea->txtFile, QStringLiteral("Mensa"));
    // Return and the keypad's Enter are different key codes, so both are sent. Neither may act as
    // a press of Applica.
    QTest::keyClick(crea->txtFile, Qt::Key_Return);
    QTest::keyClick(crea->txtFile, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(ui->boxes.isEmpty());
    QVERIFY(crea->isVisible());
    QVERIFY(crea->txtFile->hasFocus());
    QCOMPARE(crea->txtFile->text(), QStringLiteral("Mensa"));
    QVERIFY(folderContents(folder->path()).isEmpty());
}

void TstCreaArchivio::apply_data()
{
    QTest::addColumn<QString>("existing"); // an archive already there, with one record's worth of bytes
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("created"); // empty: nothing new on disk
    QTest::addColumn<bool>("stays");

    // Box kinds travel through the table as int, and apply() converts the actual kind in the same
    // way.
    const int warning = int(Ui::BoxKind::Warning);
    const int information = int(Ui::BoxKind::Information);
    QTest::newRow("empty") << QString() << QString() << warning << kNomeMancante << QString() << true;
    // Blanks alone are treated as a missing name, because the name is trimmed before it is judged.
    QTest::newRow("blanks only") << QString() << QStringLiteral("   ") << warning << kNomeMancante << QString()
                                 << true;
    QTest::newRow("new name") << QString() << QStringLiteral("Mensa") << information << kCreato
                              << QStringLiteral("Mensa.eur") << false;
    QTest::newRow("trimmed name") << QString() << QStringLiteral("  Mensa Nord  ") << information << kCreato
                                  << QStringLiteral("Mensa Nord.eur") << false;
    QTest::newRow("used name") << QStringLiteral("Mensa.eur") << QStringLiteral("Mensa") << warning << kNomeUsato
                               << QString() << true;
    // The name is also trimmed before the search for an existing archive; otherwise the blanks
    // would make Mensa look unused.
    QTest::newRow("used name, blanks around") << QStringLiteral("Mensa.eur") << QStringLiteral(" Mensa  ")
                                              << warning << kNomeUsato << QString() << true;
    // This row needs a file system that tells upper from lower case; elsewhere MENSA.eur and
    // Mensa.eur would be the same file.
    QTest::newRow("other case is another name") << QStringLiteral("Mensa.eur") << QStringLiteral("MENSA")
                                                << information << kCreato << QStringLiteral("MENSA.eur")
                                                << false;
}

void TstCreaArchivio::apply()
{
    QFETCH(QString, existing);
    QFETCH(QString, typed);
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, created);
    QFETCH(bool, stays);

    // Recognisable content, compared again after the click, shows that an existing archive is
    // neither emptied nor overwritten.
    const QByteArray content(1055, 'r');
    if (!existing.isEmpty())
        QVERIFY(SchedeProva::scriviFile(folder->file(existing), content));
    // Taken after the existing archive is written, so the listing already includes it and any
    // difference comes from the window.
    const QStringList before = folderContents(folder->path());

    openFromStart();
    typeText(crea->txtFile, typed);
    click(crea->btnApplica);

    QCOMPARE(ui->boxes.size(), 1);
    QCOMPARE(int(ui->boxes.first().kind), kind);
    QCOMPARE(ui->boxes.first().text, message);
    if (!existing.isEmpty())
        QCOMPARE(SchedeProva::contenuto(folder->file(existing), "<missing>"), content);

    QStringList after = before;
    if (!created.isEmpty()) {
        after << created;
        // The listing is compared in order, so the new name must be sorted in: MENSA.eur goes
        // before Mensa.eur, as capitals sort first.
        after.sort();
        // A new archive is a file of zero bytes, with no header before the first record.
        QCOMPARE(QFileInfo(folder->file(created)).size(), 0);
        QCOMPARE(crea->lblArchivio->text(), typed.trimmed());
    }
    QCOMPARE(folderContents(folder->path()), after);

    // Success leads back to the start window, while a refusal leaves this one open. Exactly one of
    // the two is visible.
    QCOMPARE(crea->isVisible(), stays);
    QCOMPARE(avvio->isVisible(), !stays);
    if (stays) {
        // The field keeps the text as typed, blanks included: " Mensa  " is not replaced by its
        // trimmed form.
        QCOMPARE(crea->txtFile->text(), typed);
        QVERIFY(crea->txtFile->hasFocus());
    }
}

void TstCreaArchivio::nameTheFileSystemCannotTake_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folderInTheWay");
    // Names made only of dots end in the error box of a failed creation, unlike missing, used or
    // too long names, which get a warning.
    QTest::newRow("one dot") << QStringLiteral(".") << QString();
    QTest::newRow("two dots") << QStringLiteral("..") << QString();
    QTest::newRow("dots and blanks") << QStringLiteral(" ... ") << QString();
    // The path is taken by a folder and not by an archive, so the answer is the creation error and
    // not the message about a used name.
    QTest::newRow("a folder under the archive's name") << QStringLiteral("Mensa") << QStringLiteral("Mensa.eur");
}

void TstCreaArchivio::nameTheFileSystemCannotTake()
{
    QFETCH(QString, typed);
    QFETCH(QString, folderInTheWay);
    if (!folderInTheWay.isEmpty())
        QVERIFY(QDir(folder->path()).mkdir(folderInTheWay));
    // Taken after the folder is made, so the final comparison also requires that it is still there
    // and nothing was added beside it.
    const QStringList before = folderContents(folder->path());

    openFromStart();
    crea->txtFile->setText(typed);
    click(crea->btnApplica);

    QCOMPARE(ui->boxes.size(), 1);
    QCOMPARE(ui->boxes.first().kind, Ui::BoxKind::Error);
    const QString text = ui->boxes.first().text;
    QVERIFY2(text.startsWith(kNonCreato), qPrintable(text));
    // Something other than blanks must follow the fixed part, so the user gets a reason.
    QVERIFY2(!TextRules::trimmed(text.mid(kNonCreato.size())).isEmpty(), qPrintable(text));
    QCOMPARE(folderContents(folder->path()), before);
    // The folder must still be a folder after the failed attempt; the second condition lets
    // through the rows that have none.
    QVERIFY(QFileInfo(folder->file(folderInTheWay)).isDir() || folderInTheWay.isEmpty());
    QVERIFY(crea->isVisible());
    QVERIFY(!avvio->isVisible());
    QCOMPARE(crea->txtFile->text(), typed);
}

void TstCreaArchivio::leaving_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Annulla") << false;
    QTest::newRow("close box") << true;
}

// Both ways out drop the typed name without asking, create nothing and return to the start window.
void TstCreaArchivio::leaving()
{
    QFETCH(bool, closeBox);
    openFromStart();
    typeText(crea->txtFile, QStringLiteral("Mensa"));
    // close() returns true only if the window accepts the close event, so this also shows that
    // nothing holds it back.
    if (closeBox)
        QVERIFY(crea->close());
    else
        click(crea->btnAnnulla);
    QVERIFY(avvio->isVisible());
    QVERIFY(!crea->isVisible());
    QVERIFY(ui->boxes.isEmpty());
    QVERIFY(folderContents(folder->path()).isEmpty());
}

// In a widgets program this macro creates the QApplication that the windows and the clipboard need
// before any test runs.
QTEST_MAIN(TstCreaArchivio)
#include "tst_creaarchivio.moc"
