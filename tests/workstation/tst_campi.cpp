/*
 * Drives the line edits, date picker and logo picture of the TfrmBiglietti window with simulated
 * keys, clipboard pastes and clicks, then checks the text, focus, colours and files that result.
 * Test methods build a WorkstationTest of their own and open it before using t.w, so no field text
 * passes from one data row to the next. A slot with a partner ending in _data runs once per row of
 * that table. Answers to dialogs and file choosers are set on t.ui before the action that opens
 * them.
 */
#include "WorkstationTest.h"

#include "archive/LogoStore.h"
#include "text/LocaleSettings.h"
#include "workstation/Calendario.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QImageReader>
#include <QPushButton>
#include <QTest>

namespace {
// An unlisted name gives nullptr and the callers dereference the result, so a new field name in a
// data table needs an entry here first.
QLineEdit *campo(TfrmBiglietti *w, const QString &name)
{
    const struct { const char *name; QLineEdit *edit; } edits[] = {
        {"acquirente", w->txtAcquirente}, {"via", w->txtVia}, {"cel", w->txtCel}, {"num", w->txtNum},
        {"evento", w->txtEvento}, {"luogo", w->txtLuogo}, {"note", w->txtNote}};
    for (const auto &e : edits)
        if (name == QLatin1String(e.name))
            return e.edit;
    return nullptr;
}

// Goes through the clipboard and Ctrl+V because setText would bypass the filters and limits under
// test. The clipboard content of the running session is overwritten.
void incolla(QLineEdit *e, const QString &text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
}

// Renders the edit and reads one pixel near its top left corner, so the tests see the colour
// really painted under the style sheet.
QColor fillOf(QLineEdit *e)
{
    return e->grab().toImage().pixelColor(3, 3);
}

// The day cell of the calendar's grid for date, in the view's coordinates.
QPoint dayCell(QCalendarWidget *calendar, const QDate &date, QWidget **view)
{
    // The calendar shows its days in an inner item view. visualRect answers in viewport
    // coordinates, so the viewport is handed back as the widget to click.
    auto *table = calendar->findChild<QAbstractItemView *>();
    *view = table->viewport();
    for (int r = 0; r < table->model()->rowCount(); ++r)
        for (int c = 0; c < table->model()->columnCount(); ++c) {
            const QModelIndex i = table->model()->index(r, c);
            // Row 0 holds the weekday names, and the page also shows days of the neighbouring
            // months. For the 28th, a 28 in row 1 is last month's and is passed over; for the 3rd,
            // a 3 in row 5 is next month's.
            if (i.data().toString() == QString::number(date.day()) && r > 0
                && !(date.day() > 20 && r < 2) && !(date.day() < 10 && r > 4))
                return table->visualRect(i).center();
        }
    return QPoint();
}
}

class TestCampi : public QObject
{
    Q_OBJECT
private slots:
    void typedKeys_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("mobile digits") << "cel" << "3331234" << "3331234";
        QTest::newRow("mobile letters and stops") << "cel" << "33a.3-b" << "333";
        // The mobile field drops the comma that the value field keeps in the next row.
        QTest::newRow("mobile comma") << "cel" << "1,2" << "12";
        QTest::newRow("value comma") << "evento" << "7,5" << "7,5";
        // A full stop typed before any comma is the decimal comma; after it, nothing.
        QTest::newRow("value letter and stop") << "evento" << "7.5e" << "7,5";
        QTest::newRow("value stop after comma") << "evento" << "7,5.0" << "7,50";
        // The second stop comes one digit after the first, so it cannot mark thousands and is
        // dropped: 7,5 and then 0 give 7,50.
        QTest::newRow("value two stops") << "evento" << "7.5.0" << "7,50";
        // A comma, or a full stop three digits on, shows the first stop was
        // a thousands separator: as the same text pasted.
        QTest::newRow("value thousands typed") << "evento" << "1.234,56" << "1.234,56";
        // Here the second stop comes three digits after the first, so both are kept as separators
        // and the comma starts the decimals.
        QTest::newRow("value two thousands typed") << "evento" << "12.345.678,90" << "12.345.678,90";
        QTest::newRow("other fields take anything") << "via" << "Via 1, a.b" << "Via 1, a.b";
    }
    // The text is compared while the field still has the focus, so the rewriting done on leaving
    // has not happened yet: 7,5 is still 7,5 and not 7,50.
    void typedKeys()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        WorkstationTest t;
        t.open();
        QLineEdit *e = campo(t.w, field);
        e->clear();
        e->setFocus();
        QTest::keyClicks(e, typed);
        QCOMPARE(e->text(), shown);
    }

    // The digit filter must let cursor and deletion keys through. From 1234 with the cursor at 4,
    // two Lefts go to 2, Backspace removes the 2, Delete removes the 3 and Right steps behind the
    // 4, so the 9 lands last: 149. Without a working Right it would be 194.
    void editingKeysPass()
    {
        WorkstationTest t;
        t.open();
        QLineEdit *e = t.w->txtCel;
        e->clear();
        e->setFocus();
        QTest::keyClicks(e, QStringLiteral("1234"));
        QTest::keyClick(e, Qt::Key_Left);
        QTest::keyClick(e, Qt::Key_Left);
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClick(e, Qt::Key_Right);
        QTest::keyClicks(e, QStringLiteral("9"));
        QCOMPARE(e->text(), QStringLiteral("149"));
    }

    void pastedText_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("mobile with blanks and plus") << "cel" << "" << "+39 333 12.34" << "393331234";
        // Nothing survives the filter, and the digits already there must stay.
        QTest::newRow("mobile letters only") << "cel" << "12" << "abc" << "12";
        QTest::newRow("value with euro") << "evento" << "" << "7,50 \u20AC" << "7,50";
        QTest::newRow("value several commas") << "evento" << "" << "1,2,3" << "1,2,3";
        // Non-digits go first, then the number is cut to what fits.
        QTest::newRow("mobile international") << "cel" << "" << "+39 333 123 4567" << "393331234567";
        // The paste filters to 393331234567, and 15 characters less the 10 present leave room for
        // 39333. Cutting first would keep "+39 3" and add only 393.
        QTest::newRow("mobile filtered, then cut") << "cel" << "1234567890" << "+39 333 123 4567" << "123456789039333";
        QTest::newRow("value full stop") << "evento" << "" << "7.50" << "7,50";
        // The stop is judged together with the text already in the field: behind the 7 it becomes
        // the decimal comma.
        QTest::newRow("value full stop after digits") << "evento" << "7" << ".5" << "7,5";
        QTest::newRow("value thousands and comma") << "evento" << "" << "1.234,56" << "1.234,56";
        // CR and LF each turn into one blank, so a line break shows as two and the text stays on a
        // single line.
        QTest::newRow("line breaks") << "luogo" << "" << "Bar\r\nCondizioni=HACK\r\nValore=999"
                                     << "Bar  Condizioni=HACK  Valore=999";
        QTest::newRow("tab and DEL") << "note" << "x" << "a\tb\x7F" << "xa b ";
        // The notes hold 250 characters, so 248 present leave room for ab.
        QTest::newRow("cut to the room left") << "note" << QString(248, QLatin1Char('n')) << "abcdef"
                                              << QString(248, QLatin1Char('n')) + "ab";
        // The emoji takes two UTF-16 units in a QString but must use only one of the 50 places: 49
        // letters and the emoji fill the field, and the b is cut.
        QTest::newRow("emoji counts as one") << "acquirente" << QString(49, QLatin1Char('a')) << "\U0001F600b"
                                             << QString(49, QLatin1Char('a')) + "\U0001F600";
    }
    void pastedText()
    {
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        WorkstationTest t;
        t.open();
        QLineEdit *e = campo(t.w, field);
        e->setText(before);
        e->setFocus();
        // Puts the cursor at the end with nothing selected, so the paste adds to the text instead
        // of replacing part of it.
        e->end(false);
        incolla(e, pasted);
        QCOMPARE(e->text(), shown);
        // The cursor must end up behind the inserted text even when the paste was filtered or cut.
        // Positions count UTF-16 units, as size() does, so the emoji row agrees too.
        QCOMPARE(e->cursorPosition(), shown.size());
    }

    // Pasted commas pass the filter; leaving the field then gives 0,00.
    // Full stops are read as the decimal comma or as thousands separators.
    void pastedValueNormalisedOnLeaving_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("left");
        QTest::newRow("several commas") << "1,2,3" << "0,00";
        QTest::newRow("full stop") << "7.5" << "7,50";
        QTest::newRow("thousands and comma") << "1.234,56" << "1234,56";
        // One digit, not three, stands between the stop and the comma, so the stop is no thousands
        // separator, and the text counts as no number.
        QTest::newRow("stops in no number") << "1.2,3" << "0,00";
    }
    void pastedValueNormalisedOnLeaving()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, left);
        WorkstationTest t;
        t.open();
        t.w->txtEvento->clear();
        t.w->txtEvento->setFocus();
        incolla(t.w->txtEvento, pasted);
        // Tab moves the focus away, and leaving the field is what triggers the rewriting to two
        // decimals.
        QTest::keyClick(t.w->txtEvento, Qt::Key_Tab);
        QCOMPARE(t.w->txtEvento->text(), left);
    }

    // Typed key by key or pasted at once, the same text gives the same value.
    void typedAndPastedGiveTheSameValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("left");
        QTest::newRow("thousands and comma") << "1.234,56" << "1234,56";
        QTest::newRow("two thousands separators") << "12.345.678,90" << "12345678,90";
        QTest::newRow("full stop") << "8.50" << "8,50";
        QTest::newRow("comma") << "1,5" << "1,50";
        // The second comma is kept in both ways of entry, so the text is no number and leaving the
        // field gives 0,00.
        QTest::newRow("several commas") << "1,234,56" << "0,00";
    }
    void typedAndPastedGiveTheSameValue()
    {
        QFETCH(QString, text);
        QFETCH(QString, left);
        WorkstationTest t;
        t.open();
        QLineEdit *e = t.w->txtEvento;
        e->clear();
        e->setFocus();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
        // Kept in a copy because the same edit is emptied and used again for the paste.
        const QString typed = e->text();
        e->clear();
        e->setFocus();
        incolla(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
        // The two ways are compared with each other first, so a failure here means that typing and
        // pasting differ, and one on the next line that both are wrong.
        QCOMPARE(typed, e->text());
        QCOMPARE(typed, left);
    }

    // The limits hold what the user types; what the program puts in an edit
    // is shown whole, however long.
    void typingStopsAtLimit_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("cursor");
        QTest::newRow("mobile full") << "cel" << "123456789012345" << 15;
        // The text is 15 characters long and the cursor stands inside it. Inserting the 1 and
        // cutting the end would give 1231456789012,5, so the row proves that the key is refused
        // rather than the tail dropped.
        QTest::newRow("value full") << "evento" << "123456789012,50" << 3;
        QTest::newRow("notes full, middle") << "note" << QString(250, QLatin1Char('n')) << 10;
        // At 24 characters the text is already too long when set. It must neither be shortened nor
        // grow.
        QTest::newRow("number past its limit") << "num" << QString(20, QLatin1Char('9')) + "-bis" << 24;
        QTest::newRow("employee past its limit") << "acquirente" << QString(50, QLatin1Char('a')) + " Rossi" << 0;
    }
    void typingStopsAtLimit()
    {
        QFETCH(QString, field);
        QFETCH(QString, shown);
        QFETCH(int, cursor);
        WorkstationTest t;
        t.open();
        QLineEdit *e = campo(t.w, field);
        e->setText(shown);
        QCOMPARE(e->text(), shown);
        e->setFocus();
        e->setCursorPosition(cursor);
        // A digit is typed because the mobile field drops letters anyway, which would hide whether
        // the limit works.
        QTest::keyClicks(e, QStringLiteral("1"));
        QCOMPARE(e->text(), shown);
        // Typing over a selection replaces it: the text grows no longer.
        e->setSelection(0, 1);
        QTest::keyClicks(e, QStringLiteral("2"));
        QCOMPARE(e->text(), "2" + shown.mid(1));
    }

    // Enter must lead through twelve fields and back to the first. txtAcquirente stands at both
    // ends of the array, so the last step checks the way back; a field added to the array also
    // changes the 13 in the loop.
    void enterChainIsClosedLoop()
    {
        WorkstationTest t;
        t.open();
        TfrmBiglietti *w = t.w;
        QLineEdit *const order[] = {w->txtAcquirente, w->txtVia, w->txtCitta, w->txtCel, w->txtNum, w->txtPrezzo,
                                    w->txtSpettatore, w->txtPosto, w->txtEvento, w->txtLuogo, w->txtScritta,
                                    w->txtNote, w->txtAcquirente};
        w->txtAcquirente->setFocus();
        for (int i = 0; i + 1 < 13; ++i) {
            QCOMPARE(QApplication::focusWidget(), order[i]);
            // Even steps press the keypad's Enter and odd steps Return, so both keys are covered
            // in one round.
            QTest::keyClick(order[i], i % 2 ? Qt::Key_Return : Qt::Key_Enter);
            QCOMPARE(QApplication::focusWidget(), order[i + 1]);
        }
        // Enter in a date field moves on; it does not open the picker.
        QCOMPARE(t.ui.dialogTitles.size(), 0);
    }

    void highlightFollowsFocus_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QColor>("resting");
        QTest::newRow("employee row") << "via" << QColor(0xF0, 0xF8, 0xFF);
        QTest::newRow("notes row") << "note" << QColor(0xF0, 0xF8, 0xFF);
        QTest::newRow("voucher number") << "num" << QColor(Qt::white);
        QTest::newRow("value") << "evento" << QColor(Qt::white);
    }
    void highlightFollowsFocus()
    {
        QFETCH(QString, field);
        QFETCH(QColor, resting);
        WorkstationTest t;
        t.open();
        TfrmBiglietti *w = t.w;
        QLineEdit *e = field == "via" ? w->txtVia : field == "note" ? w->txtNote : field == "num" ? w->txtNum
                                                                                                   : w->txtEvento;
        // Checked before the edit gets the focus, so the rows must name fields that do not have it
        // when the window opens.
        QCOMPARE(fillOf(e), resting);
        QVERIFY(e->styleSheet().contains(QStringLiteral("#87CEEB")));
        e->setFocus();
        QCOMPARE(fillOf(e), QColor(Qt::yellow));
        // txtCitta is in none of the rows, so focusing it takes the highlight away from whichever
        // field is tested.
        w->txtCitta->setFocus();
        QCOMPARE(fillOf(e), resting);
    }

    void datePickerImportsToday_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("how");
        QTest::newRow("start, Importa") << "prezzo" << "button";
        QTest::newRow("expiry, Importa") << "spettatore" << "button";
        QTest::newRow("expiry, Enter") << "spettatore" << "enter";
        QTest::newRow("start, double click") << "prezzo" << "double";
    }
    void datePickerImportsToday()
    {
        QFETCH(QString, field);
        QFETCH(QString, how);
        WorkstationTest t;
        t.open();
        QLineEdit *e = field == "prezzo" ? t.w->txtPrezzo : t.w->txtSpettatore;
        e->setText(QStringLiteral("01/01/2000"));
        QString memory;
        QDate shownDate;
        // A day other than today but in the same month, so that its cell is on the page shown: the
        // 16th gives the 13th, the 15th gives the 18th.
        QDate picked = QDate::currentDate().addDays(QDate::currentDate().day() > 15 ? -3 : 3);
        // Runs while the picker is open. What the later checks need is copied out, since the
        // dialog no longer exists by then. A failed QVERIFY or QCOMPARE in here leaves only the
        // lambda, and the test method itself goes on.
        t.ui.onDialog([&](QDialog *d) {
            auto *dlg = qobject_cast<TfrmCalendario *>(d);
            QVERIFY(dlg);
            QCOMPARE(dlg->windowTitle(), QStringLiteral(" Importazione data"));
            memory = dlg->lblMemory->text();
            shownDate = dlg->calAppuntamenti->selectedDate();
            if (how == "button") {
                QTest::mouseClick(dlg->btnImportaData, Qt::LeftButton);
            } else if (how == "enter") {
                dlg->calAppuntamenti->setFocus();
                // The key goes to the inner view, as it would when a user presses Enter on the day
                // grid.
                QTest::keyClick(dlg->calAppuntamenti->findChild<QAbstractItemView *>(), Qt::Key_Return);
            } else {
                QWidget *view = nullptr;
                const QPoint cell = dayCell(dlg->calAppuntamenti, picked, &view);
                QVERIFY(!cell.isNull());
                // A user's double click begins with a single one, which selects the day before the
                // import.
                QTest::mouseClick(view, Qt::LeftButton, {}, cell);
                QTest::mouseDClick(view, Qt::LeftButton, {}, cell);
            }
        });
        e->setFocus();
        // An ordinary key opens the picker instead of entering text. The checks below count on the
        // picker having closed when this call returns.
        QTest::keyClick(e, Qt::Key_A);
        QCOMPARE(t.ui.dialogTitles.size(), 1);
        // lblMemory carries the name of the field that receives the date.
        QCOMPARE(memory, field);
        // The calendar opens on today although the field held 01/01/2000.
        QCOMPARE(shownDate, QDate::currentDate());
        const QDate expected = how == "double" ? picked : QDate::currentDate();
        QCOMPARE(e->text(), expected.toString(QStringLiteral("dd/MM/yyyy")));
        // The picker is gone once it has closed.
        QVERIFY(t.w->findChildren<TfrmCalendario *>().isEmpty());
    }

    void datePickerCancels_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Annulla") << "button";
        QTest::newRow("Esc") << "esc";
    }
    void datePickerCancels()
    {
        QFETCH(QString, how);
        WorkstationTest t;
        t.open();
        // A date to lose: cancelling must leave it as it was, and the 5 typed below must not get
        // into it.
        t.w->txtSpettatore->setText(QStringLiteral("31/12/2024"));
        t.ui.onDialog([&](QDialog *d) {
            auto *dlg = qobject_cast<TfrmCalendario *>(d);
            if (how == "button")
                QTest::mouseClick(dlg->btnAnnulla, Qt::LeftButton);
            else
                QTest::keyClick(dlg->calAppuntamenti->findChild<QAbstractItemView *>(), Qt::Key_Escape);
            // Has to be checked inside the handler, while the dialog object still exists.
            QVERIFY(!dlg->isVisible());
        });
        t.w->txtSpettatore->setFocus();
        QTest::keyClick(t.w->txtSpettatore, Qt::Key_5);
        QCOMPARE(t.ui.dialogTitles.size(), 1);
        QCOMPARE(t.w->txtSpettatore->text(), QStringLiteral("31/12/2024"));
    }

    // A picker without a known target does nothing and stays open.
    void datePickerUnknownTargetStaysOpen()
    {
        WorkstationTest t;
        t.open();
        t.w->txtPrezzo->setText(QStringLiteral("01/01/2024"));
        // Created after t, so it is destroyed before its parent window. The other way round, the
        // parent would delete an object on the stack.
        TfrmCalendario dlg(t.w);
        // Matches neither prezzo nor spettatore, the two targets that take a date.
        dlg.lblMemory->setText(QStringLiteral("altro"));
        dlg.show();
        dlg.btnImportaDataClick();
        QVERIFY(dlg.isVisible());
        QCOMPARE(t.w->txtPrezzo->text(), QStringLiteral("01/01/2024"));
    }

    void dateFieldBackspaceAndDelete_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
        QTest::newRow("Delete") << int(Qt::Key_Delete);
    }
    void dateFieldBackspaceAndDelete()
    {
        QFETCH(int, key);
        WorkstationTest t;
        t.open();
        t.w->txtSpettatore->setText(QStringLiteral("31/12/2024"));
        t.w->txtSpettatore->setFocus();
        // With the cursor in the middle, deleting one character would leave most of the date. The
        // field must empty as a whole, and without opening the picker.
        t.w->txtSpettatore->setCursorPosition(3);
        QTest::keyClick(t.w->txtSpettatore, Qt::Key(key));
        QVERIFY(t.w->txtSpettatore->text().isEmpty());
        QVERIFY(t.ui.dialogTitles.isEmpty());
    }

    // The steps share one window and build on each other: the picture set by the BMP step is what
    // the later steps expect to find kept, saved or replaced.
    void logoPicker()
    {
        WorkstationTest t;
        t.open();
        TfrmBiglietti *w = t.w;
        const QImage before = w->imgFoto->image();

        // Cancelled: nothing changes.
        w->imgFoto->clicked();
        // No answer is set yet, which counts as cancelling, but the title and filter of the
        // chooser were recorded.
        QCOMPARE(t.ui.fileTitle, QStringLiteral("Selezionare un file di immagine in formato Jpeg o Bitmap."));
        QCOMPARE(t.ui.fileFilter, QStringLiteral("Immagine JPEG (*.jpg *.jpeg);;Immagine Bitmap (*.bmp)"));
        QCOMPARE(w->imgFoto->image(), before);

        // A BMP with a transparent-free picture shows as it is.
        QImage bmp(50, 40, QImage::Format_RGB32);
        bmp.fill(QColor(0, 120, 0));
        const QString bmpPath = t.folder.file(QStringLiteral("logo.bmp"));
        QVERIFY(bmp.save(bmpPath, "BMP"));
        t.ui.fileAnswer = bmpPath;
        w->imgFoto->clicked();
        QCOMPARE(w->imgFoto->image().size(), QSize(50, 40));
        QCOMPARE(w->imgFoto->image().pixelColor(10, 10), QColor(0, 120, 0));
        // Shown only: nothing is stored before Save.
        QVERIFY(!QFile::exists(LogoStore::fileFor(QStringLiteral("Mensa"), QStringLiteral("1"))));

        // A file of a kind no decoder knows leaves the picture alone.
        t.ui.fileAnswer = t.folder.file(QStringLiteral("logo.xyz"));
        w->imgFoto->clicked();
        QCOMPARE(w->imgFoto->image().size(), QSize(50, 40));

        // Saving stores the BMP as JPEG data under the new record.
        fillCardForSave(w);
        w->cmdSalva->click();
        QCOMPARE(w->lblPosizione->text(), QStringLiteral("1"));
        const QString stored = LogoStore::fileFor(QStringLiteral("Mensa"), QStringLiteral("1"));
        QFile f(stored);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // These three bytes open JPEG data, so the content was converted and not merely named as
        // JPEG.
        QVERIFY(f.read(3) == QByteArray("\xFF\xD8\xFF"));
        f.close();
        QImageReader reader(stored);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), QSize(50, 40));

        // A damaged file gives the blank logo.
        const QString broken = t.folder.file(QStringLiteral("rotto.jpg"));
        // The ending is a known one but the content cannot be decoded, so the logo goes blank
        // instead of staying as in the .xyz case.
        QFile bad(broken);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        t.ui.fileAnswer = broken;
        w->imgFoto->clicked();
        QCOMPARE(w->imgFoto->image(), w->imgBianco->image());
    }

    void pickedTransparencyLaidOnWhite()
    {
        WorkstationTest t;
        t.open();
        QImage png(20, 20, QImage::Format_ARGB32);
        // Qt::transparent is black with zero alpha. Simply dropping the alpha would show black, so
        // a white pixel proves that the picture was laid on white.
        png.fill(Qt::transparent);
        const QString path = t.folder.file(QStringLiteral("trasparente.png"));
        QVERIFY(png.save(path, "PNG"));
        t.ui.fileAnswer = path;
        t.w->imgFoto->clicked();
        QCOMPARE(t.w->imgFoto->image().pixelColor(5, 5), QColor(Qt::white));
    }

private:
    // Fills edits 0 to 11 from the sample record, index for index, so that saving has a complete
    // card. It is a plain private method, not a slot, so Qt Test does not run it as a test.
    static void fillCardForSave(TfrmBiglietti *w)
    {
        const TScheda s = SchedeProva::completa(1);
        for (int f = 0; f < 12; ++f)
            w->edit(f)->setText(s[f]);
    }
};

// The tests need a full QApplication for widgets, clipboard and focus. The moc output is included
// below because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestCampi)
#include "tst_campi.moc"
