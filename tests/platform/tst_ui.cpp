/*
 * Checks the message boxes, the print preview and the modal dialogs that go through Ui. Some tests
 * put a ScriptedUi in front, which answers at once and records what would have been shown. The
 * default-button test removes the handler and presses a button in the real box from a timer,
 * because the call blocks until the box is closed. The preview test works on a real dialog and
 * reads its tool bar.
 */
#include "platform_ui/Ui.h"
#include "support/ScriptedUi.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QWidgetAction>
#include <QTest>

class TestUi : public QObject
{
    Q_OBJECT
private slots:
    void lineBreaksAsShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Two line breaks, each written as LF CR, must stay two: the pairs are taken from the
        // left, so the CR LF in the middle is not read as a break of its own.
        QTest::newRow("LF CR twice") << QStringLiteral("a.\n\r\n\rb") << QStringLiteral("a.\n\nb");
        QTest::newRow("CR LF twice") << QStringLiteral("a.\r\n\r\nb") << QStringLiteral("a.\n\nb");
        QTest::newRow("single") << QStringLiteral("a\nb\rc") << QStringLiteral("a\nb\nc");
        QTest::newRow("none") << QStringLiteral("abc") << QStringLiteral("abc");
    }
    void lineBreaksAsShown()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(Ui::displayText(text), shown);
    }

    void scriptedAnswersAndRecords()
    {
        ScriptedUi ui;
        // One answer is queued for two questions: the first takes No, the second finds none left
        // and gets Yes.
        ui.answer(Ui::Answer::No);
        QCOMPARE(Ui::confirm(nullptr, QStringLiteral("q1")), Ui::Answer::No);
        QCOMPARE(Ui::confirm(nullptr, QStringLiteral("q2")), Ui::Answer::Yes);
        Ui::plain(nullptr, QStringLiteral("p"));
        QCOMPARE(Ui::warning(nullptr, QStringLiteral("w")), Ui::Answer::Ok);
        // The boxes are kept in the order of the calls, so the two questions are 0 and 1, the
        // plain box 2 and the warning 3.
        QCOMPARE(ui.boxes.size(), 4);
        QCOMPARE(ui.boxes.at(2).kind, Ui::BoxKind::Plain);
        QCOMPARE(ui.boxes.at(3).kind, Ui::BoxKind::Warning);
        QCOMPARE(ui.lastText(), QStringLiteral("w"));
    }

    // The desktop's own boxes: a step that cannot be undone has No as its
    // default button, any other confirmation Yes.
    void confirmationDefaultButton_data()
    {
        QTest::addColumn<bool>("irreversible");
        QTest::addColumn<int>("expected");
        QTest::newRow("irreversible") << true << int(QMessageBox::No);
        QTest::newRow("ordinary") << false << int(QMessageBox::Yes);
    }
    void confirmationDefaultButton()
    {
        QFETCH(bool, irreversible);
        QFETCH(int, expected);
        Ui::setHandler(nullptr);
        // No standard button has the value -1, so a box without a default button fails the
        // comparison.
        int shownDefault = -1;
        QTimer answer;
        // Runs inside the event loop of the open box. The captured locals are still alive then,
        // because the call that shows the box returns only after the click.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (!box || !box->isVisible())
                    continue;
                // Has to be read before the click, which closes the box.
                if (box->defaultButton())
                    shownDefault = box->standardButton(box->defaultButton());
                answer.stop();
                box->button(QMessageBox::No)->click();
            }
        });
        // The timer repeats, so a tick that comes before the box is visible does nothing and the
        // next one looks again.
        answer.start(10);
        const QString text = QStringLiteral("Eliminare?");
        const Ui::Answer given = irreversible ? Ui::confirmIrreversible(nullptr, text) : Ui::confirm(nullptr, text);
        // The timer presses No in both rows, so the answer is the button pressed and not the
        // default.
        QCOMPARE(given, Ui::Answer::No);
        QCOMPARE(shownDefault, expected);
    }

    void previewOffersOnlyPrintZoomFullScreenClose()
    {
        QPrinter printer;
        QPrintPreviewDialog dialog(&printer);
        Ui::configurePreview(&dialog);
        auto *toolBar = dialog.findChild<QToolBar *>();
        QVERIFY(toolBar);
        QStringList visible;
        int widgets = 0;
        for (QAction *action : toolBar->actions()) {
            if (!action->isVisible() || action->isSeparator())
                continue;
            // The zoom box is a widget in the tool bar without a useful name, so it is counted
            // apart from the buttons.
            if (qobject_cast<QWidgetAction *>(action))
                ++widgets;
            else
                visible << (action->objectName().isEmpty() ? action->text() : action->objectName());
        }
        // Fit width, fit page, zoom out, zoom in, print, full screen, close; and the zoom box.
        QCOMPARE(widgets, 1);
        QCOMPARE(visible.size(), 7);
        // The first two and the last two buttons are compared by name; the three between them
        // enter only through the count of seven.
        QCOMPARE(visible.mid(0, 2), QStringList({QStringLiteral("fitWidthAction"), QStringLiteral("fitPageAction")}));
        QCOMPARE(visible.mid(5), QStringList({QStringLiteral("fullScreenAction"), QStringLiteral("closeAction")}));
        auto *view = dialog.findChild<QPrintPreviewWidget *>();
        QVERIFY(view);
        QCOMPARE(view->zoomFactor(), 1.0);
        dialog.show();
        // The state is looked at again once the window is on screen: in a fit mode, the size it
        // gets there would change the zoom.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // At 100 % neither fit button shows as pressed.
        for (QAction *action : toolBar->actions())
            if (action->objectName().startsWith(QLatin1String("fit")))
                QVERIFY2(!action->isChecked(), qPrintable(action->objectName()));
        QCOMPARE(view->zoomMode(), QPrintPreviewWidget::CustomZoom);
        QCOMPARE(view->zoomFactor(), 1.0);
        // Close is the last button, so triggering the last action must hide the dialog.
        toolBar->actions().last()->trigger();
        QVERIFY(!dialog.isVisible());
    }

    void modalDialogIsDrivenWithoutBlocking()
    {
        ScriptedUi ui;
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral(" Prova"));
        // The script is called while the dialog is open. A failing QVERIFY in it leaves only the
        // lambda, not the test.
        ui.onDialog([](QDialog *d) {
            QVERIFY(d->isVisible());
            d->accept();
        });
        QCOMPARE(Ui::exec(&dialog), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(ui.dialogTitles, QList<QString>({QStringLiteral(" Prova")}));
        // Without a script the dialog is dismissed.
        QCOMPARE(Ui::exec(&dialog), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestUi)
#include "tst_ui.moc"
