/*
 * Drives the change-password window through real key presses and mouse clicks, starting from the
 * login window, and checks messages, fields, focus and the stored password. Each test calls
 * start(), which builds a temporary program folder, a scripted message-box recorder and the
 * windows, in that order; cleanup() takes them down in reverse. fill() then types the three
 * values, and checkLoginIsBack() confirms the return to an empty login window. The data-driven
 * tests pair inputs with the expected message and the state left behind.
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
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
// Messages are compared word for word with the box shown, so these constants must change together
// with the program's texts.
const QString kVecchiaErrata = QStringLiteral("Attenzione: vecchia password errata.");
const QString kNonConfermata = QStringLiteral(
    "Attenzione: la nuova password non è stata confermata correttamente. "
    "E' necessario reinserire entrambi i valori.");
const QString kCompletata = QStringLiteral("Modifica della password completata con successo.");
const QString kErroreModifica = QStringLiteral(
    "Attenzione: si è verificato un errore durante la procedura di modifica della password. "
    "Si consiglia di reinstallare il software.");
const QString kTroppoLunga = QStringLiteral(
    "Attenzione: la nuova password è troppo lunga. Può contenere al massimo 255 caratteri. "
    "La password non è stata modificata.");
const QString kCaratteriNonAmmessi = QStringLiteral(
    "Attenzione: la nuova password contiene caratteri che non possono essere memorizzati "
    "(sono ammesse solo le lettere, le cifre e i simboli dell'alfabeto latino, "
    "comprese le lettere accentate). La password non è stata modificata.");
}

class TestCambiaPassword : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void opensEmptyWithFocus();
    void enterWalksTheFields();
    void okNeedsAllThreeFields_data();
    void okNeedsAllThreeFields();
    void change_data();
    void change();
    void successThenLoginInLowerCase();
    void closingKeepsPassword_data();
    void closingKeepsPassword();
    void unreadableStoreKeepsWindow();

private:
    void start(const QString &storedHex = QString());
    void fill(const QString &old, const QString &fresh, const QString &confirmation);
    // Both accessors go through m_windows, so they may be used only between the point in start()
    // where the fixture is created and cleanup().
    TfrmPassword *login() { return m_windows->windows().frmPassword; }
    TfrmCambiaPassword *win() { return m_windows->windows().frmCambiaPassword; }
    void checkLoginIsBack();

    // Members are destroyed from last to first, so the windows would go before the recorder and
    // the folder even without cleanup(). Keep this order.
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<ScriptedUi> m_ui;
    std::unique_ptr<PageWindowsFixture> m_windows;
};

// From the login window, as the user gets here; storedHex replaces the
// stored value with raw text.
void TestCambiaPassword::start(const QString &storedHex)
{
    // The folder has to exist before the password is written, because the password file is kept in
    // it.
    m_folder = std::make_unique<TempProgramFolder>();
    m_ui = std::make_unique<ScriptedUi>();
    ScriviPassword(QStringLiteral("PASTO"));
    // The test is for null, not for empty: the default argument keeps the PASTO written above,
    // while an empty but non-null string would replace it with an empty value.
    if (!storedHex.isNull()) {
        QString error;
        QVERIFY(FileSystem::writeAtomically(m_folder->file(QStringLiteral("unins000.dll")),
                                            Cp1252::encode(QStringLiteral("[Accesso]\r\nValore=%1\r\n").arg(storedHex)),
                                            &error));
    }
    m_windows = std::make_unique<PageWindowsFixture>();
    m_windows->windows().showMainWindow();
    login()->activateWindow();
    // A widget has the focus only while its window is active, so the focus checks would fail
    // without this wait.
    QVERIFY(QTest::qWaitForWindowActive(login()));
    // Something left in the login field must be gone when the login comes back.
    typeText(login()->txtPassword, QStringLiteral("resto"));
    QTest::mouseClick(login()->btnCambiaPassword, Qt::LeftButton);
    QVERIFY(win()->isVisible());
    win()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win()));
    QVERIFY(win()->txtPasswordOld->hasFocus());
}

// QTest runs this after each test function and each data row, also after a failure. The windows go
// first, while the folder and the message-box recorder they may still use exist.
void TestCambiaPassword::cleanup()
{
    m_windows.reset();
    m_ui.reset();
    m_folder.reset();
}

// Moves the focus directly rather than with Enter, so it doesn't depend on the key handling that
// enterWalksTheFields() tests. The focus ends up in txtConferma.
void TestCambiaPassword::fill(const QString &old, const QString &fresh, const QString &confirmation)
{
    win()->txtPasswordOld->setFocus();
    typeText(win()->txtPasswordOld, old);
    win()->txtPasswordNew->setFocus();
    typeText(win()->txtPasswordNew, fresh);
    win()->txtConferma->setFocus();
    typeText(win()->txtConferma, confirmation);
}

// Expects the login window to be as it is on a fresh start: empty field with the focus and OK
// disabled. The field was not empty before, since start() typed "resto" into it, so the text check
// proves that it was cleared.
void TestCambiaPassword::checkLoginIsBack()
{
    QVERIFY(!win()->isVisible());
    QVERIFY(login()->isVisible());
    QVERIFY(!m_windows->windows().frmAvvio->isVisible());
    login()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(login()));
    QCOMPARE(login()->txtPassword->text(), QString());
    QVERIFY(login()->lblMemory->text().isEmpty());
    QVERIFY(login()->txtPassword->hasFocus());
    QVERIFY(!login()->cmdOK->isEnabled());
}

void TestCambiaPassword::opensEmptyWithFocus()
{
    start();
    // The highlight frame follows the focus: only the frame of the first field shows on opening.
    QVERIFY(win()->effPasswordOld->isVisible());
    QVERIFY(!win()->effPasswordNew->isVisible());
    QVERIFY(!win()->effConferma->isVisible());
    QVERIFY(!win()->cmdOK->isEnabled());
    // A second opening starts empty again.
    fill(QStringLiteral("abc"), QStringLiteral("def"), QStringLiteral("ghi"));
    QTest::mouseClick(win()->cmdEsci, Qt::LeftButton);
    QTest::mouseClick(login()->btnCambiaPassword, Qt::LeftButton);
    win()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win()));
    // The three texts typed before the window was closed must not survive, nor may OK stay enabled
    // because of them.
    QCOMPARE(win()->txtPasswordOld->text(), QString());
    QCOMPARE(win()->txtPasswordNew->text(), QString());
    QCOMPARE(win()->txtConferma->text(), QString());
    QVERIFY(win()->lblMemory->text().isEmpty());
    QVERIFY(win()->txtPasswordOld->hasFocus());
    QVERIFY(!win()->cmdOK->isEnabled());
    QVERIFY(m_ui->boxes.isEmpty());
}

// Enter only moves the focus in a ring, from old to new to confirmation and back to old. It never
// triggers OK, even when the button is enabled.
void TestCambiaPassword::enterWalksTheFields()
{
    start();
    fill(QStringLiteral("pasto"), QStringLiteral("nuova"), QStringLiteral("nuova"));
    // This has to hold for the test to mean anything: with OK disabled, the absence of a message
    // at the end would prove nothing.
    QVERIFY(win()->cmdOK->isEnabled());
    // fill() leaves the focus in the last field, so the walk has to be brought back to the first.
    win()->txtPasswordOld->setFocus();
    QTest::keyClick(win()->txtPasswordOld, Qt::Key_Return);
    QVERIFY(win()->txtPasswordNew->hasFocus());
    QVERIFY(win()->effPasswordNew->isVisible());
    QVERIFY(!win()->effPasswordOld->isVisible());
    // The keypad key has its own code, Qt::Key_Enter, and must act like Qt::Key_Return.
    QTest::keyClick(win()->txtPasswordNew, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(win()->txtConferma->hasFocus());
    QVERIFY(win()->effConferma->isVisible());
    QTest::keyClick(win()->txtConferma, Qt::Key_Return);
    QVERIFY(win()->txtPasswordOld->hasFocus());
    QVERIFY(win()->effPasswordOld->isVisible());
    QVERIFY(!win()->effConferma->isVisible());
    // Nothing was run: no message, the window stays, the password is the old one.
    QVERIFY(m_ui->boxes.isEmpty());
    QVERIFY(win()->isVisible());
    QCOMPARE(LeggiPassword(), QStringLiteral("PASTO"));
    QCOMPARE(win()->txtConferma->text(), QStringLiteral("nuova"));
}

void TestCambiaPassword::okNeedsAllThreeFields_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("enabled");
    // OK is enabled although "b" and "c" differ: the button looks only at whether the fields are
    // filled, and the comparison waits for the click.
    QTest::newRow("all filled") << QStringLiteral("a") << QStringLiteral("b") << QStringLiteral("c") << true;
    QTest::newRow("old empty") << QString() << QStringLiteral("b") << QStringLiteral("b") << false;
    // A field with nothing but blanks counts as empty, while blanks around a text, as in the last
    // row, do no harm.
    QTest::newRow("old blanks") << QStringLiteral("   ") << QStringLiteral("b") << QStringLiteral("b") << false;
    QTest::newRow("new blanks") << QStringLiteral("a") << QStringLiteral(" ") << QStringLiteral("b") << false;
    QTest::newRow("confirmation empty") << QStringLiteral("a") << QStringLiteral("b") << QString() << false;
    QTest::newRow("blanks around text") << QStringLiteral(" a ") << QStringLiteral(" b") << QStringLiteral("c ")
                                        << true;
}

void TestCambiaPassword::okNeedsAllThreeFields()
{
    QFETCH(QString, old);
    QFETCH(QString, fresh);
    QFETCH(QString, confirmation);
    QFETCH(bool, enabled);
    start();
    fill(old, fresh, confirmation);
    QCOMPARE(win()->cmdOK->isEnabled(), enabled);
}

// Rows that succeed carry an empty list in the left column and no focus name. Rows that are
// refused list the old, new and confirmation texts, in that order, and keep PASTO as the stored
// value.
void TestCambiaPassword::change_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    // Texts left in the three fields and the field with the focus, when the window stays.
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("focus");

    // One length on each side of the limit: 255 characters are accepted and 256 refused.
    const QString p255(255, QLatin1Char('x'));
    const QString p256(256, QLatin1Char('x'));
    QTest::newRow("lower case new password")
        << QStringLiteral("pasto") << QStringLiteral("nuova") << QStringLiteral("nuova") << kCompletata
        << QStringLiteral("NUOVA") << QStringList() << QString();
    // Outer blanks are dropped before any comparison, so " Nuova 2 " matches "Nuova 2". The inner
    // blank is kept and the letters are raised, which stores NUOVA 2.
    QTest::newRow("blanks and mixed case")
        << QStringLiteral("  PaStO ") << QStringLiteral(" Nuova 2 ") << QStringLiteral("Nuova 2") << kCompletata
        << QStringLiteral("NUOVA 2") << QStringList() << QString();
    QTest::newRow("same as the old one")
        << QStringLiteral("pasto") << QStringLiteral("pasto") << QStringLiteral("pasto") << kCompletata
        << QStringLiteral("PASTO") << QStringList() << QString();
    // Only the plain letters are raised to capitals: "città" is stored as CITT followed by the
    // small à.
    QTest::newRow("accented letters keep their case")
        << QStringLiteral("pasto") << QStringLiteral("città") << QStringLiteral("città") << kCompletata
        << QStringLiteral("CITTà") << QStringList() << QString();
    QTest::newRow("255 characters")
        << QStringLiteral("pasto") << p255 << p255 << kCompletata << p255.toUpper() << QStringList() << QString();
    // A wrong old password empties only its own field, so the user needn't type the new one again.
    QTest::newRow("wrong old password")
        << QStringLiteral("pasta") << QStringLiteral("nuova") << QStringLiteral("nuova") << kVecchiaErrata
        << QStringLiteral("PASTO") << QStringList{QString(), QStringLiteral("nuova"), QStringLiteral("nuova")}
        << QStringLiteral("txtPasswordOld");
    // The confirmation is compared as typed, before capitals are applied: "nuova" and "NUOVA" are
    // refused although both would be stored as NUOVA. Both new fields are emptied and the old
    // password stays.
    QTest::newRow("confirmation differs in case only")
        << QStringLiteral("pasto") << QStringLiteral("nuova") << QStringLiteral("NUOVA") << kNonConfermata
        << QStringLiteral("PASTO") << QStringList{QStringLiteral("pasto"), QString(), QString()}
        << QStringLiteral("txtPasswordNew");
    QTest::newRow("confirmation differs")
        << QStringLiteral("pasto") << QStringLiteral("nuova") << QStringLiteral("nuovo") << kNonConfermata
        << QStringLiteral("PASTO") << QStringList{QStringLiteral("pasto"), QString(), QString()}
        << QStringLiteral("txtPasswordNew");
    // Two mistakes at once give one message, the one about the old password, and the differing new
    // values are left in place.
    QTest::newRow("wrong old checked before confirmation")
        << QStringLiteral("pasta") << QStringLiteral("nuova") << QStringLiteral("altra") << kVecchiaErrata
        << QStringLiteral("PASTO") << QStringList{QString(), QStringLiteral("nuova"), QStringLiteral("altra")}
        << QStringLiteral("txtPasswordOld");
    // The old password is right and both new values agree, so only the length can be the ground
    // for refusal.
    QTest::newRow("256 characters")
        << QStringLiteral("pasto") << p256 << p256 << kTroppoLunga << QStringLiteral("PASTO")
        << QStringList{QStringLiteral("pasto"), QString(), QString()} << QStringLiteral("txtPasswordNew");
    // The euro sign, U+20AC, lies beyond U+00FF, where Latin-1 ends, and is refused. The à of the
    // earlier row, U+00E0, lies within it and is accepted.
    QTest::newRow("euro sign")
        << QStringLiteral("pasto") << QStringLiteral("100\u20AC") << QStringLiteral("100\u20AC")
        << kCaratteriNonAmmessi << QStringLiteral("PASTO") << QStringList{QStringLiteral("pasto"), QString(), QString()}
        << QStringLiteral("txtPasswordNew");
}

void TestCambiaPassword::change()
{
    QFETCH(QString, old);
    QFETCH(QString, fresh);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    QFETCH(QStringList, left);
    QFETCH(QString, focus);
    start();
    fill(old, fresh, confirmation);
    bool openDuringBox = false;
    // Records whether the window was visible while the box was up. On success it is hidden by the
    // time the click returns, so a check made afterwards couldn't tell.
    m_ui->onBox([&](const ScriptedUi::Box &) { openDuringBox = win()->isVisible(); });
    QTest::mouseClick(win()->cmdOK, Qt::LeftButton);

    // One box is expected in each case, success included, so a refused change must stop at its
    // first message.
    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_ui->boxes.at(0).kind, Ui::BoxKind::Plain);
    QCOMPARE(m_ui->boxes.at(0).text, message);
    QVERIFY(openDuringBox);
    // Read back from the store rather than from the window, which shows that a refused change left
    // PASTO untouched.
    QCOMPARE(LeggiPassword(), stored);
    QVERIFY(win()->lblMemory->text().isEmpty());
    // An empty list marks a successful row: the window is gone and there are no leftover texts to
    // compare.
    if (left.isEmpty()) {
        checkLoginIsBack();
        return;
    }
    QVERIFY(win()->isVisible());
    QVERIFY(!login()->isVisible());
    QCOMPARE(win()->txtPasswordOld->text(), left.at(0));
    QCOMPARE(win()->txtPasswordNew->text(), left.at(1));
    QCOMPARE(win()->txtConferma->text(), left.at(2));
    // The table holds the field as text, so the focused widget is matched by its object name.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // Each refusal empties at least one field, and that alone must disable OK again.
    QVERIFY(!win()->cmdOK->isEnabled());
}

// Sets "Mensa24" and logs in with "mensa24", so the change and the login must agree on how case is
// treated.
void TestCambiaPassword::successThenLoginInLowerCase()
{
    start();
    fill(QStringLiteral("pasto"), QStringLiteral("Mensa24"), QStringLiteral("Mensa24"));
    QTest::mouseClick(win()->cmdOK, Qt::LeftButton);
    QCOMPARE(m_ui->lastText(), kCompletata);
    checkLoginIsBack();

    // The old password no longer opens the program; the new one does, in any case.
    typeText(login()->txtPassword, QStringLiteral("pasto"));
    QTest::keyClick(login()->txtPassword, Qt::Key_Return);
    QCOMPARE(m_ui->lastText(), QStringLiteral("Attenzione: password errata."));
    typeText(login()->txtPassword, QStringLiteral("mensa24"));
    QTest::keyClick(login()->txtPassword, Qt::Key_Return);
    // The two boxes are the completion message and the one for the old password. The login that
    // succeeds adds none.
    QCOMPARE(m_ui->boxes.size(), 2);
    QVERIFY(m_windows->windows().frmAvvio->isVisible());
    QVERIFY(!login()->isVisible());
}

void TestCambiaPassword::closingKeepsPassword_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Chiudi") << true;
    QTest::newRow("closed by the system") << false;
}

// The fields are filled with values that OK would accept, so an unchanged password shows that
// closing the window by either route saves nothing.
void TestCambiaPassword::closingKeepsPassword()
{
    QFETCH(bool, byButton);
    start();
    fill(QStringLiteral("pasto"), QStringLiteral("nuova"), QStringLiteral("nuova"));
    if (byButton)
        QTest::mouseClick(win()->cmdEsci, Qt::LeftButton);
    else
        win()->close();
    QVERIFY(m_ui->boxes.isEmpty());
    QCOMPARE(LeggiPassword(), QStringLiteral("PASTO"));
    checkLoginIsBack();
    // Leaving this window leads back to the login and must not be taken as leaving the program.
    QVERIFY(!m_windows->windows().programEnded());
}

void TestCambiaPassword::unreadableStoreKeepsWindow()
{
    // Q is no hex digit, so the stored value can't be decoded and the old password can't be
    // compared at all.
    start(QStringLiteral("50QQ"));
    fill(QStringLiteral("pasto"), QStringLiteral("nuova"), QStringLiteral("nuova"));
    QTest::mouseClick(win()->cmdOK, Qt::LeftButton);
    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_ui->boxes.at(0).kind, Ui::BoxKind::Plain);
    QCOMPARE(m_ui->boxes.at(0).text, kErroreModifica);
    QVERIFY(win()->isVisible());
    // Unlike the refusals in change(), this error clears nothing, and with all three fields still
    // filled OK stays enabled.
    QCOMPARE(win()->txtPasswordOld->text(), QStringLiteral("pasto"));
    QCOMPARE(win()->txtPasswordNew->text(), QStringLiteral("nuova"));
    QCOMPARE(win()->txtConferma->text(), QStringLiteral("nuova"));
    QVERIFY(win()->cmdOK->isEnabled());
    QByteArray bytes;
    // Looks at the raw bytes of the file, because the value can't be decoded. They must still hold
    // what start() wrote, so the failed change has not overwritten it.
    QVERIFY(FileSystem::readAll(m_folder->file(QStringLiteral("unins000.dll")), &bytes));
    QVERIFY(bytes.contains("Valore=50QQ"));
}

// Supplies a main() with the QApplication that widgets need. The moc file is included below it
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCambiaPassword)
#include "tst_cambiapassword.moc"
