#include "app/Avvio.h"
#include "program/BuildSettings.h"
#include "app/Info.h"
#include "app/OpenURL.h"
#include "app/PictureButton.h"
#include "app/Splash.h"
#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"

#include <QPushButton>
#include <QTest>

class TestInfoSplash : public QObject
{
    Q_OBJECT
private slots:
    void mailTarget();
    void mailLink_data();
    void mailLink();
    void webLink_data();
    void webLink();
    void startWindowOpens_data();
    void startWindowOpens();
    void linkColoursOnPress();
};

void TestInfoSplash::mailTarget()
{
    QCOMPARE(TfrmInfo::mailTarget(),
             QStringLiteral("\"mailto:") + QStringLiteral(VELMORA_MAKER_EMAIL)
                 + QStringLiteral("?subject=Software Velmora&body=Salve, desidererei avere le seguenti "
                                  "informazioni sul software in oggetto:\""));
}

void TestInfoSplash::mailLink_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::newRow("address") << QStringLiteral("lnkWeb");
    QTest::newRow("envelope") << QStringLiteral("imgEmail");
}

void TestInfoSplash::mailLink()
{
    QFETCH(QString, clicked);
    ScriptedUi ui;
    QWidget owner;
    TfrmInfo info(&owner);
    QCOMPARE(info.windowTitle(), QStringLiteral(" Informazioni su Velmora"));
    QCOMPARE(info.lnkWeb->text(), QStringLiteral(VELMORA_MAKER_EMAIL));
    QTest::mouseClick(info.findChild<PictureButton *>(clicked), Qt::LeftButton);
    QCOMPARE(ui.openedUrls.size(), 1);
    QCOMPARE(ui.openedUrls[0], TMisc::target(TfrmInfo::mailTarget()));
    QCOMPARE(ui.openedUrls[0].scheme(), QStringLiteral("mailto"));
    QCOMPARE(ui.openedUrls[0].path(), QStringLiteral(VELMORA_MAKER_EMAIL));
    QCOMPARE(ui.openedUrls[0].query(QUrl::FullyDecoded),
             QStringLiteral("subject=Software Velmora&body=Salve, desidererei avere le seguenti informazioni "
                            "sul software in oggetto:"));
}

void TestInfoSplash::webLink_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::newRow("address") << QStringLiteral("lnkWeb");
    QTest::newRow("globe") << QStringLiteral("imgWeb");
}

void TestInfoSplash::webLink()
{
    QFETCH(QString, clicked);
    ScriptedUi ui;
    QWidget owner;
    TfrmSplash splash(&owner);
    QVERIFY(splash.windowTitle().startsWith(QStringLiteral(" Velmora")));
    QCOMPARE(TfrmSplash::webTarget(), QStringLiteral(VELMORA_MAKER_SITE));
    QCOMPARE(splash.lnkWeb->text(), QStringLiteral(VELMORA_MAKER_SITE));
    QTest::mouseClick(splash.findChild<PictureButton *>(clicked), Qt::LeftButton);
    QCOMPARE(ui.openedUrls, QList<QUrl>({QUrl(QStringLiteral(VELMORA_MAKER_SITE))}));
}

void TestInfoSplash::startWindowOpens_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("windowClass");
    QTest::newRow("imgInfo") << QStringLiteral("imgInfo") << QStringLiteral(" Informazioni su Velmora")
                             << QStringLiteral("TfrmInfo");
    QTest::newRow("imgCopyright") << QStringLiteral("imgCopyright")
                                  << QStringLiteral(" Velmora - Velmora Software, tutti i diritti riservati")
                                  << QStringLiteral("TfrmSplash");
}

void TestInfoSplash::startWindowOpens()
{
    QFETCH(QString, icon);
    QFETCH(QString, caption);
    QFETCH(QString, windowClass);
    PageWindowsFixture windows;
    ScriptedUi ui;
    TfrmAvvio *avvio = windows.windows().frmAvvio;
    QString shownClass;
    bool closed = false;
    ui.onDialog([&](QDialog *d) {
        shownClass = QString::fromLatin1(d->metaObject()->className());
        QCOMPARE(d->parentWidget(), avvio);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnChiudi")), Qt::LeftButton);
        closed = !d->isVisible();
    });
    PictureButton *button = icon == QLatin1String("imgInfo") ? avvio->imgInfo : avvio->imgCopyright;
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(ui.dialogTitles, QStringList({caption}));
    QCOMPARE(shownClass, windowClass);
    QVERIFY(closed);
}

void TestInfoSplash::linkColoursOnPress()
{
    ScriptedUi ui;
    QWidget owner;
    TfrmInfo info(&owner);
    TfrmSplash splash(&owner);
    for (auto pair : {std::make_pair(info.imgEmail, info.lnkWeb), std::make_pair(splash.imgWeb, splash.lnkWeb)}) {
        QTest::mousePress(pair.first, Qt::LeftButton);
        QCOMPARE(pair.second->palette().color(QPalette::WindowText), QColor(0xFF, 0xA5, 0x00));
        QTest::mouseRelease(pair.first, Qt::LeftButton);
        QCOMPARE(pair.second->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0x8B));
    }
    // Press and release on the picture is a click.
    QCOMPARE(ui.openedUrls.size(), 2);
}

QTEST_MAIN(TestInfoSplash)
#include "tst_InfoSplash.moc"
