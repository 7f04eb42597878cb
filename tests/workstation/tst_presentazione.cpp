// How the workstation presents a card: every field from its first letter,
// room for the longest text of the fields read at a glance, the position
// counter and the archive name in the title band.
#include "WorkstationTest.h"

#include <QLayout>
#include <QStyle>
#include <QToolTip>

namespace {
// The character drawn at the left edge of the edit's text area, once painted.
int firstShown(QLineEdit *edit)
{
    edit->grab();
    const int inset = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) + 3;
    return edit->cursorPositionAt(QPoint(inset, edit->height() / 2));
}

// Whether the whole text of the edit can be seen at once: with the cursor at
// its end the edit has scrolled as far as it ever does, and the first
// character must still stand at the left.
bool wholeTextShown(QLineEdit *edit)
{
    edit->setCursorPosition(edit->text().size());
    return firstShown(edit) == 0;
}

}

class TestPresentazione : public QObject
{
    Q_OBJECT
private slots:
    void shownRecordStartsAtFirstLetter();
    void longestTextsFit_data();
    void longestTextsFit();
    void positionOfAMillionFits();
    void longArchiveNameElided();
};

void TestPresentazione::shownRecordStartsAtFirstLetter()
{
    WorkstationTest t;
    TScheda s;
    for (int f = 0; f < 12; ++f)
        s[f] = QStringLiteral("Inizio ") + QStringLiteral("testo lungo ").repeated(TScheda::capacity(f) / 12);
    s[TScheda::Cellulare] = QStringLiteral("333123456789012");
    s[TScheda::Valore] = QStringLiteral("123456789012,50");
    s[TScheda::InizioValidita] = QStringLiteral("01/02/2024");
    s[TScheda::FineValidita] = QStringLiteral("31/12/2024");
    SchedeProva::accoda(t.archivePath(), {s});
    t.open();
    // The defaults read on opening start at their first letter too.
    QCOMPARE(t.w->txtScritta->cursorPosition(), 0);
    t.w->cmdUltimoClick();
    QCOMPARE(t.w->lblPosizione->text(), QStringLiteral("1"));
    for (int f = 0; f < 12; ++f) {
        QLineEdit *e = t.w->edit(f);
        QVERIFY2(e->cursorPosition() == 0, qPrintable(QStringLiteral("field %1: cursor at %2").arg(f).arg(e->cursorPosition())));
        QVERIFY2(firstShown(e) == 0, qPrintable(QStringLiteral("field %1 shows from character %2").arg(f).arg(firstShown(e))));
    }
}

void TestPresentazione::longestTextsFit_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    // Twenty characters of a voucher number as firms write them.
    QTest::newRow("number of 20 characters") << int(TScheda::Numero) << QStringLiteral("BP-2024/000000123456");
    QTest::newRow("number of 20 digits") << int(TScheda::Numero) << QStringLiteral("20240000000000123456");
    QTest::newRow("value of 15 characters") << int(TScheda::Valore) << QStringLiteral("123456789012,50");
    QTest::newRow("mobile of 15 digits") << int(TScheda::Cellulare) << QStringLiteral("393331234567890");
    QTest::newRow("date") << int(TScheda::FineValidita) << QStringLiteral("31/12/2024");
}

void TestPresentazione::longestTextsFit()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    WorkstationTest t;
    t.open();
    QLineEdit *e = t.w->edit(field);
    e->setText(text);
    QVERIFY2(wholeTextShown(e), qPrintable(QStringLiteral("%1 px of text in an edit %2 px wide")
                                               .arg(QFontMetrics(e->font()).horizontalAdvance(text))
                                               .arg(e->width())));
}

void TestPresentazione::positionOfAMillionFits()
{
    WorkstationTest t;
    t.open();
    t.w->lblPosizione->setText(QStringLiteral("1000000"));
    QApplication::processEvents();
    const int needed = t.w->lblPosizione->fontMetrics().horizontalAdvance(t.w->lblPosizione->text());
    QVERIFY2(needed <= t.w->lblPosizione->contentsRect().width(),
             qPrintable(QStringLiteral("needs %1 px, has %2").arg(needed).arg(t.w->lblPosizione->contentsRect().width())));
}

void TestPresentazione::longArchiveNameElided()
{
    WorkstationTest t;
    const QString name = QStringLiteral("Mensa aziendale della sede centrale di Bologna e delle filiali "
                                        "di Modena, Reggio Emilia, Parma e Piacenza");
    TArchivio::Crea(name);
    t.open(name);
    QLabel *title = t.w->lblNome;
    QWidget *band = title->parentWidget();
    QApplication::processEvents();
    // Other windows read the whole name from the label.
    QCOMPARE(title->text(), name);
    QVERIFY2(band->rect().contains(title->geometry()),
             qPrintable(QStringLiteral("title %1 px wide in a block of %2").arg(title->width()).arg(band->width())));
    const int least = band->layout()->totalMinimumSize().width();
    QVERIFY2(least <= band->width(), qPrintable(QStringLiteral("the block needs %1 px, has %2").arg(least).arg(band->width())));

    // Drawn: the beginning of the name and "…", inside the band.
    const QString shown = title->property("testoMostrato").toString();
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    QVERIFY(name.startsWith(shown.chopped(1)));
    QVERIFY(title->fontMetrics().horizontalAdvance(shown) <= title->contentsRect().width());

    // The whole name as a tool tip.
    QHelpEvent help(QEvent::ToolTip, title->rect().center(), title->mapToGlobal(title->rect().center()));
    QApplication::sendEvent(title, &help);
    QTRY_COMPARE(QToolTip::text(), name);
    QToolTip::hideText();

    // A short name is drawn whole.
    t.w->hide();
    t.open(QStringLiteral("Mensa"));
    QCOMPARE(title->property("testoMostrato").toString(), QStringLiteral("Mensa"));
}

QTEST_MAIN(TestPresentazione)
#include "tst_presentazione.moc"
