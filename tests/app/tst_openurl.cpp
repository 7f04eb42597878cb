/*
 * Checks how a command text becomes the address that is opened: paths turn into file addresses,
 * web and mail links stay links, and an enclosing pair of quotes is dropped. Most cases call Open
 * while a ScriptedUi is alive and read the result from its openedUrls; the last one compares what
 * target returns.
 */
#include "app/OpenURL.h"
#include "support/ScriptedUi.h"

#include <QTest>

class TestOpenUrl : public QObject
{
    Q_OBJECT
private slots:
    void targets_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("quoted file with blanks")
            << QStringLiteral("\"/home/ditta/Programmi buoni/Guida.pdf\"")
            << QUrl::fromLocalFile(QStringLiteral("/home/ditta/Programmi buoni/Guida.pdf"));
        QTest::newRow("plain file") << QStringLiteral("/tmp/Buoni_Pasto.xls")
                                    << QUrl::fromLocalFile(QStringLiteral("/tmp/Buoni_Pasto.xls"));
        QTest::newRow("web") << QStringLiteral("https://www.example.org/")
                             << QUrl(QStringLiteral("https://www.example.org/"));
        // QUrl lower-cases the scheme when it parses, so the expected address has a small http.
        QTest::newRow("web upper-case scheme") << QStringLiteral("HTTP://example.org")
                                               << QUrl(QStringLiteral("http://example.org"));
        // A file whose name merely contains a scheme stays a file.
        QTest::newRow("file named like a link") << QStringLiteral("/tmp/http:x")
                                                << QUrl::fromLocalFile(QStringLiteral("/tmp/http:x"));
    }
    void targets()
    {
        QFETCH(QString, command);
        QFETCH(QUrl, expected);
        ScriptedUi ui;
        TMisc::Open(command);
        // The count comes first: a failed comparison leaves the test before first() is called on
        // an empty list.
        QCOMPARE(ui.openedUrls.size(), 1);
        QCOMPARE(ui.openedUrls.first(), expected);
    }

    void mailLinkKeepsSubjectAndBody()
    {
        ScriptedUi ui;
        TMisc::Open(QStringLiteral("\"mailto:info@example.org?subject=Software Velmora&body=Salve, desidererei:\""));
        QCOMPARE(ui.openedUrls.size(), 1);
        const QUrl url = ui.openedUrls.first();
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), QStringLiteral("info@example.org"));
        // Decoding fully makes the comparison independent of whether the blanks are held as %20.
        QCOMPARE(url.query(QUrl::FullyDecoded), QStringLiteral("subject=Software Velmora&body=Salve, desidererei:"));
    }

    void onlyOnePairOfQuotesIsRemoved()
    {
        // The outer quotes go and the inner pair stays as part of the file name.
        QCOMPARE(TMisc::target(QStringLiteral("\"\"/tmp/a\"\"")), QUrl::fromLocalFile(QStringLiteral("\"/tmp/a\"")));
    }
};

QTEST_MAIN(TestOpenUrl)
#include "tst_openurl.moc"
