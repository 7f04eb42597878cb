// The login window in front of a password file that is damaged or was edited
// by hand: junk bytes, NUL bytes, a huge value, the key given twice.
#include "password/Crypt.h"
#include "access/Password.h"
#include "app/Avvio.h"
#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "support/TypeText.h"
#include "support/SchedeProva.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// The message texts are compared whole, so a change of wording in the program has to be made here
// too.
const QString kErrata = QStringLiteral("Attenzione: password errata.");
const QString kErroreLettura = QStringLiteral(
    "Attenzione: si è verificato un errore durante la procedura di lettura della password. "
    "Si consiglia di reinstallare il software.");

// In means no message and the main window open. Wrong and ReadError both give one plain box, but
// Wrong empties the login field while ReadError leaves the typed text there.
enum class Outcome { In, Wrong, ReadError };

QByteArray hexOf(const QString &plain) { return CodificaPassword(plain).toLatin1(); }

// Carriage return and line feed are left out so that the other 254 byte values, NUL included, stay
// on one line of the password file.
QByteArray everyByteLine()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            bytes.append(char(b));
    return bytes;
}
}

// Needed so that the enum can be a column of the data table, which QTest handles through the
// meta-type system.
Q_DECLARE_METATYPE(Outcome)

class TestBadPassword : public QObject
{
    Q_OBJECT
private slots:
    // The outcome column separates a value that can't be decoded (ReadError) from one that is
    // absent or decodes to another password (Wrong).
    void login_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Outcome>("outcome");
        const QByteArray good = hexOf(QStringLiteral("PASTO"));
        const QByteArray other = hexOf(QStringLiteral("ALTRA"));
        QTest::newRow("empty file") << QByteArray() << Outcome::Wrong;
        QTest::newRow("random bytes") << SchedeProva::casuali(5000, 1) << Outcome::Wrong;
        QTest::newRow("2 MB of random bytes") << SchedeProva::casuali(2 << 20, 2) << Outcome::Wrong;
        QTest::newRow("junk lines around the key")
            << everyByteLine() + "\r\n[Accesso]\r\n" + everyByteLine() + "\r\nValore=" + good + "\r\n"
                   + everyByteLine()
            << Outcome::In;
        QTest::newRow("no final line break") << "[Accesso]\r\nValore=" + good << Outcome::In;
        // NUL bytes at either end of the value don't count, whereas in the next row a single one
        // after the fourth character makes it unreadable.
        QTest::newRow("NUL bytes around the value") << "[Accesso]\r\nValore=" + QByteArray(2, '\0') + good
                                                           + QByteArray(2, '\0') + "\r\n"
                                                    << Outcome::In;
        QTest::newRow("NUL byte inside the value")
            << "[Accesso]\r\nValore=" + good.left(4) + QByteArray(1, '\0') + good.mid(4) + "\r\n"
            << Outcome::ReadError;
        QTest::newRow("junk bytes in the value") << "[Accesso]\r\nValore=" + good.left(4) + "\xe8\x81\x9d\xff\r\n"
                                                 << Outcome::ReadError;
        // The first of two keys counts: the same two lines in reverse order give Wrong in the next
        // row, and junk in a second key does no harm.
        QTest::newRow("key twice, the right one first")
            << "[Accesso]\r\nValore=" + good + "\r\nValore=" + other + "\r\n" << Outcome::In;
        QTest::newRow("key twice, the right one second")
            << "[Accesso]\r\nValore=" + other + "\r\nValore=" + good + "\r\n" << Outcome::Wrong;
        QTest::newRow("key twice, junk second")
            << "[Accesso]\r\nValore=" + good + "\r\nValore=zz\r\n" << Outcome::In;
        // The letter A is a hex digit, so the 3,145,728 added characters still decode, to a
        // password that doesn't match. Q is no hex digit, which is why the next row of the same
        // length is a read error.
        QTest::newRow("huge hex value") << "[Accesso]\r\nValore=" + good + QByteArray(3 << 20, 'A') + "\r\n"
                                        << Outcome::Wrong;
        QTest::newRow("huge junk value") << "[Accesso]\r\nValore=" + good + QByteArray(3 << 20, 'Q') + "\r\n"
                                         << Outcome::ReadError;
        // Control characters and blanks around the decoded password are ignored, so this one is
        // still opened by "pasto".
        QTest::newRow("control characters unscrambled at the ends")
            << "[Accesso]\r\nValore=" + hexOf(QString::fromLatin1("\x01\x1f PASTO\t")) + "\r\n"
            << Outcome::In;
    }
    void login()
    {
        QFETCH(QByteArray, content);
        QFETCH(Outcome, outcome);
        TempProgramFolder folder;
        ScriptedUi ui;
        {
            // The inner block closes the file, which flushes it to disk before the windows are
            // created and the login reads it.
            QFile f(folder.file(QStringLiteral("unins000.dll")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(content), content.size());
        }
        PageWindowsFixture pages;
        TfrmPassword *login = pages.windows().frmPassword;
        pages.windows().showMainWindow();
        login->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(login));

        // Typed in small letters although the stored password is PASTO, so each In row also shows
        // that case doesn't matter.
        typeText(login->txtPassword, QStringLiteral("pasto"));
        QTest::keyClick(login->txtPassword, Qt::Key_Return);

        switch (outcome) {
        case Outcome::In:
            QVERIFY(ui.boxes.isEmpty());
            QVERIFY(pages.windows().frmAvvio->isVisible());
            QVERIFY(!login->isVisible());
            break;
        case Outcome::Wrong:
            QCOMPARE(ui.boxes.size(), 1);
            QCOMPARE(ui.boxes.at(0).kind, Ui::BoxKind::Plain);
            QCOMPARE(ui.boxes.at(0).text, kErrata);
            QVERIFY(login->txtPassword->text().isEmpty());
            QVERIFY(!pages.windows().frmAvvio->isVisible());
            break;
        case Outcome::ReadError:
            QCOMPARE(ui.boxes.size(), 1);
            QCOMPARE(ui.boxes.at(0).kind, Ui::BoxKind::Plain);
            QCOMPARE(ui.boxes.at(0).text, kErroreLettura);
            QCOMPARE(login->txtPassword->text(), QStringLiteral("pasto"));
            QVERIFY(login->isVisible());
            QVERIFY(!pages.windows().frmAvvio->isVisible());
            break;
        }
    }
};

QTEST_MAIN(TestBadPassword)
#include "tst_badpassword.moc"
