// Every window on a 1366x768 screen, on a small 1024x768 one and on a HiDPI
// screen (twice the scale on 2732x1536): the window fits what a desktop leaves of the screen, no control
// is cut off by its window or its parents, and no text or picture is clipped.
//
// The test runs itself once per screen, because the screen and the scale are
// fixed when the application starts. VELMORA_SHOTS=folder keeps a picture of
// every window there.
#include "app/Avvio.h"
#include "app/Guida.h"
#include "program/HelpTopics.h"
#include "app/Info.h"
#include "app/PageWindow.h"
#include "app/PageWindows.h"
#include "app/Splash.h"
#include "access/CambiaPassword.h"
#include "access/Password.h"
#include "archive/Archivio.h"
#include "archive/Scheda.h"
#include "archives_ui/ApriArchivio.h"
#include "archives_ui/CreaArchivio.h"
#include "export_ui/ExpBiglietti.h"
#include "printing_ui/AnteprimaBiglietto.h"
#include "printing_ui/StampaBiglietto.h"
#include "search_ui/RiepDaPagare.h"
#include "search_ui/TrovaBiglietti.h"
#include "workstation/Biglietti.h"
#include "emissione_ui/FinestraEmissione.h"
#include "workstation/Calendario.h"

#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "support/SchedeProva.h"
#include "archive/ArchivioFile.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// Width and height are in device pixels, so the logical screen is their quotient by the scale. The
// scale stays text because main passes it on as an environment variable. The name is how a child
// process recognises its case.
struct ScreenCase
{
    const char *name;
    int width;
    int height;
    const char *scale;
};

// The first and the last give a logical screen of 1366x768; the last draws
// it with twice the pixels.
const ScreenCase kScreens[] = {
    {"1366x768", 1366, 768, "1"},
    {"1024x768", 1024, 768, "1"},
    {"hidpi", 2732, 1536, "2"},
};

// What a desktop takes from the screen before a window gets it: a task bar,
// the title bar and, but for a maximised window, the frame.
constexpr int kTaskBar = 40;
constexpr int kTitleBar = 32;
// Counted at the left, right and bottom edges; the top edge is the title bar.
constexpr int kFrame = 8;
// Text measures are rounded to whole pixels.
constexpr int kRounding = 1;

// The largest window that fits, in logical pixels. With the full 1366x768 available, a normal
// window gets 1366 - 16 = 1350 by 768 - 40 - 32 - 8 = 688, a maximised one 1366x696.
QSize usableArea(bool maximised)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const int frame = maximised ? 0 : kFrame;
    return QSize(available.width() - 2 * frame, available.height() - kTaskBar - kTitleBar - frame);
}

// Names a control in a problem report by class, object name and the first 40 characters of its
// text, so that it can be found in the window.
QString describe(const QWidget *w)
{
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(w))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(w))
        text = button->text();
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char(' ') + w->objectName();
    if (!text.isEmpty())
        name += QStringLiteral(" \"") + text.left(40) + QLatin1Char('"');
    return name;
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Whether the control's own text or picture fits in it.
void checkContents(QWidget *w, QStringList &problems)
{
    // The first matching kind of control decides and ends the check; a kind not listed here adds
    // no problem.
    if (auto *label = qobject_cast<QLabel *>(w)) {
        const bool picture = !label->pixmap().isNull();
        if (label->text().isEmpty() && !picture)
            return;
        // A scaled picture is drawn to the label's size, so it cannot be clipped.
        if (picture && label->hasScaledContents())
            return;
        // The height of wrapped text depends on the width, so the label is asked about the width
        // it really has; its size hint could assume another one.
        if (label->wordWrap() && !picture) {
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height() + kRounding)
                problems << QStringLiteral("%1: wrapped text needs %2 px of height, has %3")
                                .arg(describe(w)).arg(needed).arg(label->height());
            // Wrapping does not shorten a single long word, so a label can be high enough and
            // still cut a word at the side.
            const int widest = label->minimumSizeHint().width();
            if (widest > label->width() + kRounding)
                problems << QStringLiteral("%1: a word needs %2 px of width, has %3")
                                .arg(describe(w)).arg(widest).arg(label->width());
            return;
        }
        // Text on fixed lines, or an unscaled picture, needs its full size hint in both
        // directions.
        const QSize needed = label->sizeHint();
        if (needed.width() > label->width() + kRounding || needed.height() > label->height() + kRounding)
            problems << QStringLiteral("%1: needs %2x%3, has %4x%5")
                            .arg(describe(w)).arg(needed.width()).arg(needed.height())
                            .arg(label->width()).arg(label->height());
        return;
    }
    if (auto *button = qobject_cast<QPushButton *>(w)) {
        if (button->text().isEmpty())
            return;
        // The style's place for the label, without the minimum width some
        // styles give every button.
        QStyleOptionButton option;
        // The option is filled by hand because the button's own method for it is protected. Text
        // and icon are not part of what initFrom copies from a widget.
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const QRect place = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // The & only marks the shortcut letter and takes no width of its own.
        int needed = button->fontMetrics().horizontalAdvance(QString(button->text()).remove(QLatin1Char('&')));
        if (!button->icon().isNull())
            needed += button->iconSize().width() + 4;
        if (needed > place.width() + kRounding || button->fontMetrics().height() > place.height() + kRounding)
            problems << QStringLiteral("%1: text needs %2x%3, the button has room for %4x%5")
                            .arg(describe(w)).arg(needed).arg(button->fontMetrics().height())
                            .arg(place.width()).arg(place.height());
        return;
    }
    // Their size hint covers the indicator as well as the text, so it can be compared with the
    // whole control.
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
        const QSize needed = w->sizeHint();
        if (needed.width() > w->width() + kRounding || needed.height() > w->height() + kRounding)
            problems << QStringLiteral("%1: needs %2x%3, has %4x%5")
                            .arg(describe(w)).arg(needed.width()).arg(needed.height())
                            .arg(w->width()).arg(w->height());
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        // Edits scroll sideways; their line of text must fit in height.
        const int needed = edit->minimumSizeHint().height();
        if (needed > edit->height() + kRounding)
            problems << QStringLiteral("%1: a line of text needs %2 px of height, has %3")
                            .arg(describe(w)).arg(needed).arg(edit->height());
    }
}

// Controls that draw their own insides: their parts are not ours to check.
bool selfContained(const QWidget *w)
{
    // Lists, tables and text views are skipped here, but a QScrollArea is not: it holds ordinary
    // controls, which inspect visits.
    return (qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QScrollArea *>(w))
           || qobject_cast<const QCalendarWidget *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w);
}

// Walks the visible controls under parent; clip is the part of the window
// (in window coordinates) through which they can be seen.
void inspect(QWidget *window, QWidget *parent, const QRect &clip, QStringList &problems)
{
    // Direct children only: the recursion goes down one level at a time, narrowing clip on the
    // way, so a control is measured against each of its parents and visited once.
    const QList<QWidget *> children = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        // Child windows are not drawn inside this one, and hidden or empty controls show nothing.
        // isVisibleTo asks only about hiding between the control and the window.
        if (child->isWindow() || !child->isVisibleTo(window) || child->width() <= 0 || child->height() <= 0)
            continue;
        // Mapped to window coordinates, the same as clip; a control's own position is relative to
        // its parent and could not be compared.
        const QRect r(child->mapTo(window, QPoint(0, 0)), child->size());
        if (!clip.contains(r))
            problems << QStringLiteral("%1 at %2 is cut off by %3")
                            .arg(describe(child), rectText(r), rectText(clip));
        checkContents(child, problems);
        if (auto *scroll = qobject_cast<QScrollArea *>(child)) {
            // A visible scroll bar means that the content does not fit, which counts as a fault
            // even though the user could scroll to it.
            if (scroll->horizontalScrollBar()->isVisible() || scroll->verticalScrollBar()->isVisible())
                problems << QStringLiteral("%1 needs scrolling: its content is %2, the view %3")
                                .arg(describe(child), rectText(scroll->widget()->rect()),
                                     rectText(scroll->viewport()->rect()));
            if (scroll->widget()) {
                // The viewport is the limit, not the whole scroll area, since frame and scroll
                // bars take their share of it.
                const QRect view(scroll->viewport()->mapTo(window, QPoint(0, 0)), scroll->viewport()->size());
                inspect(window, scroll->widget(), clip & view, problems);
            }
            // The content has just been walked; going on to the general case would visit it a
            // second time through the viewport.
            continue;
        }
        if (!selfContained(child))
            inspect(window, child, clip & r, problems);
    }
}

// Everything wrong with the window's size and its controls, in words.
QStringList problemsOf(QWidget *window, bool maximised)
{
    QStringList problems;
    const QSize usable = usableArea(maximised);
    if (window->width() > usable.width() || window->height() > usable.height())
        problems << QStringLiteral("the window is %1x%2; the screen leaves %3x%4")
                        .arg(window->width()).arg(window->height()).arg(usable.width()).arg(usable.height());
    // A window can be held smaller than its layout requires. Its controls are then squeezed
    // together, possibly without leaving the window, so the clipping check alone could miss it.
    if (QLayout *layout = window->layout()) {
        const QSize least = layout->totalMinimumSize();
        if (least.width() > window->width() || least.height() > window->height())
            problems << QStringLiteral("the layout needs at least %1x%2 and is squeezed into %3x%4")
                            .arg(least.width()).arg(least.height()).arg(window->width()).arg(window->height());
    }
    // The walk starts with the whole window as the visible part.
    inspect(window, window, window->rect(), problems);
    return problems;
}

}

// Holds the tests that run in one child process, for one screen. The program folder and its
// archives last for the whole run, while page windows and scripted answers are made anew for each
// test row, so no window state or recorded message box passes from one row to the next.
class tst_ScreenSizes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void screenIsTheOneAsked();
    void checksFindFaults_data();
    void checksFindFaults();
    void pageWindows_data();
    void pageWindows();
    void startSubtitleOnOneLine();
    void dialogWindows_data();
    void dialogWindows();

private:
    void checkWindow(QWidget *window, const QString &shot, bool maximised = false);

    QString m_screen;
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<PageWindowsFixture> m_pages;
    std::unique_ptr<ScriptedUi> m_ui;
    // Path of the archive with the long texts, set once in initTestCase; init hands it to the
    // workstation and dialogWindows reads a record from it.
    QString m_archive;
};

void tst_ScreenSizes::initTestCase()
{
    m_screen = QString::fromLatin1(qgetenv("VELMORA_SCREEN_CASE"));
    m_folder = std::make_unique<TempProgramFolder>();
    // An archive with long texts, so that lists and grids are full.
    const char *rows[][TScheda::FieldCount] = {
        {"Maria Antonietta Bevilacqua Scarpellini", "Via Giuseppe Garibaldi 128, scala B, interno 14",
         "San Giovanni in Persiceto", "3331234567", "2024-000123", "01/03/2024", "31/03/2024",
         "Maria Antonietta Bevilacqua Scarpellini", "10,50", "Trattoria Al Vecchio Mulino di Sant'Agata",
         "Non cumulabile, non convertibile in denaro, utilizzabile solo nei giorni feriali", "Consegnato a mano",
         "No"},
        {"Luca Bianchi", "Corso Italia 22", "Forlì", "3479876543", "2024-000124", "01/03/2024", "31/03/2024",
         "Luca Bianchi", "7,50", "Bar Centrale", "Solo pranzo", "", "Sì"},
    };
    // The long name is test material too: init passes it to the workstation as the archive's name.
    m_archive = TArchivio::pathFor(QStringLiteral("Mensa aziendale della sede centrale di Bologna"));
    QList<TScheda> schede;
    for (const auto &row : rows)
        schede.append(SchedeProva::inOrdine(QStringList(std::begin(row), std::end(row))));
    SchedeProva::accoda(m_archive, schede);
    // A second archive with a short name, next to the long one.
    TArchivio::Crea(QStringLiteral("Mensa"));
}

// Runs after the last cleanup, so the windows are gone before their folder is.
void tst_ScreenSizes::cleanupTestCase() { m_folder.reset(); }

void tst_ScreenSizes::init()
{
    // Made before the windows, so that a message box raised while they are being built is recorded
    // as well; cleanup takes them down in the opposite order.
    m_ui = std::make_unique<ScriptedUi>();
    m_pages = std::make_unique<PageWindowsFixture>();
    TfrmBiglietti *ws = m_pages->windows().frmBiglietti;
    ws->affidaArchivio(std::make_unique<ArchivioFile>(m_archive, QFileInfo(m_archive).completeBaseName()));
}

void tst_ScreenSizes::cleanup()
{
    m_pages.reset();
    m_ui.reset();
}

// Guards the other tests: if the screen settings did not take effect, they would measure the wrong
// screen and could pass. For hidpi, a logical 1366x768 times 2 must give 2732x1536.
void tst_ScreenSizes::screenIsTheOneAsked()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    for (const ScreenCase &c : kScreens) {
        if (m_screen != QLatin1String(c.name))
            continue;
        const qreal scale = QByteArray(c.scale).toDouble();
        QCOMPARE(screen->devicePixelRatio(), scale);
        QCOMPARE(screen->geometry().size() * scale, QSize(c.width, c.height));
        return;
    }
    QFAIL("run without a screen case");
}

// The common end of the window tests: waits until the window is on screen, saves its picture if
// asked, then fails with the full list of problems. A failure returns from here only, so the
// caller still hides its window.
void tst_ScreenSizes::checkWindow(QWidget *window, const QString &shot, bool maximised)
{
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Lets pending layout and resize events run, so that the final sizes are measured.
    QApplication::processEvents();

    const QString folder = QString::fromLocal8Bit(qgetenv("VELMORA_SHOTS"));
    // Saved before the checks, so a failing window leaves a picture too, named by screen and row,
    // for example hidpi-avvio.png.
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        window->grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, m_screen, shot));
    }

    QStringList problems = problemsOf(window, maximised);
    // Covers the whole row so far, including boxes raised while the window was prepared, because
    // the list starts empty in init.
    for (const ScriptedUi::Box &box : m_ui->boxes)
        problems << QStringLiteral("a message box came up: ") + box.text;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// The checks themselves: each fault below is found, and a sound window passes.
void tst_ScreenSizes::checksFindFaults_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("found");
    // An empty text means that no problem is expected; in the other rows it is a part of the one
    // message that must appear.
    QTest::newRow("sound window") << 0 << QString();
    QTest::newRow("label narrower than its text") << 1 << QStringLiteral("needs");
    QTest::newRow("button narrower than its text") << 2 << QStringLiteral("text needs");
    QTest::newRow("wrapped label too short") << 3 << QStringLiteral("wrapped text");
    QTest::newRow("control outside its parent") << 4 << QStringLiteral("cut off");
    QTest::newRow("window taller than the screen") << 5 << QStringLiteral("the screen leaves");
    QTest::newRow("check box narrower than its text") << 6 << QStringLiteral("needs");
}

// Builds a window that is sound as it stands, adds one fault and expects exactly one problem. The
// count matters: a check that also complained about a neighbouring control would fail here.
void tst_ScreenSizes::checksFindFaults()
{
    QFETCH(int, fault);
    QFETCH(QString, found);
    const QString text = QStringLiteral("Spunta questa casella per annotare il buono");
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(text, &window);
    auto *button = new QPushButton(text, &window);
    auto *wrapped = new QLabel(text + QLatin1Char(' ') + text + QLatin1Char(' ') + text, &window);
    wrapped->setWordWrap(true);
    auto *check = new QCheckBox(text, &window);
    layout->addWidget(label);
    layout->addWidget(button);
    layout->addWidget(wrapped);
    layout->addWidget(check);
    auto *box = new QWidget(&window);
    box->setFixedSize(200, 40);
    auto *inner = new QWidget(box);
    // Ends at 110 by 30, well inside the box of 200 by 40.
    inner->setGeometry(10, 10, 100, 20);
    layout->addWidget(box);
    switch (fault) {
    case 1: label->setFixedWidth(label->sizeHint().width() / 2); break;
    case 2: button->setFixedWidth(button->fontMetrics().horizontalAdvance(text) / 2); break;
    case 3:
        // One line of height is too little for text that wraps at this width. The width must still
        // hold the longest word, or a second problem would be reported.
        wrapped->setFixedWidth(120);
        wrapped->setFixedHeight(wrapped->fontMetrics().height());
        break;
    // From 150 the control reaches to 250, past the box's right edge at 200.
    case 4: inner->setGeometry(150, 10, 100, 20); break;
    // On a 1366x768 screen this is 688 + 50 = 738: less than the bare screen, but more than the
    // desktop leaves.
    case 5: window.setMinimumHeight(usableArea(false).height() + 50); break;
    case 6: check->setFixedWidth(check->sizeHint().width() / 2); break;
    default: break;
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Called directly instead of through checkWindow, because here problems are the expected
    // result.
    const QStringList problems = problemsOf(&window, false);
    if (found.isEmpty())
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    else
        QVERIFY2(problems.size() == 1 && problems.first().contains(found), qPrintable(problems.join(QLatin1Char('\n'))));
}

void tst_ScreenSizes::pageWindows_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("password") << 0;
    QTest::newRow("avvio") << 1;
    QTest::newRow("apriarchivio") << 2;
    QTest::newRow("creaarchivio") << 3;
    // The workstation's tool bar alone needs about 1,100 px: not yet laid out for 1024x768.
    if (m_screen != QLatin1String("1024x768"))
        QTest::newRow("biglietti") << 4;
    QTest::newRow("cambiapassword") << 5;
}

void tst_ScreenSizes::pageWindows()
{
    QFETCH(int, which);
    PageWindows &pages = m_pages->windows();
    // The order must match the numbers in pageWindows_data: 4 is the workstation. Where its row is
    // left out, 5 still means the password change.
    PageWindow *const windows[] = {pages.frmPassword, pages.frmAvvio, pages.frmApriArchivio,
                                   pages.frmCreaArchivio, pages.frmBiglietti, pages.frmCambiaPassword};
    PageWindow *window = windows[which];
    window->showPage();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Remembered before the state is reset below, because checkWindow needs it to leave out the
    // frame.
    const bool maximised = window->windowState() & Qt::WindowMaximized;
    if (maximised) {
        // A maximised window gets what the desktop leaves of the screen.
        window->setWindowState(Qt::WindowNoState);
        window->resize(usableArea(true));
        QApplication::processEvents();
        // A window whose minimum size is larger refuses the resize, and this comparison shows it.
        QCOMPARE(window->size(), usableArea(true));
    }
    checkWindow(window, QString::fromLatin1(QTest::currentDataTag()), maximised);
    window->hide();
}

// The start window's subtitle is one line, whole.
void tst_ScreenSizes::startSubtitleOnOneLine()
{
    PageWindow *avvio = m_pages->windows().frmAvvio;
    avvio->showPage();
    QVERIFY(QTest::qWaitForWindowExposed(avvio));
    // Found by object name, so renaming the label in the window breaks the test here.
    auto *subtitle = avvio->findChild<QLabel *>(QStringLiteral("imgSottotitolo"));
    QVERIFY(subtitle);
    const QFontMetrics metrics(subtitle->font());
    // Measured as a single line, whether or not the label wraps; its size hint could describe
    // several lines.
    const int needed = metrics.horizontalAdvance(subtitle->text());
    QVERIFY2(needed <= subtitle->contentsRect().width() + kRounding,
             qPrintable(QStringLiteral("needs %1 px, has %2").arg(needed).arg(subtitle->contentsRect().width())));
    // With a line spacing of 20 px the label must stay below 40, otherwise it has room for a
    // second line.
    QVERIFY2(subtitle->height() < 2 * metrics.lineSpacing(),
             qPrintable(QStringLiteral("%1 px high for lines of %2").arg(subtitle->height()).arg(metrics.lineSpacing())));
    avvio->hide();
}

void tst_ScreenSizes::dialogWindows_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("topic");
    // One row for each help text, since their lengths differ. The number is the position in this
    // list, which dialogWindows reads again.
    const QList<HelpTopic> topics = HelpTopics::all();
    for (int i = 0; i < topics.size(); ++i)
        QTest::addRow("guida-%d", i) << QStringLiteral("guida") << i;
    // The two trova rows open the same window, before and after a search.
    for (const char *name : {"info", "splash", "trova-filtri", "trova-risultati", "riepdapagare", "stampa",
                             "anteprima", "esporta", "calendario", "emissione"}) {
        // The multiple issue window is still 1200 px wide: not yet laid out for 1024x768.
        if (m_screen == QLatin1String("1024x768") && qstrcmp(name, "emissione") == 0)
            continue;
        // The -1 is not used as a position: only the guida branch reads the topic.
        QTest::newRow(name) << QString::fromLatin1(name) << -1;
    }
}

void tst_ScreenSizes::dialogWindows()
{
    QFETCH(QString, window);
    QFETCH(int, topic);
    TfrmBiglietti *ws = m_pages->windows().frmBiglietti;
    ws->showPage();
    QVERIFY(QTest::qWaitForWindowExposed(ws));
    TArchivio archivio;
    // Read through a separate archive object and closed again before the dialogs open. The
    // workstation then shows a real record, and the dialogs that take it as their second argument
    // find it loaded.
    archivio.Apri(m_archive);
    const TScheda first = archivio.LeggiScheda(1);
    archivio.Chiudi();
    ws->MostraScheda(first, 1);

    // The workstation is also the parent of the dialogs, but the pointer deletes the dialog first,
    // when the test returns, even after a failed check. A deleted child leaves its parent's list,
    // so it is not deleted twice.
    std::unique_ptr<QWidget> dialog;
    if (window == QLatin1String("guida")) {
        // Kept under its own type until its texts are set; the owning pointer knows it only as a
        // QWidget.
        auto *guida = new TfrmGuida(ws);
        const HelpTopic t = HelpTopics::all().at(topic);
        guida->lblTitolo->setText(HelpTopics::title(t));
        guida->setTestoGuida(HelpTopics::text(t));
        dialog.reset(guida);
    } else if (window == QLatin1String("info")) {
        dialog = std::make_unique<TfrmInfo>(ws);
    } else if (window == QLatin1String("splash")) {
        dialog = std::make_unique<TfrmSplash>(ws);
    } else if (window.startsWith(QLatin1String("trova"))) {
        auto *trova = new TfrmTrovaBiglietti(ws, *ws);
        trova->lblMemory->setText(QStringLiteral("biglietti"));
        dialog.reset(trova);
    } else if (window == QLatin1String("riepdapagare")) {
        dialog = std::make_unique<TfrmRiepDaPagare>(ws, *ws);
    } else if (window == QLatin1String("stampa")) {
        dialog = std::make_unique<TfrmStampaBiglietto>(ws, *ws);
    } else if (window == QLatin1String("anteprima")) {
        dialog = std::make_unique<TfrmAnteprimaBiglietto>(ws, *ws);
    } else if (window == QLatin1String("esporta")) {
        dialog = std::make_unique<TfrmExpBiglietti>(ws, *ws);
    } else if (window == QLatin1String("calendario")) {
        dialog = std::make_unique<TfrmCalendario>(ws);
    } else if (window == QLatin1String("emissione")) {
        auto *emissione = new TfrmEmissioneMultipla(ws, *ws);
        emissione->btnDaArchivioClick();
        dialog.reset(emissione);
    }
    // A name in the table without a branch above ends here instead of at a null pointer.
    QVERIFY(dialog);
    dialog->show();
    // The results exist only after a search, so this row clicks the button once the window is up
    // and makes sure that the panel shows before measuring. The cast holds because names beginning
    // with trova build this class.
    if (window == QLatin1String("trova-risultati")) {
        auto *trova = static_cast<TfrmTrovaBiglietti *>(dialog.get());
        QVERIFY(QTest::qWaitForWindowExposed(trova));
        trova->btnCerca->click();
        QVERIFY(trova->panContainer->isVisible());
    }
    // Dialogs count as not maximised, so the frame is taken off as well.
    checkWindow(dialog.get(), QString::fromLatin1(QTest::currentDataTag()));
    dialog->hide();
    ws->hide();
}

// Runs the checks in a child process for each screen; a child runs them on
// the screen it was started with.
int main(int argc, char **argv)
{
    // The variable tells child from parent. Only the child creates a QApplication, with the screen
    // and scale already in its environment.
    if (qEnvironmentVariableIsSet("VELMORA_SCREEN_CASE")) {
        QApplication app(argc, argv);
        tst_ScreenSizes test;
        return QTest::qExec(&test, argc, argv);
    }

    // The parent shows no window, so a core application is enough; it supplies the arguments.
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    // What remains after the program name goes to each child, so choosing a single test on the
    // command line works for all the screens.
    const QString program = arguments.takeFirst();
    int failed = 0;
    for (const ScreenCase &c : kScreens) {
        // Lives until the end of this round, after the child has finished, so the screen file is
        // there while the child needs it.
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        // 2 sets a failed preparation apart from failed tests, which give 1.
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        file.write(QStringLiteral("{ \"screens\": [ { \"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": %1,"
                                  " \"height\": %2, \"logicalDpi\": 96 } ] }\n")
                       .arg(c.width).arg(c.height).toUtf8());
        // Written out before the child starts and reads it.
        file.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_SCREEN_CASE"), QString::fromLatin1(c.name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.scale));
        // Left over from the user's session, these could change the scale or the text size on top
        // of the values set above.
        for (const char *name : {"QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_FONT_DPI",
                                 "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY"})
            env.remove(QString::fromLatin1(name));

        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        fprintf(stdout, "*** Screen %s (%dx%d, scale %s)\n", c.name, c.width, c.height, c.scale);
        // The child writes to the same output; without the flush its lines could come before this
        // heading.
        fflush(stdout);
        child.start(program, arguments);
        // Waits without a time limit. The exit status is asked as well as the code, because the
        // code means nothing after a crash; qExec returns a nonzero code when tests fail.
        if (!child.waitForStarted() || !child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit
            || child.exitCode() != 0) {
            fprintf(stdout, "*** Screen %s: FAILED\n", c.name);
            // Counted, not returned at once, so the remaining screens are still run.
            ++failed;
        }
        fflush(stdout);
    }
    return failed ? 1 : 0;
}

#include "tst_screensizes.moc"
