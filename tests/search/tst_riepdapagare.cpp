/*
 * Opens the window that lists uncashed vouchers on an archive written to disk and checks what a
 * user would see: the rows, the find, the recall of a record and the scrolling. A test normally
 * writes the "Mensa" archive first and then calls apri(), because the window reads its lines when
 * it is shown. Clicks and keys go to the real widgets. Their effects are read back from the
 * window, from the message boxes kept by m_ui and from the records that reached m_postazione.
 */
#include "search/ElencoSchede.h"
#include "search_ui/ListaSchede.h"
#include "search_ui/RiepDaPagare.h"
#include "support/FakePostazione.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "tests/search/SearchFixture.h"
#include "archive/DepositoArchiviFile.h"
#include "archive/ArchivioFile.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using SearchFixture::Voucher;

namespace {

// Cuts each line down to its name column, the first 26 characters, and drops the padding, so a
// longer name would come back shortened.
QStringList names(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines)
        out.append(line.left(26).trimmed());
    return out;
}

}

class TestRiepDaPagare : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs init() and cleanup() around each test and each data row, also when a check fails,
    // so no archive or window carries over.
    void init();
    void cleanup();

    void soloNonIncassati_data();
    void soloNonIncassati();
    void archivioVuoto();
    void archivioIllegibile();
    void riapreConTrovaVuoto();
    void richiamoNonIncassatoGemello();
    void titoloStampa();
    void trovaScorreAllaRiga();
    void centomilaSchede();

private:
    TfrmRiepDaPagare *apri();

    TempProgramFolder *m_folder = nullptr;
    FakePostazione *m_postazione = nullptr;
    ScriptedUi *m_ui = nullptr;
    // Stays null in a test that builds its own window instead of calling apri().
    TfrmRiepDaPagare *m_window = nullptr;
};

void TestRiepDaPagare::init()
{
    m_folder = new TempProgramFolder;
    m_postazione = new FakePostazione;
    m_ui = new ScriptedUi;
    // The name must be the one the tests pass to writeArchive; with another, the window would list
    // a different archive from the one just written.
    m_postazione->affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Mensa")));
    m_postazione->nome = QStringLiteral("Mensa");
}

void TestRiepDaPagare::cleanup()
{
    // The window goes before the objects it was built on. Deleting null does nothing, which covers
    // the tests that never called apri().
    delete m_window;
    // One test object serves the whole run and init() does not reset this pointer, so without this
    // line a later test that skips apri() would delete the same window twice.
    m_window = nullptr;
    delete m_ui;
    delete m_postazione;
    delete m_folder;
}

// The window stays owned by m_window, and callers must not delete it. A failed activation only
// warns here, but the focus checks depend on the window being active.
TfrmRiepDaPagare *TestRiepDaPagare::apri()
{
    m_window = new TfrmRiepDaPagare(nullptr, *m_postazione);
    m_window->show();
    QApplication::setActiveWindow(m_window);
    if (!QTest::qWaitForWindowActive(m_window))
        qWarning("window not active");
    return m_window;
}

void TestRiepDaPagare::soloNonIncassati_data()
{
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QStringList>("expectedNames");

    // Records are named by their place, so the expected rows show that just "No" counts as
    // uncashed, a trailing blank aside: "no", "NO", "N" and an empty flag are left out like a
    // cashed one.
    QTest::newRow("mixed flags")
        << QStringList{"No", "no", "", QString::fromUtf8("S\u00EC"), "N", "NO", "No "}
        << QStringList{"Dip 1", "Dip 7"};
    QTest::newRow("every voucher cashed")
        << QStringList{QString::fromUtf8("S\u00EC"), QString::fromUtf8("S\u00EC")} << QStringList{};
}

void TestRiepDaPagare::soloNonIncassati()
{
    QFETCH(QStringList, flags);
    QFETCH(QStringList, expectedNames);
    QList<TScheda> records;
    for (int i = 0; i < flags.size(); ++i) {
        Voucher v{QStringLiteral("Dip %1").arg(i + 1)};
        v.incassato = flags.at(i);
        records.append(SearchFixture::scheda(v));
    }
    SearchFixture::writeArchive(QStringLiteral("Mensa"), records);
    TfrmRiepDaPagare *w = apri();
    QCOMPARE(w->windowTitle(), QStringLiteral(" Riepilogo buoni pasto non incassati"));
    QCOMPARE(names(w->RigheElenco()), expectedNames);
    QCOMPARE(QApplication::focusWidget(), w->txtTrova);
    QVERIFY(m_ui->boxes.isEmpty());
}

void TestRiepDaPagare::archivioVuoto()
{
    // The archive file does not exist yet: it is created empty.
    TfrmRiepDaPagare *w = apri();
    QVERIFY(w->RigheElenco().isEmpty());
    QVERIFY(QFile::exists(TArchivio::pathFor(QStringLiteral("Mensa"))));
    QTest::keyClicks(w->txtTrova, QStringLiteral("dip"));
    // The first Return only moves the focus to the button; the second one, on the button, runs the
    // find and brings up the message.
    QTest::keyClick(w->txtTrova, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->btnTrova);
    QTest::keyClick(w->btnTrova, Qt::Key_Return);
    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_ui->boxes.first().kind, Ui::BoxKind::Plain);
    QCOMPARE(m_ui->boxes.first().text,
             QStringLiteral("Ricerca non applicabile: la lista non contiene nessuna voce."));
}

void TestRiepDaPagare::archivioIllegibile()
{
    // The path is a folder, so it cannot be read as an archive file. The window must still open,
    // with no lines and no message box.
    m_postazione->affidaArchivio(std::make_unique<ArchivioFile>(m_folder->path()));
    TfrmRiepDaPagare *w = apri();
    QVERIFY(w->isVisible());
    QVERIFY(w->RigheElenco().isEmpty());
    QVERIFY(m_ui->boxes.isEmpty());
    QTest::mouseClick(w->btnChiudi, Qt::LeftButton);
    QVERIFY(!w->isVisible());
}

// Every opening starts afresh: find text and its memory are emptied.
void TestRiepDaPagare::riapreConTrovaVuoto()
{
    SearchFixture::writeArchive(QStringLiteral("Mensa"),
                                {SearchFixture::scheda({"Uno", {}, {}, {}, {}, {}, {}, "No"}),
                                 SearchFixture::scheda({"Due", {}, {}, {}, {}, {}, {}, "No"})});
    TfrmRiepDaPagare *w = apri();
    QTest::keyClicks(w->txtTrova, QStringLiteral("uno"));
    QTest::mouseClick(w->btnTrova, Qt::LeftButton);
    // Lines are sorted, so "Uno", first in the file, is in row 1 below "Due".
    QCOMPARE(w->lstRecords->selectedRow(), 1);
    QCOMPARE(w->UltimaRicerca, QStringLiteral("uno"));
    w->close();
    QVERIFY(w->RigheElenco().isEmpty());
    w->show();
    QVERIFY(w->txtTrova->text().isEmpty());
    QVERIFY(w->UltimaRicerca.isEmpty());
    QCOMPARE(names(w->RigheElenco()), (QStringList{"Due", "Uno"}));
}

// An uncashed voucher and a cashed one later in the file give the same
// line; the line chosen brings back the uncashed one.
void TestRiepDaPagare::richiamoNonIncassatoGemello()
{
    Voucher uncashed{"Galli Marta", "3470000000", "77", "01/05/2024", "31/05/2024", "Mensa", "7,00", "No"};
    uncashed.note = QStringLiteral("da incassare");
    // Copied whole, so the two records differ only in the flag and the note, neither of which
    // appears in the line. The note then tells which of them was recalled.
    Voucher cashed = uncashed;
    cashed.incassato = QString::fromUtf8("S\u00EC");
    cashed.note = QStringLiteral("incassato");
    SearchFixture::writeArchive(QStringLiteral("Mensa"),
                                {SearchFixture::scheda({"Altro", {}, {}, {}, {}, {}, {}, "No"}),
                                 SearchFixture::scheda(uncashed), SearchFixture::scheda(cashed)});
    // Registered before Ui::exec, since the steps have to run while the dialog is open. A failing
    // check in here leaves only the lambda, so the outcome is checked again after exec returns.
    m_ui->onDialog([&](QDialog *dialog) {
        auto *w = qobject_cast<TfrmRiepDaPagare *>(dialog);
        QVERIFY(w);
        QCOMPARE(names(w->RigheElenco()), (QStringList{"Altro", "Galli Marta"}));
        QTest::keyClicks(w->txtTrova, QStringLiteral("galli"));
        QTest::mouseClick(w->btnTrova, Qt::LeftButton);
        const QPoint at = w->lstRecords->visualRect(w->lstRecords->model()->index(1, 0)).center();
        QTest::mouseDClick(w->lstRecords->viewport(), Qt::LeftButton, {}, at);
    });
    TfrmRiepDaPagare window(nullptr, *m_postazione);
    Ui::exec(&window);
    QVERIFY(!window.isVisible());
    QCOMPARE(m_postazione->mostrate.size(), 1);
    QCOMPARE(m_postazione->mostrate.at(0).first, SearchFixture::scheda(uncashed));
    // Positions count from 1 in file order: "Altro" is 1, the uncashed voucher 2 and its cashed
    // twin 3.
    QCOMPARE(m_postazione->mostrate.at(0).second, 2);
}

void TestRiepDaPagare::titoloStampa()
{
    SearchFixture::writeArchive(QStringLiteral("Mensa"),
                                {SearchFixture::scheda({"Zeno", {}, {}, {}, {}, {}, {}, "No"}),
                                 SearchFixture::scheda({"anna", {}, {}, {}, {}, {}, {}, "No"})});
    TfrmRiepDaPagare *w = apri();
    QCOMPARE(w->TitoloStampa(), QStringLiteral("Riepilogo buoni pasto non incassati"));
    // Case is ignored in the order; by plain character codes "Zeno" would come before "anna".
    QCOMPARE(names(w->RigheElenco()), (QStringList{"anna", "Zeno"}));
    QCOMPARE(w->btnStampa->text(), QStringLiteral("Stampa"));
}

// A line found far down is brought into view; Enter on the list recalls the
// selected line instead of running the find again.
void TestRiepDaPagare::trovaScorreAllaRiga()
{
    QList<TScheda> records;
    // Numbers padded to three digits make the sorted order equal the file order, so row 250 is
    // "Dip 250", at position 251.
    for (int i = 0; i < 300; ++i)
        records.append(SearchFixture::scheda(
            {QStringLiteral("Dip %1").arg(i, 3, 10, QLatin1Char('0')), {}, {}, {}, {}, {}, {}, "No"}));
    SearchFixture::writeArchive(QStringLiteral("Mensa"), records);
    TfrmRiepDaPagare *w = apri();
    ListaSchede *list = w->lstRecords;
    auto visible = [list](int row) {
        // Lines are far wider than the list: only the rows count.
        const QRect item = list->visualRect(list->model()->index(row, 0));
        return item.top() >= 0 && item.bottom() < list->viewport()->height();
    };
    // Without this check the later one would prove nothing, as the row might have been in view
    // from the start.
    QVERIFY(!visible(250));
    QTest::keyClicks(w->txtTrova, QStringLiteral("dip 250"));
    QTest::mouseClick(w->btnTrova, Qt::LeftButton);
    QCOMPARE(list->selectedRow(), 250);
    QVERIFY(visible(250));

    // Moves the selection off the found row: if Enter ran the find again it would go back to 250,
    // whereas a recall gives row 249, position 250.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(249, 0)).center());
    QCOMPARE(list->selectedRow(), 249);
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!w->isVisible());
    QCOMPARE(m_postazione->mostrate.size(), 1);
    QCOMPARE(m_postazione->mostrate.at(0).first, records.at(249));
    QCOMPARE(m_postazione->mostrate.at(0).second, 250);
}

// A large archive: the summary lists every voucher not cashed, in order, and
// scrolls to its end. How long it takes is measured by the benchmark
// (scripts/bench.sh).
void TestRiepDaPagare::centomilaSchede()
{
    constexpr int kSchede = 100000;
    QList<TScheda> records;
    records.reserve(kSchede);
    for (int i = 0; i < kSchede; ++i) {
        // 7919 shares no factor with 100000, so each number from 0 to 99999 comes up exactly once,
        // in scattered order. The largest product, 99999 * 7919 = 791892081, still fits an int.
        Voucher v{QStringLiteral("Dipendente %1").arg((i * 7919) % kSchede, 6, 10, QLatin1Char('0')),
                  QStringLiteral("333%1").arg(i, 7, 10, QLatin1Char('0')), QString::number(i + 1),
                  QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"), QStringLiteral("Mensa aziendale"),
                  QStringLiteral("7,50"), i % 10 == 0 ? QString::fromUtf8("S\u00EC") : QStringLiteral("No")};
        v.condizioni = QStringLiteral("Non cumulabile, non convertibile in denaro");
        records.append(SearchFixture::scheda(v));
    }
    QVERIFY(!SearchFixture::writeArchive(QStringLiteral("Mensa"), records).isEmpty());

    TfrmRiepDaPagare *w = apri();
    // Every tenth record is cashed, which leaves 90000 lines.
    QCOMPARE(w->RigheElenco().size(), kSchede - kSchede / 10);
    // Number 000000 belongs to record 0, which is cashed, so the list starts at 000001.
    QCOMPARE(w->lstRecords->elenco()->riga(0).left(17), QStringLiteral("Dipendente 000001"));

    QScrollBar *bar = w->lstRecords->verticalScrollBar();
    for (int step = 0; step < 50; ++step) {
        // Multiplying before dividing keeps the steps even in whole numbers, and step 49 lands
        // exactly on the maximum.
        bar->setValue(bar->maximum() * step / 49);
        // repaint() draws at once, while update() could merge the 50 positions into a single
        // painting.
        w->lstRecords->viewport()->repaint();
    }
    QCOMPARE(bar->value(), bar->maximum());
}

QTEST_MAIN(TestRiepDaPagare)
#include "tst_riepdapagare.moc"
