/*
 * Checks the help from its texts up to the window that shows them. The first tests compare the
 * titles and paragraphs in HelpTopics with fixed Italian wording and with each other, since some
 * topics reuse parts of the overview. The later ones open the help window through ApriGuida, the
 * start window or F1, and read it from a handler given to the scripted UI, which has to be
 * registered before the window opens. The rest covers the link to the PDF, its colours while
 * pressed and the close button.
 */
#include "app/Avvio.h"
#include "program/BuildSettings.h"
#include "app/Guida.h"
#include "program/HelpTopics.h"
#include "app/OpenURL.h"
#include "app/PictureButton.h"
#include "archives_ui/BackupRipristino.h"
#include "emissione_ui/FinestraEmissione.h"
#include "riepilogo_ui/FinestraRiepilogoValori.h"
#include "support/FakePostazione.h"
#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "verifica_ui/IncassaBuoni.h"
#include "archive/DepositoArchiviFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <memory>

// Test data columns travel as QVariant, so the types used in them have to be declared to Qt, and
// the macro must stand outside any namespace.
Q_DECLARE_METATYPE(HelpTopic)

using WindowMaker = std::function<QDialog *(Postazione &)>;
Q_DECLARE_METATYPE(WindowMaker)

namespace {

// Copies of what the help window displayed, which outlive the window. The text field holds what
// testoGuida() returns, with CR LF line ends, while displayed holds what the text box gives back,
// with plain LF.
struct Shown {
    QString caption;
    QString title;
    QString text;
    QString displayed;
};

// Records what the next help window shows.
void recordHelp(ScriptedUi &ui, Shown &shown)
{
    // The handler runs later, when the dialog is up, and writes through a reference, so the Shown
    // passed in must live until then. Results can only be read after the call that opened the
    // dialog has returned.
    ui.onDialog([&shown](QDialog *d) {
        // The cast gives null for a dialog of another class, so opening the wrong window fails
        // here.
        auto *guida = qobject_cast<TfrmGuida *>(d);
        QVERIFY(guida);
        shown.caption = guida->windowTitle();
        shown.title = guida->lblTitolo->text();
        shown.text = guida->testoGuida();
        shown.displayed = guida->txtGuida->toPlainText();
    });
}

// The link takes its colour from the WindowText role of its palette, so reading that role is
// enough and no pixels need to be examined.
QColor linkColourOf(QWidget *link) { return link->palette().color(QPalette::WindowText); }

}

class TestGuida : public QObject
{
    Q_OBJECT
private slots:
    void topics_data();
    void topics();
    void topicsAreParts();
    void paragraphs_data();
    void paragraphs();
    void initialPassword();
    void openerShowsTopic_data();
    void openerShowsTopic();
    void startWindowHelp();
    void openedTwiceIsFresh();
    void pdfLink_data();
    void pdfLink();
    void linkColours_data();
    void linkColours();
    void closeButton();
    void f1InWindow_data();
    void f1InWindow();
};

void TestGuida::topics_data()
{
    // The rows also serve openerShowsTopic, so a topic added here is checked both as text and in
    // the window.
    QTest::addColumn<HelpTopic>("topic");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("paragraphs");
    QTest::newRow("overview") << HelpTopic::UnoSguardo << QStringLiteral("Uno sguardo a Velmora") << 20;
    QTest::newRow("archives") << HelpTopic::GestioneArchivi << QStringLiteral("Gestione archivi buoni pasto") << 4;
    // Ten paragraphs come from the overview and the eleventh is the one on the workstation keys.
    QTest::newRow("vouchers") << HelpTopic::EmissioneBuoni << QStringLiteral("Emissione buoni pasto") << 11;
    QTest::newRow("export") << HelpTopic::EsportazioneExcel
                            << QStringLiteral("Esportazione archivio buoni pasto in Excel") << 4;
    QTest::newRow("batch") << HelpTopic::EmissioneMultipla << QStringLiteral("Emissione multipla di buoni pasto")
                           << 4;
    QTest::newRow("summary") << HelpTopic::RiepilogoValori
                             << QStringLiteral("Riepilogo valori e buoni in scadenza") << 5;
    QTest::newRow("cashing") << HelpTopic::IncassoBuoni
                             << QStringLiteral("Incasso dei buoni con il codice di verifica") << 4;
    QTest::newRow("backups") << HelpTopic::BackupRipristino << QStringLiteral("Backup e ripristino degli archivi")
                             << 4;
}

void TestGuida::topics()
{
    QFETCH(HelpTopic, topic);
    QFETCH(QString, title);
    QFETCH(int, paragraphs);
    QCOMPARE(HelpTopics::title(topic), title);
    const QStringList parts = HelpTopics::paragraphs(topic);
    QCOMPARE(parts.size(), paragraphs);
    const QString text = HelpTopics::text(topic);
    // Paragraphs are parted by one empty line and nothing follows the last, so the 20 paragraphs
    // of the overview have 19 separators.
    QCOMPARE(text.count(QStringLiteral("\r\n\r\n")), paragraphs - 1);
    // Splitting has to give back the very same list, which fails if a separator is doubled or
    // hidden inside a paragraph.
    QCOMPARE(text.split(QStringLiteral("\r\n\r\n")), parts);
    QVERIFY(!text.endsWith(QLatin1Char('\n')));
    for (const QString &p : parts) {
        QVERIFY(!p.isEmpty());
        QCOMPARE(p.trimmed(), p);
        // A line break inside a paragraph would show up as a forced break in the text box, which
        // has to wrap the lines by itself.
        QVERIFY(!p.contains(QLatin1Char('\r')) && !p.contains(QLatin1Char('\n')));
    }
}

void TestGuida::topicsAreParts()
{
    const QStringList overview = HelpTopics::overviewParagraphs();
    // Positions count from 0, so mid(2, 4) is paragraphs 3 to 6 of the overview. Inserting a
    // paragraph near the top moves this range and the one below.
    QCOMPARE(HelpTopics::paragraphs(HelpTopic::GestioneArchivi), overview.mid(2, 4));
    // Paragraphs 7 to 16, followed by one that the overview does not have. mid() returns a new
    // list, so appending to it leaves the overview as it was.
    QCOMPARE(HelpTopics::paragraphs(HelpTopic::EmissioneBuoni),
             overview.mid(6, 10) << HelpTopics::workstationKeysParagraph());
    QVERIFY(HelpTopics::paragraphs(HelpTopic::GestioneArchivi).first().startsWith(
        QStringLiteral("Il pulsante Creazione archivi")));
    // Position 9 here is position 15 of the overview, the paragraph that paragraphs_data lists as
    // number 16.
    QVERIFY(HelpTopics::paragraphs(HelpTopic::EmissioneBuoni).at(9).startsWith(
        QStringLiteral("E' inoltre possibile esportare")));
}

void TestGuida::paragraphs_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("start");
    // Says whether start is the complete paragraph or only its opening words.
    QTest::addColumn<bool>("whole");
    QTest::newRow("1") << 1
                       << QStringLiteral("Velmora è un software rivolto a ditte di qualsiasi genere studiato per "
                                         "gestire velocemente l'emissione di buoni pasto numerati indicando, su "
                                         "ciascuno di essi, il valore in euro e il nome del dipendente "
                                         "beneficiario. ")
                       << false;
    QTest::newRow("6") << 6
                       << QStringLiteral("L'icona del cestino consente di eliminare l'archivio selezionato. Questa "
                                         "funzione va utilizzata con cautela dal momento che un archivio eliminato "
                                         "non può essere recuperato.")
                       << true;
    QTest::newRow("9") << 9
                       << QStringLiteral("Per compilare la scheda di un nuovo buono pasto, bisogna fare clic sul "
                                         "pulsante Nuovo (icona del foglio bianco), compilare i campi di testo e "
                                         "premere Salva (icona del dischetto floppy). Si tenga presente che alcuni "
                                         "campi sono a compilazione obbligatoria.")
                       << true;
    QTest::newRow("16") << 16
                        << QStringLiteral("E' inoltre possibile esportare le schede di tutti i buoni pasto in "
                                          "archivio in un foglio di Excel per poter condividere i dati con chi non "
                                          "possiede il programma. ")
                        << false;
    QTest::newRow("18") << 18 << QStringLiteral("Velmora può essere utilizzato anche su chiavetta USB. ") << false;
    QTest::newRow("20") << 20
                        << QStringLiteral("Velmora è quindi lo strumento ideale per le aziende che non gestiscono "
                                          "una propria mensa e si avvalgono di ditte convenzionate per far pranzare "
                                          "i dipendenti. L'utente resterà piacevolmente sorpreso nel constatare come "
                                          "il software richieda tempi di apprendimento praticamente nulli.")
                        << true;
}

void TestGuida::paragraphs()
{
    QFETCH(int, number);
    QFETCH(QString, start);
    QFETCH(bool, whole);
    // The rows count paragraphs from 1, as a reader would, hence the subtraction.
    const QString paragraph = HelpTopics::overviewParagraphs().at(number - 1);
    if (whole)
        QCOMPARE(paragraph, start);
    else
        QVERIFY2(paragraph.startsWith(start) && paragraph.size() > start.size() + 40, qPrintable(paragraph));
}

void TestGuida::initialPassword()
{
    // Position 18 is paragraph 19.
    const QString p19 = HelpTopics::overviewParagraphs().at(18);
    QVERIFY(p19.startsWith(QStringLiteral("L'accesso al software è protetto da una password aggiornabile "
                                          "dall'utente che può essere cambiata tutte le volte che si desidera. ")));
    // The expected ending is put together from the build setting, so the word quoted in the help
    // has to follow whenever that setting changes.
    QVERIFY(p19.endsWith(QStringLiteral("Per il primo accesso al programma, bisogna utilizzare la parola chiave \"")
                         + QStringLiteral(VELMORA_INITIAL_PASSWORD)
                         + QStringLiteral("\" (scritta senza le virgolette).")));
}

void TestGuida::openerShowsTopic_data()
{
    topics_data();
}

void TestGuida::openerShowsTopic()
{
    QFETCH(HelpTopic, topic);
    QFETCH(QString, title);
    ScriptedUi ui;
    Shown shown;
    // Registered before ApriGuida, because the handler has to be waiting when the dialog appears.
    recordHelp(ui, shown);
    QWidget owner;
    ApriGuida(&owner, topic);
    // The caption begins with a blank, which belongs to the expected text.
    QCOMPARE(shown.caption, QStringLiteral(" Guida all'utilizzo del software"));
    QCOMPARE(shown.title, title);
    QCOMPARE(shown.text, HelpTopics::text(topic));
    // The text box shows each CR LF as one line break.
    QCOMPARE(shown.displayed, HelpTopics::paragraphs(topic).join(QStringLiteral("\n\n")));
}

void TestGuida::startWindowHelp()
{
    PageWindowsFixture windows;
    ScriptedUi ui;
    Shown shown;
    recordHelp(ui, shown);
    QTest::mouseClick(windows.windows().frmAvvio->imgGuida, Qt::LeftButton);
    // Comparing the whole list also shows that one click opened exactly one dialog.
    QCOMPARE(ui.dialogTitles, QStringList({QStringLiteral(" Guida all'utilizzo del software")}));
    QCOMPARE(shown.title, QStringLiteral("Uno sguardo a Velmora"));
    QCOMPARE(shown.text, HelpTopics::text(HelpTopic::UnoSguardo));
}

void TestGuida::openedTwiceIsFresh()
{
    PageWindowsFixture windows;
    ScriptedUi ui;
    QList<int> scrolled;
    QList<bool> selected;
    QStringList titles;
    // The first round leaves the window scrolled down with everything selected. The second must
    // find neither, which proves that no state is carried over between openings.
    for (int i = 0; i < 2; ++i) {
        // A handler serves one dialog, so it is registered again in each round. Position and
        // selection are noted before the handler changes them.
        ui.onDialog([&](QDialog *d) {
            auto *guida = static_cast<TfrmGuida *>(d);
            titles.append(guida->lblTitolo->text());
            scrolled.append(guida->txtGuida->verticalScrollBar()->value());
            selected.append(guida->txtGuida->textCursor().hasSelection());
            // The user reads down and selects something before closing.
            guida->txtGuida->selectAll();
            guida->txtGuida->verticalScrollBar()->setValue(guida->txtGuida->verticalScrollBar()->maximum());
            // Without this check, a text short enough to fit would leave the bar at 0 and the
            // comparison at the end would pass for nothing.
            QVERIFY(guida->txtGuida->verticalScrollBar()->value() > 0);
            QTest::mouseClick(guida->btnChiudi, Qt::LeftButton);
        });
        windows.windows().frmAvvio->imgGuidaClick();
    }
    QCOMPARE(titles, QStringList(2, QStringLiteral("Uno sguardo a Velmora")));
    QCOMPARE(scrolled, QList<int>({0, 0}));
    QCOMPARE(selected, QList<bool>({false, false}));
}

void TestGuida::pdfLink_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<QString>("clicked");
    QTest::newRow("link text") << QString() << QStringLiteral("lnkWeb");
    QTest::newRow("icon") << QString() << QStringLiteral("imgPDF");
    // Blanks in the folder name are the reason for the quotes around the target: an unquoted path
    // could be cut at the first one.
    QTest::newRow("folder with blanks") << QStringLiteral("Programmi/Buoni pasto Velmora") << QStringLiteral("lnkWeb");
}

void TestGuida::pdfLink()
{
    QFETCH(QString, subfolder);
    QFETCH(QString, clicked);
    TempProgramFolder temp;
    if (!subfolder.isEmpty()) {
        QVERIFY(QDir(temp.path()).mkpath(subfolder));
        // The folder is created first and then made the program folder. Rows without a subfolder
        // keep the one set up by TempProgramFolder.
        ProgramFolder::setOverride(temp.path() + subfolder);
    }
    const QString folder = ProgramFolder::path();
    // The target carries its own double quotes, and the file name is appended directly to the
    // folder path.
    QCOMPARE(HelpTopics::pdfTarget(), QLatin1Char('"') + folder + QStringLiteral("Guida.pdf\""));

    ScriptedUi ui;
    QWidget owner;
    // Declared after its parent, so it is destroyed first and leaves the parent's list of
    // children. In the other order the parent would try to delete an object that lives on the
    // stack.
    TfrmGuida guida(&owner);
    QCOMPARE(guida.lnkWeb->text(), QStringLiteral("Visualizza guida in formato PDF"));
    // Finds the control by object name, so the names in the data rows must match those set in the
    // window.
    QTest::mouseClick(guida.findChild<PictureButton *>(clicked), Qt::LeftButton);
    QCOMPARE(ui.openedUrls.size(), 1);
    QCOMPARE(ui.openedUrls[0], TMisc::target(HelpTopics::pdfTarget()));
    // One whole path, blanks and all.
    QCOMPARE(ui.openedUrls[0].toLocalFile(), folder + QStringLiteral("Guida.pdf"));
    // After a complete click the link is dark blue again, with no separate colour for a visited
    // link.
    QCOMPARE(linkColourOf(guida.lnkWeb), QColor(0x00, 0x00, 0x8B));
}

void TestGuida::linkColours_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::newRow("link text") << QStringLiteral("lnkWeb");
    QTest::newRow("icon") << QStringLiteral("imgPDF");
}

void TestGuida::linkColours()
{
    QFETCH(QString, pressed);
    ScriptedUi ui;
    QWidget owner;
    TfrmGuida guida(&owner);
    // Whichever of the two is pressed, the colour checked below is that of the text link, so
    // pressing the icon has to light up the text as well.
    auto *target = guida.findChild<PictureButton *>(pressed);
    QVERIFY(target);
    QCOMPARE(linkColourOf(guida.lnkWeb), QColor(0x00, 0x00, 0x8B));
    QVERIFY(guida.lnkWeb->font().underline());
    QTest::mousePress(target, Qt::LeftButton);
    // Orange shows for as long as the button is held down.
    QCOMPARE(linkColourOf(guida.lnkWeb), QColor(0xFF, 0xA5, 0x00));
    // Released away from it: no click, but the colour comes back.
    QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(-5, -5));
    QCOMPARE(linkColourOf(guida.lnkWeb), QColor(0x00, 0x00, 0x8B));
    // Releasing outside cancels the click, so the press alone must not have opened the PDF.
    QVERIFY(ui.openedUrls.isEmpty());
}

void TestGuida::closeButton()
{
    ScriptedUi ui;
    bool closedByButton = false;
    ui.onDialog([&closedByButton](QDialog *d) {
        auto *guida = static_cast<TfrmGuida *>(d);
        QCOMPARE(guida->btnChiudi->text(), QStringLiteral("Chiudi"));
        QTest::mouseClick(guida->btnChiudi, Qt::LeftButton);
        // Visibility is read inside the handler, right after the click and while the window is
        // still there to ask. The flag also stays false if the handler never runs.
        closedByButton = !guida->isVisible();
    });
    QWidget owner;
    ApriGuida(&owner, HelpTopic::EsportazioneExcel);
    QVERIFY(closedByButton);
}

void TestGuida::f1InWindow_data()
{
    // The rows hold functions and not windows, because a window needs a Postazione, and that
    // exists only once the test itself is running.
    QTest::addColumn<WindowMaker>("make");
    QTest::addColumn<HelpTopic>("topic");
    QTest::newRow("summary") << WindowMaker([](Postazione &p) { return new TfrmRiepilogoValori(nullptr, p); })
                             << HelpTopic::RiepilogoValori;
    QTest::newRow("cashing") << WindowMaker([](Postazione &p) { return new TfrmIncassaBuoni(nullptr, p); })
                             << HelpTopic::IncassoBuoni;
    // This window takes no Postazione, but its function has the same signature so that all rows
    // fit one column.
    QTest::newRow("backups") << WindowMaker([](Postazione &) { return new TfrmBackup(nullptr); })
                             << HelpTopic::BackupRipristino;
    QTest::newRow("batch") << WindowMaker([](Postazione &p) { return new TfrmEmissioneMultipla(nullptr, p); })
                           << HelpTopic::EmissioneMultipla;
}

// F1 opens the window's own topic, whichever control has the focus.
void TestGuida::f1InWindow()
{
    QFETCH(WindowMaker, make);
    QFETCH(HelpTopic, topic);
    TempProgramFolder folder;
    FakePostazione postazione;
    postazione.nome = QStringLiteral("Mensa");
    // The archive has to exist on disk under the name given to the workstation before the windows
    // are built. An empty file is enough for these tests.
    QFile empty(folder.file(QStringLiteral("Mensa.eur")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    // Hands over the archive of the same name, so that the windows find one already selected.
    postazione.affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Mensa")));
    ScriptedUi ui;
    Shown shown;
    // Declared last, so the window is destroyed before the workstation and the folder it was built
    // on.
    std::unique_ptr<QDialog> window(make(postazione));
    window->show();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QWidget *focus = QApplication::focusWidget();
    // The key goes to a control inside the window and not to the window itself, so F1 has to work
    // from there too.
    QVERIFY(focus && window->isAncestorOf(focus));
    // Registered only now, just before the key press, so the next dialog to appear is the help
    // window.
    recordHelp(ui, shown);
    QTest::keyClick(focus, Qt::Key_F1);
    // One title means that F1 was handled once, and not by both the control and its window.
    QCOMPARE(ui.dialogTitles, QStringList({QStringLiteral(" Guida all'utilizzo del software")}));
    QCOMPARE(shown.title, HelpTopics::title(topic));
    QCOMPARE(shown.text, HelpTopics::text(topic));
}

QTEST_MAIN(TestGuida)
#include "tst_Guida.moc"
