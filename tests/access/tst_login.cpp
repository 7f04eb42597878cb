/*
 * Drives the login window as a user would, with key presses and mouse clicks, and checks which
 * window ends up visible and which message box appeared. Each test first calls start(), which
 * prepares the password file in a temporary program folder and then opens the windows on it;
 * cleanup() takes everything down again. The scripted UI records message boxes instead of waiting
 * for a person, so tests can count them and read their texts. A wrong or missing password gives
 * one message, a stored value that cannot be decoded gives another.
 */
#include "access/CambiaPassword.h"
#include "password/Crypt.h"
#include "access/Password.h"
#include "password/PasswordStore.h"
#include "app/Avvio.h"
#include "text/Cp1252.h"
#include "platform/FileSystem.h"
#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "support/TypeText.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
const QString kErrata = QStringLiteral("Attenzione: password errata.");
// Kept apart from kErrata because it blames the stored file and not what the user typed.
const QString kErroreLettura = QStringLiteral(
    "Attenzione: si è verificato un errore durante la procedura di lettura della password. "
    "Si consiglia di reinstallare il software.");

// How the password file is prepared before the windows start.
enum class Store { Password, NoFile, FolderInPlace, NotHex };
}

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot after each data row too, so no row sees the files, boxes or windows
    // of the one before.
    void cleanup();
    void check_data();
    void check();
    void onlyAsciiLettersFolded_data();
    void onlyAsciiLettersFolded();
    void blankEntryDoesNothing_data();
    void blankEntryDoesNothing();
    void okFollowsTheText();
    void wrongThenRight();
    void missingPasswordRefusesAll_data();
    void missingPasswordRefusesAll();
    void unreadableStoreKeepsEntry();
    void highlightFollowsFocus();
    void esciEndsProgram();
    void cambiaPasswordOpensChangeWindow();

private:
    void start(Store store = Store::Password, const QString &password = QStringLiteral("PASTO"));
    TfrmPassword *login() { return m_windows->windows().frmPassword; }
    TfrmAvvio *avvio() { return m_windows->windows().frmAvvio; }
    QList<ScriptedUi::Box> boxes() const { return m_ui->boxes; }

    // Declared in the order of creation, so plain destruction also takes the windows first and the
    // folder last.
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<ScriptedUi> m_ui;
    std::unique_ptr<PageWindowsFixture> m_windows;
};

// Builds the whole scene in a fixed order. The temporary folder has to exist before the password
// is written, because the store puts its file in the program folder, and the scripted UI has to be
// in place before the windows can raise a box. On return the login window is active with the
// cursor in its field.
void TestLogin::start(Store store, const QString &password)
{
    m_folder = std::make_unique<TempProgramFolder>();
    m_ui = std::make_unique<ScriptedUi>();
    const QString path = m_folder->file(QStringLiteral("unins000.dll"));
    QString error;
    switch (store) {
    case Store::Password:
        ScriviPassword(password);
        break;
    case Store::NoFile:
        break;
    case Store::FolderInPlace:
        // A directory under the file's own name makes the path exist while it cannot be read as a
        // file.
        QVERIFY(QDir().mkpath(path));
        break;
    case Store::NotHex:
        // The section and key are right and the first pair, 50, is valid; the second pair, X1, is
        // what makes decoding fail.
        QVERIFY(FileSystem::writeAtomically(path, Cp1252::encode(QStringLiteral("[Accesso]\r\nValore=50X1\r\n")),
                                            &error));
        break;
    }
    m_windows = std::make_unique<PageWindowsFixture>();
    m_windows->windows().showMainWindow();
    // Focus is only reported in the active window, so the focus check below has to wait for the
    // activation to arrive.
    login()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(login()));
    QVERIFY(login()->txtPassword->hasFocus());
}

void TestLogin::cleanup()
{
    // The windows go first, while the UI recorder and the program folder they work with still
    // exist.
    m_windows.reset();
    m_ui.reset();
    m_folder.reset();
}

void TestLogin::check_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<bool>("accepted");
    // Runs the same eight entries through both ways of confirming, sixteen rows in all, so Enter
    // and the OK button cannot drift apart.
    for (bool byEnter : {false, true}) {
        const char *how = byEnter ? "Enter" : "OK";
        QTest::addRow("lower case, %s", how) << QStringLiteral("pasto") << byEnter << true;
        QTest::addRow("upper case, %s", how) << QStringLiteral("PASTO") << byEnter << true;
        QTest::addRow("mixed case, %s", how) << QStringLiteral("pAsTo") << byEnter << true;
        // Only the outer blanks are ignored: this entry becomes PASTO, while the "blank inside"
        // row becomes PAS TO and is refused.
        QTest::addRow("blanks around, %s", how) << QStringLiteral("  Pasto   ") << byEnter << true;
        QTest::addRow("one letter wrong, %s", how) << QStringLiteral("pasta") << byEnter << false;
        QTest::addRow("one letter more, %s", how) << QStringLiteral("pastoo") << byEnter << false;
        QTest::addRow("blank inside, %s", how) << QStringLiteral("pas to") << byEnter << false;
        QTest::addRow("prefix only, %s", how) << QStringLiteral("past") << byEnter << false;
    }
}

void TestLogin::check()
{
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(bool, accepted);
    start();
    typeText(login()->txtPassword, typed);
    QVERIFY(login()->cmdOK->isEnabled());
    if (byEnter)
        QTest::keyClick(login()->txtPassword, Qt::Key_Return);
    else
        QTest::mouseClick(login()->cmdOK, Qt::LeftButton);

    // The label has to stay empty whether the password was accepted or not.
    QVERIFY(login()->lblMemory->text().isEmpty());
    if (accepted) {
        QVERIFY(boxes().isEmpty());
        QVERIFY(avvio()->isVisible());
        QVERIFY(!login()->isVisible());
        // Success only hides the login window; the field still holds the text exactly as typed,
        // blanks and case included.
        QCOMPARE(login()->txtPassword->text(), typed);
    } else {
        QCOMPARE(boxes().size(), 1);
        QCOMPARE(boxes().at(0).kind, Ui::BoxKind::Plain);
        QCOMPARE(boxes().at(0).text, kErrata);
        QVERIFY(login()->isVisible());
        QVERIFY(!avvio()->isVisible());
        // A refusal empties the field and leaves the cursor there for another try. The empty field
        // in turn disables OK.
        QCOMPARE(login()->txtPassword->text(), QString());
        QVERIFY(login()->txtPassword->hasFocus());
        QVERIFY(!login()->cmdOK->isEnabled());
    }
}

void TestLogin::onlyAsciiLettersFolded_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // Only a to z are raised, so the entry becomes CAFé, which differs from the stored CAFÉ. With
    // the capital É typed as such, the next row matches.
    QTest::newRow("accented capital typed in lower case") << QStringLiteral("CAFÉ") << QStringLiteral("café") << false;
    QTest::newRow("accented capital typed as is") << QStringLiteral("CAFÉ") << QStringLiteral("cafÉ") << true;
    QTest::newRow("lower accented kept by the store") << QStringLiteral("CITTà") << QStringLiteral("città") << true;
    // The entry becomes STRAßE. Full Unicode upper-casing would turn ß into SS and wrongly match
    // the stored word.
    QTest::newRow("sharp s not folded") << QStringLiteral("STRASSE") << QStringLiteral("straße") << false;
}

void TestLogin::onlyAsciiLettersFolded()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    start(Store::Password, stored);
    typeText(login()->txtPassword, typed);
    // Confirms that the accented letters reached the field unchanged, so that a refusal can be put
    // down to the comparison and not to the simulated typing.
    QCOMPARE(login()->txtPassword->text(), typed);
    QTest::mouseClick(login()->cmdOK, Qt::LeftButton);
    QCOMPARE(avvio()->isVisible(), accepted);
    QCOMPARE(boxes().isEmpty(), accepted);
}

void TestLogin::blankEntryDoesNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    QTest::newRow("one blank") << QStringLiteral(" ");
    QTest::newRow("several blanks") << QStringLiteral("     ");
}

void TestLogin::blankEntryDoesNothing()
{
    QFETCH(QString, typed);
    start();
    typeText(login()->txtPassword, typed);
    QVERIFY(!login()->cmdOK->isEnabled());
    // Enter does not go through the disabled button, so it needs its own check. The main key and
    // the keypad key have different codes, and both must be ignored.
    QTest::keyClick(login()->txtPassword, Qt::Key_Return);
    QTest::keyClick(login()->txtPassword, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(boxes().isEmpty());
    QVERIFY(login()->isVisible());
    QVERIFY(!avvio()->isVisible());
    QCOMPARE(login()->txtPassword->text(), typed);
    QVERIFY(login()->txtPassword->hasFocus());
}

void TestLogin::okFollowsTheText()
{
    start();
    QVERIFY(!login()->cmdOK->isEnabled());
    // The state is worked out again at each change: one blank leaves OK disabled, blank plus x
    // enables it, and removing the x disables it again although the field is not empty.
    QTest::keyClick(login()->txtPassword, Qt::Key_Space);
    QVERIFY(!login()->cmdOK->isEnabled());
    typeText(login()->txtPassword, QStringLiteral("x"));
    QVERIFY(login()->cmdOK->isEnabled());
    QTest::keyClick(login()->txtPassword, Qt::Key_Backspace);
    QVERIFY(!login()->cmdOK->isEnabled());
    // A text put in without typing follows the same rule.
    login()->txtPassword->setText(QStringLiteral("\t pasto"));
    QVERIFY(login()->cmdOK->isEnabled());
}

void TestLogin::wrongThenRight()
{
    start();
    typeText(login()->txtPassword, QStringLiteral("sbagliata"));
    QTest::keyClick(login()->txtPassword, Qt::Key_Return);
    QCOMPARE(m_ui->lastText(), kErrata);
    QVERIFY(login()->txtPassword->text().isEmpty());
    typeText(login()->txtPassword, QStringLiteral("Pasto"));
    QTest::keyClick(login()->txtPassword, Qt::Key_Return);
    // The single box is the one from the first attempt; the correct entry added none.
    QCOMPARE(boxes().size(), 1);
    QVERIFY(avvio()->isVisible());
    QVERIFY(!login()->isVisible());
}

void TestLogin::missingPasswordRefusesAll_data()
{
    QTest::addColumn<int>("store");
    QTest::addColumn<QString>("typed");
    // Without a file the initial word has no special standing and is refused like any other.
    QTest::newRow("no file, initial word") << int(Store::NoFile) << QStringLiteral("pasto");
    QTest::newRow("no file, any word") << int(Store::NoFile) << QStringLiteral("x");
    QTest::newRow("folder in place of the file") << int(Store::FolderInPlace) << QStringLiteral("pasto");
}

void TestLogin::missingPasswordRefusesAll()
{
    QFETCH(int, store);
    QFETCH(QString, typed);
    // The enum travels through the data table as an int and is turned back here.
    start(Store(store));
    typeText(login()->txtPassword, typed);
    QTest::mouseClick(login()->cmdOK, Qt::LeftButton);
    QCOMPARE(m_ui->lastText(), kErrata);
    QVERIFY(!avvio()->isVisible());
    // Even a check forced on a blank field finds no empty password to match.
    login()->cmdOKClick();
    // A missing file reads as an empty password and the field was emptied by the first refusal, so
    // a bare comparison would find the two equal. The direct call gets past the disabled button to
    // show that this case is refused as well.
    QCOMPARE(boxes().size(), 2);
    QCOMPARE(boxes().at(1).text, kErrata);
    QVERIFY(!avvio()->isVisible());
}

void TestLogin::unreadableStoreKeepsEntry()
{
    start(Store::NotHex);
    typeText(login()->txtPassword, QStringLiteral("pasto"));
    QTest::keyClick(login()->txtPassword, Qt::Key_Return);
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes().at(0).kind, Ui::BoxKind::Plain);
    QCOMPARE(boxes().at(0).text, kErroreLettura);
    // Unlike after a wrong password, the text stays in the field, because the entry itself was
    // never judged.
    QCOMPARE(login()->txtPassword->text(), QStringLiteral("pasto"));
    QVERIFY(login()->isVisible());
    QVERIFY(!avvio()->isVisible());
    QVERIFY(login()->lblMemory->text().isEmpty());
}

void TestLogin::highlightFollowsFocus()
{
    start();
    QVERIFY(login()->effPassword->isVisible());
    // Tab moves the focus elsewhere in the window, and the highlight must go with it. Setting the
    // focus back has to restore it without a key or click.
    QTest::keyClick(login()->txtPassword, Qt::Key_Tab);
    QVERIFY(!login()->txtPassword->hasFocus());
    QVERIFY(!login()->effPassword->isVisible());
    login()->txtPassword->setFocus();
    QVERIFY(login()->effPassword->isVisible());
    // Enter keeps the focus in the field.
    typeText(login()->txtPassword, QStringLiteral("sbagliata"));
    QTest::keyClick(login()->txtPassword, Qt::Key_Return);
    QVERIFY(login()->txtPassword->hasFocus());
    QVERIFY(login()->effPassword->isVisible());
}

void TestLogin::esciEndsProgram()
{
    start();
    QVERIFY(!m_windows->windows().programEnded());
    QTest::mouseClick(login()->cmdEsci, Qt::LeftButton);
    // Leaving goes straight to the end of the program, with no question asked first.
    QVERIFY(m_windows->windows().programEnded());
    QVERIFY(!login()->isVisible());
    QVERIFY(!avvio()->isVisible());
    QVERIFY(boxes().isEmpty());
}

void TestLogin::cambiaPasswordOpensChangeWindow()
{
    start();
    TfrmCambiaPassword *change = m_windows->windows().frmCambiaPassword;
    // The button works with nothing typed in the login field. The login window gives way to the
    // change window, and hiding it must not count as ending the program.
    QTest::mouseClick(login()->btnCambiaPassword, Qt::LeftButton);
    QVERIFY(change->isVisible());
    QVERIFY(!login()->isVisible());
    QVERIFY(!avvio()->isVisible());
    QVERIFY(!m_windows->windows().programEnded());
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
