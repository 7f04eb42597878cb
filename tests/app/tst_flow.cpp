#include "access/CambiaPassword.h"
#include "access/Password.h"
#include "app/Avvio.h"
#include "app/PictureButton.h"
#include "archives_ui/ApriArchivio.h"
#include "archives_ui/CreaArchivio.h"
#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "workstation/Biglietti.h"

#include <QTest>

class TestFlow : public QObject
{
    Q_OBJECT
private slots:
    void captions()
    {
        PageWindowsFixture fixture;
        PageWindows &w = fixture.windows();
        QCOMPARE(w.frmPassword->windowTitle(), QStringLiteral(" Velmora - Autenticazione"));
        QCOMPARE(w.frmAvvio->windowTitle(), QStringLiteral(" Velmora"));
        QCOMPARE(w.frmApriArchivio->windowTitle(), QStringLiteral(" Velmora - Emissione Buoni"));
        QCOMPARE(w.frmCreaArchivio->windowTitle(), QStringLiteral(" Velmora - Creazione nuovo archivio"));
        QCOMPARE(w.frmBiglietti->windowTitle(), QStringLiteral(" Velmora - Emissione Buoni"));
        QCOMPARE(w.frmCambiaPassword->windowTitle(), QStringLiteral(" Cambia password"));
        for (QWidget *page : {static_cast<QWidget *>(w.frmPassword), static_cast<QWidget *>(w.frmAvvio),
                              static_cast<QWidget *>(w.frmApriArchivio), static_cast<QWidget *>(w.frmCreaArchivio),
                              static_cast<QWidget *>(w.frmBiglietti), static_cast<QWidget *>(w.frmCambiaPassword)})
            QVERIFY(!page->isVisible());
    }

    void tilesOpenTheirPagesAndComeBack_data()
    {
        QTest::addColumn<bool>("creation");
        QTest::addColumn<bool>("useLabelBar");
        QTest::newRow("create via picture") << true << false;
        QTest::newRow("create via label") << true << true;
        QTest::newRow("list via picture") << false << false;
        QTest::newRow("list via label") << false << true;
    }
    void tilesOpenTheirPagesAndComeBack()
    {
        QFETCH(bool, creation);
        QFETCH(bool, useLabelBar);
        TempProgramFolder folder;
        ScriptedUi ui;
        PageWindowsFixture fixture;
        PageWindows &w = fixture.windows();
        w.frmAvvio->showPage();
        PictureButton *tile = creation ? (useLabelBar ? w.frmAvvio->btnApp01 : w.frmAvvio->imgApp01)
                                       : (useLabelBar ? w.frmAvvio->btnApp02 : w.frmAvvio->imgApp02);
        QTest::mouseClick(tile, Qt::LeftButton);
        QWidget *page = creation ? static_cast<QWidget *>(w.frmCreaArchivio)
                                 : static_cast<QWidget *>(w.frmApriArchivio);
        QVERIFY(page->isVisible());
        QVERIFY(!w.frmAvvio->isVisible());
        // The title-bar close box returns to the start window.
        page->close();
        QVERIFY(!page->isVisible());
        QVERIFY(w.frmAvvio->isVisible());
        QVERIFY(!w.programEnded());
    }

    void closingStartWindowEndsProgram_data()
    {
        QTest::addColumn<bool>("viaExitIcon");
        QTest::newRow("close box") << false;
        QTest::newRow("exit icon") << true;
    }
    void closingStartWindowEndsProgram()
    {
        QFETCH(bool, viaExitIcon);
        PageWindowsFixture fixture;
        PageWindows &w = fixture.windows();
        w.frmAvvio->showPage();
        if (viaExitIcon)
            QTest::mouseClick(w.frmAvvio->imgEsci, Qt::LeftButton);
        else
            w.frmAvvio->close();
        QVERIFY(w.programEnded());
        QVERIFY(!w.frmPassword->isVisible());
    }

    void siteBannerOpensMakerSite()
    {
        ScriptedUi ui;
        PageWindowsFixture fixture;
        fixture.windows().frmAvvio->showPage();
        QTest::mouseClick(fixture.windows().frmAvvio->imgSito, Qt::LeftButton);
        QCOMPARE(ui.openedUrls.size(), 1);
        QVERIFY(ui.openedUrls.first().scheme().startsWith(QLatin1String("http")));
    }
};

QTEST_MAIN(TestFlow)
#include "tst_flow.moc"
