/*
 * Drives the export window through its real widgets and checks the grid, the questions asked, the
 * files left behind and the URLs opened. A typical test writes an archive, hands it to a
 * workstation, runs the window modally under ScriptedUi, and then compares bytes on disk with
 * those composed by ExportFixture. The temporary program folder, the fake workstation and the
 * scripted answers are shared state, made anew around every data row. Answers must be queued
 * before the window runs, because the questions come up during the click on the export icon.
 */
#include "app/Guida.h"
#include "app/OpenURL.h"
#include "app/PictureButton.h"
#include "export_ui/ExpBiglietti.h"
#include "export/ExportFixture.h"
#include "export/RecordsModel.h"
#include "support/FakePostazione.h"
#include "support/FileSizeLimit.h"
#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "workstation/Biglietti.h"
#include "archive/ArchivioFile.h"
#include "archive/DepositoArchiviFile.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace ExportFixture;

namespace {

// Relative to the program folder. Tests join it to the folder themselves, so it must stay a bare
// file name.
const QString kFile = QStringLiteral("Buoni_Pasto.xls");

// Opens the export window for the workstation given and lets script drive it.
void withExportWindow(ScriptedUi &ui, Postazione &postazione, const std::function<void(TfrmExpBiglietti *)> &script)
{
    TfrmExpBiglietti dlg(nullptr, postazione);
    // The script is held by reference, which is fine because Ui::exec() returns before this
    // function does. The cast holds since the dialog passed in is dlg itself, a dialog opened
    // later from the script needs a handler of its own.
    ui.onDialog([&script](QDialog *d) { script(static_cast<TfrmExpBiglietti *>(d)); });
    Ui::exec(&dlg);
}

// The click returns only when the export and its questions are over, so a script may read the file
// right after it.
void clickExport(TfrmExpBiglietti *w) { QTest::mouseClick(w->cmdEsporta, Qt::LeftButton); }

// Key presses carrying text, accented and foreign letters included.
void typeText(QWidget *widget, const QString &text)
{
    // The character travels as the event's text, with no key code. QTest::keyClicks() reduces each
    // character to Latin-1 first, which would lose letters such as the Greek omega used below.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(0), QString(c), Qt::NoModifier);
}

// Types text into a grid cell as the user does: select, type, Enter.
void typeInto(TfrmExpBiglietti *w, int row, int column, const QString &text)
{
    const QModelIndex index = w->records->index(row, column);
    w->grdRecords->setCurrentIndex(index);
    // The first character goes to the grid only to open the editor. The selection made below is
    // then typed over by the whole text: for "seconda", the "s" opens the editor and "seconda"
    // replaces it, so the letter is not doubled.
    typeText(w->grdRecords, text.left(1));
    auto *editor = qobject_cast<QLineEdit *>(w->grdRecords->indexWidget(index));
    // A failed check here leaves this helper, not the test that called it. The test is still
    // recorded as failed, but its script runs on with the cell unchanged.
    QVERIFY2(editor, "typing opens an editor in the cell");
    editor->selectAll();
    typeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // Enter hands the text to the grid on the next turn of the event loop.
    QCoreApplication::processEvents();
    // A hidden editor shows that Return closed it, so the next call starts with the grid out of
    // editing.
    QVERIFY(!editor->isVisible());
}

}

// QtTest runs init() and cleanup() around every row of a data-driven test, not just once per
// function, so no file, answer or box carries over from one row to the next.
class TestExpBiglietti : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void window();
    void columns_data();
    void columns();
    void emptyArchiveShowsTenRows();
    void emptyArchiveExport();
    void threeRecordsExport();
    void gridShowsTrimmedFields();
    void readOnlyColumnsDoNotEdit_data();
    void readOnlyColumnsDoNotEdit();
    void typedTextIsExportedNotSaved();
    void typingWhileExportingKeepsTheCell();
    void noOnFirstQuestionWritesNothing_data();
    void noOnFirstQuestionWritesNothing();
    void openingTheFile_data();
    void openingTheFile();
    void twoExportsInARow();
    void folderInTheWayFails();
    void failedWriteKeepsOldFile();
    void workbookChoice_data();
    void workbookChoice();
    void hints_data();
    void hints();
    void helpButtonShowsExportTopic();
    void exportFromTheWorkstation();

private:
    // Writes the archive and opens it on the fake workstation.
    QString archivioAperto(const QList<TScheda> &records);

    // Valid only between init() and cleanup(), which own all three.
    TempProgramFolder *m_folder = nullptr;
    FakePostazione *m_postazione = nullptr;
    ScriptedUi *m_ui = nullptr;
};

// The folder comes first, so that the workstation and the scripted interface are created, and
// later deleted, while it still exists.
void TestExpBiglietti::init()
{
    m_folder = new TempProgramFolder;
    m_postazione = new FakePostazione;
    m_ui = new ScriptedUi;
}

void TestExpBiglietti::cleanup()
{
    // Reverse order of init(): the workstation lets go of its archive before the folder that holds
    // the file is deleted.
    delete m_ui;
    delete m_postazione;
    delete m_folder;
}

// The archive is written to disk first and then opened by name through the real file store, so the
// window reads what a reader of the file would. The returned path lets a test open the same file
// again afterwards.
QString TestExpBiglietti::archivioAperto(const QList<TScheda> &records)
{
    const QString path = makeArchive(QStringLiteral("Mensa"), records);
    // The name must be the one given to makeArchive() above, otherwise the store would open
    // another archive, created empty.
    m_postazione->affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Mensa")));
    m_postazione->nome = QStringLiteral("Mensa");
    return path;
}

void TestExpBiglietti::window()
{
    // No records are needed: an empty archive still shows ten rows, so rows 0 and 9 below are the
    // first and the last.
    archivioAperto({});
    withExportWindow(*m_ui, *m_postazione, [](TfrmExpBiglietti *w) {
        QCOMPARE(w->windowTitle(), QStringLiteral(" Esporta archivio buoni pasto in Excel"));
        QCOMPARE(w->panInfo->text(), QStringLiteral("Esportazione archivio in Microsoft Excel."));
        QCOMPARE(w->grdRecords->model()->columnCount(), 14);
        QCOMPARE(w->grdRecords->rowHeight(0), 21);
        QCOMPARE(w->grdRecords->rowHeight(9), 21);
        QVERIFY(w->grdRecords->alternatingRowColors());
        // The window itself is grey.
        const QImage shot = w->grab().toImage();
        // Sampled three pixels from the left edge at half height, where the window's own
        // background shows instead of a child widget.
        QCOMPARE(shot.pixelColor(3, shot.height() / 2), QColor(0xEE, 0xED, 0xED));
    });
}

void TestExpBiglietti::columns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("readOnly");
    // The position in the table is the column number under test, so the order must follow the
    // model. The names are compared letter by letter with columnName(), so their spelling counts,
    // "coSpettatore" included.
    const struct {
        const char *name;
        const char *header;
        int width;
        bool readOnly;
    } table[] = {
        {"colNum", "N.", 60, true},
        {"colNumX", "Buono n.", 150, true},
        {"colAcquirente", "Dipendente", 220, true},
        {"colVia", "Via e numero civico", 250, true},
        {"colCitta", "Città", 200, true},
        {"colCel", "Cellulare", 180, true},
        {"colEvento", "Inizio validità", 120, false},
        {"colLuogo", "Fine validità", 120, false},
        {"coSpettatore", "Beneficiario", 220, false},
        {"colPosto", "Valore", 120, false},
        {"colScritta", "Luogo utilizzo", 300, false},
        {"colPrezzo", "Condizioni utilizzo", 300, false},
        {"colNote", "Note", 300, false},
        {"colPagato", "Incassato", 150, false},
    };
    // The bound must match the number of entries above. Headers are read as UTF-8 because "Città"
    // and "Inizio validità" carry accents, while the names are plain ASCII.
    for (int c = 0; c < 14; ++c)
        QTest::newRow(table[c].name) << c << QString::fromLatin1(table[c].name)
                                     << QString::fromUtf8(table[c].header) << table[c].width
                                     << table[c].readOnly;
}

void TestExpBiglietti::columns()
{
    QFETCH(int, column);
    QFETCH(QString, name);
    QFETCH(QString, header);
    QFETCH(int, width);
    QFETCH(bool, readOnly);
    archivioAperto(threeRecords());
    withExportWindow(*m_ui, *m_postazione, [&](TfrmExpBiglietti *w) {
        // Names and edit flags come from the records model, headers from whatever model the grid
        // shows, and widths from the view, so the three are checked to agree on one column number.
        QCOMPARE(RecordsModel::columnName(column), name);
        QCOMPARE(w->grdRecords->model()->headerData(column, Qt::Horizontal).toString(), header);
        QCOMPARE(w->grdRecords->columnWidth(column), width);
        // Row 0 stands for the whole column. Ten rows would exist even with no records, but here
        // it is a row that holds a record.
        const bool editable = w->records->flags(w->records->index(0, column)) & Qt::ItemIsEditable;
        QCOMPARE(editable, !readOnly);
    });
}

void TestExpBiglietti::emptyArchiveShowsTenRows()
{
    // Only the path is worked out here. It must lead to the file that the store makes for the name
    // "Nuovo", since its existence is checked at the end.
    const QString path = m_folder->file(QStringLiteral("Nuovo.eur"));
    // The archive file does not exist yet: opening creates it empty.
    m_postazione->affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Nuovo")));
    withExportWindow(*m_ui, *m_postazione, [](TfrmExpBiglietti *w) {
        // The grid is padded to ten rows, and the padding is blank throughout: even the number
        // column shows nothing rather than 1 to 10.
        QCOMPARE(w->records->rowCount(), 10);
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 14; ++c)
                QCOMPARE(w->records->cell(r, c), QString());
    });
    QVERIFY(QFile::exists(path));
}

void TestExpBiglietti::emptyArchiveExport()
{
    archivioAperto({});
    withExportWindow(*m_ui, *m_postazione, clickExport);
    // The padding rows are exported too, so the file holds the header and ten empty rows.
    // Comparing the whole content also catches anything extra before, between or after them.
    QByteArray expected = head() + headerRow();
    for (int r = 0; r < 10; ++r)
        expected += emptyRow();
    expected += tail();
    QCOMPARE(SchedeProva::contenuto(m_folder->file(kFile)), expected);
}

void TestExpBiglietti::threeRecordsExport()
{
    archivioAperto(threeRecords());
    withExportWindow(*m_ui, *m_postazione, [](TfrmExpBiglietti *w) {
        // Where the grid is scrolled makes no difference.
        w->grdRecords->scrollToBottom();
        // Exported with the view scrolled away from its start, so a result taken from the visible
        // rows alone would differ.
        clickExport(w);
    });
    const QByteArray bytes = SchedeProva::contenuto(m_folder->file(kFile));
    // The comparison covers every byte, but the expected side is built by the fixture. The checks
    // that follow spell out single properties literally, so a mistake made in both places would
    // still show.
    QCOMPARE(bytes, head() + headerRow() + threeRows() + tail());
    QVERIFY(!bytes.contains('\r'));
    QVERIFY(!bytes.contains('\n'));
    // These three bytes are the UTF-8 byte order mark. The file is written in a single-byte
    // encoding, as the next check shows with "ì" as the one byte EC, where UTF-8 would need C3 AC.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.contains(cellOpen() + "S\xEC</td></tr>"));
    QVERIFY(bytes.contains("<td style=\"text-align: left; font-weight: bold;\" width=200>Buono n.</td>"));

    // One question before the export and one after it. None was answered explicitly here, and
    // ScriptedUi takes Yes when no answer is queued, otherwise no file would have been written.
    QCOMPARE(m_ui->boxes.size(), 2);
    QCOMPARE(m_ui->boxes[0].kind, Ui::BoxKind::Confirmation);
    QCOMPARE(m_ui->boxes[0].text,
             QStringLiteral("L'esportazione dei dati in Excel può richiedere diversi minuti a seconda del numero "
                            "di schede presenti in archivio.\r\n\r\nSi vuole esportare i dati adesso?"));
    QCOMPARE(m_ui->boxes[1].kind, Ui::BoxKind::Confirmation);
    QCOMPARE(m_ui->boxes[1].text, QStringLiteral("Le schede in archivio sono state esportate con successo."
                                                 "\r\n\r\nSi vuole aprire il file di Excel?"));
}

void TestExpBiglietti::gridShowsTrimmedFields()
{
    archivioAperto(threeRecords());
    withExportWindow(*m_ui, *m_postazione, [](TfrmExpBiglietti *w) {
        QCOMPARE(w->records->rowCount(), 3);
        // The number column is counted from the row, not read from the record: row 0 shows "1" and
        // row 2 shows "3".
        QCOMPARE(w->records->cell(0, RecordsModel::colNum), QStringLiteral("1"));
        QCOMPARE(w->records->cell(2, RecordsModel::colNum), QStringLiteral("3"));
        QCOMPARE(w->records->cell(0, RecordsModel::colAcquirente), QStringLiteral("Mario Rossi"));
        QCOMPARE(w->records->cell(0, RecordsModel::colNumX), QStringLiteral("0001"));
        QCOMPARE(w->records->cell(0, RecordsModel::colPagato), QStringLiteral("S\u00EC"));
        // The grid holds the note as plain text. Escaping for HTML happens only on the way into
        // the file.
        QCOMPARE(w->records->cell(1, RecordsModel::colNote), QStringLiteral("</td>"));
        // Read through the view's model, where the other checks ask the records directly, to show
        // that the display gives the same text.
        QCOMPARE(w->grdRecords->model()->data(w->records->index(0, RecordsModel::colCitta)).toString(),
                 QStringLiteral("Forlì"));
    });
}

void TestExpBiglietti::readOnlyColumnsDoNotEdit_data()
{
    QTest::addColumn<int>("column");
    // Counts on the read-only columns lying next to each other, from colNum to colCel. A read-only
    // column added elsewhere would not be picked up here.
    for (int c = RecordsModel::colNum; c <= RecordsModel::colCel; ++c)
        QTest::newRow(qPrintable(RecordsModel::columnName(c))) << c;
}

void TestExpBiglietti::readOnlyColumnsDoNotEdit()
{
    QFETCH(int, column);
    archivioAperto(threeRecords());
    withExportWindow(*m_ui, *m_postazione, [column](TfrmExpBiglietti *w) {
        const QModelIndex index = w->records->index(0, column);
        const QString before = w->records->cell(0, column);
        w->grdRecords->setCurrentIndex(index);
        // Both ways into an editor are tried, typing a character and pressing F2. An absent index
        // widget means that neither opened one.
        QTest::keyClicks(w->grdRecords, QStringLiteral("x"));
        QTest::keyClick(w->grdRecords, Qt::Key_F2);
        QVERIFY(!w->grdRecords->indexWidget(index));
        QCOMPARE(w->records->cell(0, column), before);
        // The model must refuse as well, because a caller of setData() does not have to look at
        // the edit flags first.
        QVERIFY(!w->records->setData(index, QStringLiteral("y"), Qt::EditRole));
    });
}

void TestExpBiglietti::typedTextIsExportedNotSaved()
{
    const QString archive = archivioAperto(threeRecords());
    withExportWindow(*m_ui, *m_postazione, [](TfrmExpBiglietti *w) {
        // The text is chosen for its encoding: the omega, U+03A9, is outside the file's
        // single-byte set and comes out as its decimal code, &#937; (3 x 256 + 10 x 16 + 9), and
        // the angle brackets come out as entities.
        typeInto(w, 2, RecordsModel::colNote, QStringLiteral("Consegnato a mano \u03A9 <b>"));
        typeInto(w, 2, RecordsModel::colPagato, QStringLiteral("S\u00EC"));
        QCOMPARE(w->records->cell(2, RecordsModel::colNote), QStringLiteral("Consegnato a mano \u03A9 <b>"));
        clickExport(w);
    });
    const QByteArray bytes = SchedeProva::contenuto(m_folder->file(kFile));
    // Thirteen values in the grid's order from "Buono n." on, without the running number. The note
    // is the twelfth and "Sì" the last, so the edits must land in their own columns and leave the
    // others alone.
    QVERIFY(bytes.contains(row({"0003", "Piero Verdi", "", "", "", "", "", "", "7,00", "", "",
                                "Consegnato a mano &#937; &lt;b&gt;", "S\xEC"})));
    // The archive keeps the record as it was.
    TArchivio archivio;
    // A separate TArchivio reads the file from disk, so the check does not depend on what the
    // window or the workstation holds in memory.
    archivio.Apri(archive);
    // LeggiScheda() counts records from 1 and the list from 0, so both sides mean the record
    // edited above in grid row 2.
    QCOMPARE(archivio.LeggiScheda(3), threeRecords().at(2));
    archivio.Chiudi();
}

void TestExpBiglietti::typingWhileExportingKeepsTheCell()
{
    archivioAperto(threeRecords());
    withExportWindow(*m_ui, *m_postazione, [](TfrmExpBiglietti *w) {
        const QModelIndex index = w->records->index(0, RecordsModel::colPosto);
        w->grdRecords->setCurrentIndex(index);
        // The "9" opens the editor and ",99" goes on inside it. With no Return the text is still
        // only in the editor, so the export has to take it over before it reads the cells.
        QTest::keyClicks(w->grdRecords, QStringLiteral("9"));
        auto *editor = qobject_cast<QLineEdit *>(w->grdRecords->indexWidget(index));
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral(",99"));
        // Still editing when the export icon is clicked.
        clickExport(w);
    });
    // The opening and closing tags pin down the whole cell, so remains of the old value around
    // "9,99" would make this fail.
    QVERIFY(SchedeProva::contenuto(m_folder->file(kFile)).contains(cellOpen() + "9,99</td>"));
}

void TestExpBiglietti::noOnFirstQuestionWritesNothing_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::newRow("no file yet") << false;
    QTest::newRow("file of an earlier export") << true;
}

void TestExpBiglietti::noOnFirstQuestionWritesNothing()
{
    QFETCH(bool, oldFile);
    archivioAperto(threeRecords());
    const QString file = m_folder->file(kFile);
    if (oldFile)
        QVERIFY(SchedeProva::scriviFile(file, "earlier export"));
    // Queued before the window runs, since the question is answered while the click is being
    // handled.
    m_ui->answer(Ui::Answer::No);
    withExportWindow(*m_ui, *m_postazione, clickExport);
    // A single box means the export ended at the question: neither the success question nor the
    // failure message followed.
    QCOMPARE(m_ui->boxes.size(), 1);
    // Whatever was there stays: no file appears in the first case, and none is removed in the
    // second.
    QCOMPARE(QFile::exists(file), oldFile);
    if (oldFile)
        QCOMPARE(SchedeProva::contenuto(file), QByteArray("earlier export"));
    QVERIFY(m_ui->openedUrls.isEmpty());
}

void TestExpBiglietti::openingTheFile_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<Ui::Answer>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("yes") << QString() << Ui::Answer::Yes << true;
    QTest::newRow("no") << QString() << Ui::Answer::No << false;
    QTest::newRow("folder with blanks") << QStringLiteral("Buoni pasto 2024/ufficio paghe") << Ui::Answer::Yes
                                        << true;
}

void TestExpBiglietti::openingTheFile()
{
    QFETCH(QString, subfolder);
    QFETCH(Ui::Answer, answer);
    QFETCH(bool, opened);
    if (!subfolder.isEmpty()) {
        QVERIFY(QDir(m_folder->path()).mkpath(subfolder));
        // Has to come before the archive is made, so that archive and export both land in the
        // subfolder. The folder must exist already, hence the mkpath() above.
        ProgramFolder::setOverride(m_folder->path() + subfolder);
    }
    archivioAperto(threeRecords());
    // Asked of ProgramFolder instead of m_folder, because the two differ once the override points
    // to the subfolder.
    const QString file = ProgramFolder::path() + kFile;
    // Answers are used up in the order of the questions: this one starts the export, the next
    // decides whether the file is opened.
    m_ui->answer(Ui::Answer::Yes);
    m_ui->answer(answer);
    withExportWindow(*m_ui, *m_postazione, clickExport);
    QVERIFY(QFile::exists(file));
    if (!opened) {
        QVERIFY(m_ui->openedUrls.isEmpty());
        return;
    }
    QCOMPARE(m_ui->openedUrls.size(), 1);
    // The window hands the quoted path to TMisc::Open, which opens the file.
    QCOMPARE(m_ui->openedUrls[0], TMisc::target(QLatin1Char('"') + file + QLatin1Char('"')));
    // The check above only shows that the window and TMisc agree. This one fixes the result:
    // quotes gone, and blanks in the folder name still part of a single local path.
    QCOMPARE(m_ui->openedUrls[0], QUrl::fromLocalFile(file));
}

void TestExpBiglietti::twoExportsInARow()
{
    archivioAperto(threeRecords());
    const QString file = m_folder->file(kFile);
    withExportWindow(*m_ui, *m_postazione, [this, &file](TfrmExpBiglietti *w) {
        // The second note is shorter on purpose: "prima versione" has 14 characters and "seconda"
        // 7, so the second file is 7 bytes shorter. Writing over the first without cutting it
        // would leave bytes after the closing tags.
        typeInto(w, 0, RecordsModel::colNote, QStringLiteral("prima versione"));
        clickExport(w);
        // Read between the two exports, to show that the first one really wrote its text and the
        // later absence means it was replaced.
        QVERIFY(SchedeProva::contenuto(file).contains("prima versione"));
        typeInto(w, 0, RecordsModel::colNote, QStringLiteral("seconda"));
        clickExport(w);
    });
    const QByteArray bytes = SchedeProva::contenuto(file);
    QVERIFY(!bytes.contains("prima versione"));
    QVERIFY(bytes.contains(">seconda</td>"));
    QVERIFY(bytes.endsWith(tail()));
    QCOMPARE(bytes.count("<html"), 1);
    // Two boxes for each export, so the second one asked its questions again.
    QCOMPARE(m_ui->boxes.size(), 4);
}

void TestExpBiglietti::folderInTheWayFails()
{
    archivioAperto(threeRecords());
    // A folder with the export's own name blocks the file on any platform, with no need for
    // permissions or a second program holding it open.
    QVERIFY(QDir(m_folder->path()).mkdir(kFile));
    withExportWindow(*m_ui, *m_postazione, clickExport);
    QCOMPARE(m_ui->boxes.size(), 2);
    QCOMPARE(m_ui->boxes[1].kind, Ui::BoxKind::Plain);
    // Compared exactly, line breaks included: this message has \n\r pairs where the two questions
    // have \r\n.
    QCOMPARE(m_ui->boxes[1].text, QStringLiteral("Attenzione: il sistema non permette di esportare i dati."
                                                 "\n\r\n\rAccertarsi che il file di Excel non sia già aperto."));
    QVERIFY(m_ui->openedUrls.isEmpty());
    QVERIFY(QFileInfo(m_folder->file(kFile)).isDir());
}

void TestExpBiglietti::failedWriteKeepsOldFile()
{
    archivioAperto(threeRecords());
    const QString file = m_folder->file(kFile);
    QVERIFY(SchedeProva::scriviFile(file, "earlier export"));
    withExportWindow(*m_ui, *m_postazione, [](TfrmExpBiglietti *w) {
        // The limit lives only as long as the script, so the checks afterwards run without it. At
        // 1000 bytes it is smaller than the export of three records, so writing breaks off partway
        // instead of failing at the start.
        FileSizeLimit limit(1000);
        QVERIFY(limit.isActive());
        clickExport(w);
    });
    QCOMPARE(m_ui->boxes.size(), 2);
    QCOMPARE(m_ui->boxes[1].kind, Ui::BoxKind::Plain);
    QCOMPARE(m_ui->boxes[1].text, TfrmExpBiglietti::failureText());
    QCOMPARE(SchedeProva::contenuto(file), QByteArray("earlier export"));
    // The old file is the only match, so the broken export left no partial file under a similar
    // name.
    QCOMPARE(QDir(m_folder->path()).entryList({QStringLiteral("Buoni_Pasto*")}, QDir::Files),
             QStringList({kFile}));
}

void TestExpBiglietti::workbookChoice_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::addColumn<Ui::Answer>("first");
    QTest::addColumn<bool>("cut");
    // The file the export must leave: "new", "old" (an earlier export, whole) or "none".
    QTest::addColumn<QString>("xlsFile");
    // In these columns "old" means the text put there by the test is still intact. Both files
    // exist before each export, which shows that choosing one format leaves the file of the other
    // untouched.
    QTest::addColumn<QString>("xlsxFile");
    QTest::newRow(".xls by default") << false << Ui::Answer::Yes << false << "new" << "old";
    QTest::newRow(".xlsx chosen") << true << Ui::Answer::Yes << false << "old" << "new";
    QTest::newRow(".xlsx, No to the question") << true << Ui::Answer::No << false << "old" << "old";
    QTest::newRow(".xlsx, cut by a full disk") << true << Ui::Answer::Yes << true << "old" << "old";
}

void TestExpBiglietti::workbookChoice()
{
    QFETCH(bool, xlsx);
    QFETCH(Ui::Answer, first);
    QFETCH(bool, cut);
    QFETCH(QString, xlsFile);
    QFETCH(QString, xlsxFile);
    archivioAperto(threeRecords());
    const QString xlsPath = m_folder->file(kFile);
    const QString xlsxPath = m_folder->file(QStringLiteral("Buoni_Pasto.xlsx"));
    QVERIFY(SchedeProva::scriviFile(xlsPath, "earlier export"));
    QVERIFY(SchedeProva::scriviFile(xlsxPath, "earlier workbook"));
    m_ui->answer(first);
    withExportWindow(*m_ui, *m_postazione, [xlsx, cut](TfrmExpBiglietti *w) {
        // Index 0 is .xls and is what the window starts with, index 1 is .xlsx.
        QCOMPARE(w->cboFormato->currentIndex(), 0);
        if (xlsx)
            w->cboFormato->setCurrentIndex(1);
        // Declared outside the condition, so that a limit set inside it still holds during the
        // click. It is released when the script ends.
        std::unique_ptr<FileSizeLimit> limit;
        if (cut)
            limit = std::make_unique<FileSizeLimit>(1000);
        clickExport(w);
    });
    QCOMPARE(m_ui->boxes[0].text, TfrmExpBiglietti::confirmExportText());
    // The number of boxes is checked only for No. In the other cases the second box tells success
    // from failure.
    if (first == Ui::Answer::No)
        QCOMPARE(m_ui->boxes.size(), 1);
    else if (cut)
        QCOMPARE(m_ui->boxes[1].text, TfrmExpBiglietti::failureText());
    else
        QCOMPARE(m_ui->boxes[1].text, TfrmExpBiglietti::confirmOpenText());
    // Compares two truth values: the content is still the old one exactly when the row expects
    // "old". A row with "new" therefore fails if the file was left alone.
    QCOMPARE(SchedeProva::contenuto(xlsPath) == "earlier export", xlsFile == QLatin1String("old"));
    QCOMPARE(SchedeProva::contenuto(xlsxPath) == "earlier workbook", xlsxFile == QLatin1String("old"));
    if (xlsxFile == QLatin1String("new")) {
        // A zip file starts with "PK", and a workbook is a zip. With only the first answer queued,
        // the question about opening falls back to Yes, hence the URL below.
        QVERIFY(SchedeProva::contenuto(xlsxPath).startsWith("PK"));
        QCOMPARE(m_ui->openedUrls, QList<QUrl>({QUrl::fromLocalFile(xlsxPath)}));
    }
    if (xlsFile == QLatin1String("new"))
        QVERIFY(SchedeProva::contenuto(xlsPath).startsWith(head()));
    // The leading star and the Hidden filter also catch temporary files with a prefix or a leading
    // dot. The expected names are in the order in which QDir sorts them.
    QCOMPARE(QDir(m_folder->path()).entryList({QStringLiteral("*Buoni_Pasto*")}, QDir::Files | QDir::Hidden),
             QStringList({kFile, QStringLiteral("Buoni_Pasto.xlsx")}));
}

void TestExpBiglietti::hints_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("hint");
    // The three buttons have a hint of their own. The other targets expect an empty text, so
    // moving onto them must clear the panel and not leave the last hint standing.
    QTest::newRow("cmdEsporta") << QStringLiteral("cmdEsporta")
                                << QStringLiteral("Esporta l'archivio in formato Microsoft Excel.");
    QTest::newRow("cmdGuida") << QStringLiteral("cmdGuida")
                              << QStringLiteral("Visualizza la pagina della guida sensibile al contesto.");
    QTest::newRow("cmdEsci") << QStringLiteral("cmdEsci") << QStringLiteral("Esci da questo ambiente di lavoro.");
    QTest::newRow("grid") << QStringLiteral("grdRecords") << QString();
    QTest::newRow("bottom bar") << QStringLiteral("panBottom") << QString();
    QTest::newRow("top band") << QStringLiteral("shpTop") << QString();
}

void TestExpBiglietti::hints()
{
    QFETCH(QString, target);
    QFETCH(QString, hint);
    archivioAperto(threeRecords());
    withExportWindow(*m_ui, *m_postazione, [&](TfrmExpBiglietti *w) {
        // None of the rows expects this text, so a panel that did not react to the mouse fails in
        // the rows with an empty hint too.
        w->panInfo->setText(QStringLiteral("prima"));
        QWidget *widget = w->findChild<QWidget *>(target);
        QVERIFY(widget);
        // The viewport covers the inside of a scroll area and receives its mouse events, so moving
        // over the grid itself would test the wrong widget.
        if (auto *view = qobject_cast<QAbstractScrollArea *>(widget))
            widget = view->viewport();
        QPoint at = widget->rect().center();
        if (target == QLatin1String("shpTop"))
            at = QPoint(widget->width() / 2, 3);  // between the banner and the icons
        QTest::mouseMove(widget, at);
        // A second move, one pixel further, makes sure there is real movement over the widget even
        // if the pointer was already at the first point.
        QTest::mouseMove(widget, at + QPoint(1, 1));
        QCOMPARE(w->panInfo->text(), hint);
    });
}

void TestExpBiglietti::helpButtonShowsExportTopic()
{
    archivioAperto({});
    QString title;
    QString text;
    m_ui->onDialog([this, &title, &text](QDialog *d) {
        auto *w = static_cast<TfrmExpBiglietti *>(d);
        // The handler for the help window must be in place before the click below, because the
        // click does not return until that window has closed. Its texts are copied out while it is
        // open and compared after both windows are gone.
        m_ui->onDialog([&title, &text](QDialog *help) {
            auto *guida = qobject_cast<TfrmGuida *>(help);
            QVERIFY(guida);
            title = guida->lblTitolo->text();
            text = guida->testoGuida();
        });
        QTest::mouseClick(w->cmdGuida, Qt::LeftButton);
    });
    TfrmExpBiglietti dlg(nullptr, *m_postazione);
    Ui::exec(&dlg);
    QCOMPARE(title, QStringLiteral("Esportazione archivio buoni pasto in Excel"));
    QCOMPARE(text, HelpTopics::text(HelpTopic::EsportazioneExcel));
    // The help window was the last dialog to open, after the export window, so its title ends the
    // list.
    QCOMPARE(m_ui->dialogTitles.last(), QStringLiteral(" Guida all'utilizzo del software"));
}

// End to end through the real workstation, whose label holds the archive's
// path with blanks around: the export opened from it writes that archive.
void TestExpBiglietti::exportFromTheWorkstation()
{
    const QString path = makeArchive(QStringLiteral("Mensa"), threeRecords());
    PageWindowsFixture pages;
    TfrmBiglietti *ws = pages.windows().frmBiglietti;
    // The archive is handed over with its ownership and stays with the workstation, which belongs
    // to the fixture and must outlive the export window that reads from it.
    ws->affidaArchivio(std::make_unique<ArchivioFile>(path));
    withExportWindow(*m_ui, *ws, clickExport);
    // The same bytes as in the export from the fake workstation, so the tests above hold for the
    // real one as well.
    QCOMPARE(SchedeProva::contenuto(m_folder->file(kFile)), head() + headerRow() + threeRows() + tail());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the test class, with its Q_OBJECT, is declared in a source file and not in a header.
QTEST_MAIN(TestExpBiglietti)
#include "tst_ExpBiglietti.moc"
