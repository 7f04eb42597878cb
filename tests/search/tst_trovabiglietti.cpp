#include "search/ElencoSchede.h"
#include "search_ui/ListaSchede.h"
#include "search/RigaElenco.h"
#include "search_ui/TrovaBiglietti.h"
#include "support/FakePostazione.h"
#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "tests/search/SearchFixture.h"
#include "workstation/Biglietti.h"
#include "archive/ArchivioFile.h"
#include "archive/DepositoArchiviFile.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using SearchFixture::Voucher;

namespace {

// Compared as a whole with the box text, so the unusual \n\r order of the line breaks counts too.
const QString kErrore = QStringLiteral(
    "Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\r"
    "Accertarsi di possedere i privilegi di scrittura nella cartella di installazione del programma.");

// Kept in archive order, which is not list order: the list sorts by name ignoring case, so it
// shows records 2, 5, 1, 3, 4 counting from one. Recall tests rely on these positions and
// titoloStampa() on the indexes, so add new records at the end and recheck the expected lists.
QList<TScheda> fixtureRecords()
{
    // The values overlap on purpose of the filter rows: "7,50" is contained in "17,50", "Rossi" is
    // a first word, a last word and the start of "ROSSINI", and a March start date does not always
    // go with a March expiry.
    return {
        SearchFixture::scheda({"Rossi Anna", "3331111111", "1", "01/03/2024", "31/03/2024", "Bar Sport", "7,50",
                               "No", "Via Roma 1", "Roma", "Solo pranzo", "prima"}),
        SearchFixture::scheda({"Bianchi Rossi", "3332222222", "2", "01/02/2024", "28/02/2024", "Mensa", "17,50",
                               QString::fromUtf8("S\u00EC"), "Via Po 2", "Torino", "", ""}),
        SearchFixture::scheda({"ROSSINI Carlo", "3333333333", "3", "01/03/2024", "15/04/2024", "Bar Sport", "5,00",
                               "No", "Corso Italia 3", "Roma", "", "nota"}),
        SearchFixture::scheda({"Verdi Luca", "3334444444", "4", "01/04/2024", "30/03/2025", "Trattoria", "8,00",
                               "No", "Via Roma 9", "Milano", "Cena esclusa", ""}),
        SearchFixture::scheda({"Neri Paolo", "3335555555", "5", "01/01/2024", "31/01/2024", "Mensa", "10,00",
                               "No", "Piazza Duomo", "Roma", "", ""}),
    };
}

// Reads the name back from the first 26 characters of a list line and drops the padding. A fixture
// name longer than that would come back cut and fail the comparison.
QStringList names(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines)
        out.append(line.left(26).trimmed());
    return out;
}

// visualRect() answers in viewport coordinates, so the point must be used for events sent to
// list->viewport(), not to the list itself. The row has to exist and be scrolled into view.
QPoint rowCentre(ListaSchede *list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}

}

// Qt Test runs the private slots as tests, with init() and cleanup() around each one and around
// each data row. A slot ending in _data feeds the slot of the same name. apri() and cerca() are
// plain methods so that they are not run as tests.
class TestTrovaBiglietti : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void apertura();
    void etichette_data();
    void etichette();
    void invioPassaAlCampoSuccessivo();
    void filtri_data();
    void filtri();
    void erroreArchivio();
    void etichettaAttesa();
    void etichettaAttesaSenzaClic();
    void trovaNellaFinestra();
    void trovaListaVuota();
    void richiamoRigheUguali_data();
    void richiamoRigheUguali();
    void richiamoSenzaContrassegno();
    void richiamoSenzaSelezione();
    void richiamoArchivioIllegibile();
    void titoloStampa();
    void richiamoSullaPostazione();

private:
    TfrmTrovaBiglietti *apri();
    void cerca(TfrmTrovaBiglietti *window);

    // These raw pointers are owned here: init() creates the first three for each test and
    // cleanup() deletes them. m_window stays null in tests that build their own window on the
    // stack.
    TempProgramFolder *m_folder = nullptr;
    FakePostazione *m_postazione = nullptr;
    ScriptedUi *m_ui = nullptr;
    TfrmTrovaBiglietti *m_window = nullptr;
    // Full path of the archive written by init(), needed by richiamoSullaPostazione() to open the
    // same file from the real workstation.
    QString m_path;
};

void TestTrovaBiglietti::init()
{
    m_folder = new TempProgramFolder;
    m_postazione = new FakePostazione;
    m_ui = new ScriptedUi;
    m_path = SearchFixture::writeArchive(QStringLiteral("Mensa"), fixtureRecords());
    // A failed check in init() makes Qt Test skip the test body, so no test runs against an
    // archive that was not written.
    QVERIFY(!m_path.isEmpty());
    m_postazione->affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Mensa")));
    m_postazione->nome = QStringLiteral("Mensa");
}

void TestTrovaBiglietti::cleanup()
{
    // The window goes before the workstation it refers to. Resetting the pointer matters because
    // the next test may never call apri(), and cleanup() would then delete the same window twice.
    // The other pointers need no reset, as init() assigns them again.
    delete m_window;
    m_window = nullptr;
    delete m_ui;
    delete m_postazione;
    delete m_folder;
}

// Opens the window without a parent, so cleanup() is its only owner. The label text set here is
// the mark that lets a double click pass the record to the workstation;
// richiamoSenzaContrassegno() shows what happens with another text.
TfrmTrovaBiglietti *TestTrovaBiglietti::apri()
{
    m_window = new TfrmTrovaBiglietti(nullptr, *m_postazione);
    m_window->lblMemory->setText(QStringLiteral("biglietti"));
    m_window->show();
    QApplication::setActiveWindow(m_window);
    // Focus checks work only in an active window. QVERIFY cannot be used in a function that
    // returns a value, so a failure here just warns, and the later focus comparisons fail with
    // this hint in the log.
    if (!QTest::qWaitForWindowActive(m_window))
        qWarning("window not active");
    return m_window;
}

// Uses the mouse because Enter on this button starts no search, as invioPassaAlCampoSuccessivo()
// checks. The click is a press and a release, so it also goes through showing and hiding the wait
// label.
void TestTrovaBiglietti::cerca(TfrmTrovaBiglietti *window)
{
    QTest::mouseClick(window->btnCerca, Qt::LeftButton);
}

void TestTrovaBiglietti::apertura()
{
    TfrmTrovaBiglietti *w = apri();
    QCOMPARE(w->windowTitle(), QStringLiteral(" Trova buoni pasto in archivio"));
    QVERIFY(w->panAvvio->isVisible());
    QVERIFY(!w->panContainer->isVisible());
    QVERIFY(!w->lblAttendere->isVisible());
    QCOMPARE(w->lblAttendere->text(), QStringLiteral("Ricerca schede in corso. Attendere..."));
    // The label stays hidden but its text is still kept up to date: it holds the number of filters
    // used by the last search, zero before the first one.
    QCOMPARE(w->lblConta->text(), QStringLiteral("0"));
    QVERIFY(!w->lblConta->isVisible());
    QVERIFY(!w->lblMemory->isVisible());
    QCOMPARE(QApplication::focusWidget(), w->txtAcquirente);
    QVERIFY(w->effCampo(0)->isVisible());
    // The highlight marks the filter with the focus, so at opening only the first one shows it.
    for (int i = 1; i < TfrmTrovaBiglietti::kFiltri; ++i)
        QVERIFY(!w->effCampo(i)->isVisible());
    QCOMPARE(w->btnAnnulla->text(), QStringLiteral("Chiudi"));
    QCOMPARE(w->btnCerca->text(), QStringLiteral("Cerca"));
    QCOMPARE(w->btnTrova->text(), QStringLiteral("Trova"));
    QCOMPARE(w->btnChiudi->text(), QStringLiteral("Chiudi"));
    QCOMPARE(w->btnStampa->text(), QStringLiteral("Stampa"));
    QCOMPARE(w->lstRecords->font().family(), QStringLiteral("Courier New"));
    QCOMPARE(w->lstRecords->font().pointSize(), 12);
    QCOMPARE(w->lstRecords->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(w->lstRecords->uniformItemSizes());
}

// Ties each filter index to its label, edit name and record field. The edit names do not follow
// the labels: the expiry date is typed in txtSpettatore, the beneficiary in txtPosto and the value
// in txtEvento. The start date and the cashed mark have no filter.
void TestTrovaBiglietti::etichette_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("field");

    QTest::newRow("1") << 0 << "Dipendente:" << "txtAcquirente" << int(TScheda::Dipendente);
    QTest::newRow("2") << 1 << "Via e numero civico:" << "txtVia" << int(TScheda::Via);
    QTest::newRow("3") << 2 << QString::fromUtf8("Citt\u00E0:") << "txtCitta" << int(TScheda::Citta);
    QTest::newRow("4") << 3 << "Cellulare:" << "txtCel" << int(TScheda::Cellulare);
    QTest::newRow("5") << 4 << "Buono pasto n." << "txtNum" << int(TScheda::Numero);
    QTest::newRow("6") << 5 << QString::fromUtf8("Fine validit\u00E0:") << "txtSpettatore"
                       << int(TScheda::FineValidita);
    QTest::newRow("7") << 6 << "Beneficiario:" << "txtPosto" << int(TScheda::Beneficiario);
    QTest::newRow("8") << 7 << "Valore:" << "txtEvento" << int(TScheda::Valore);
    QTest::newRow("9") << 8 << "Condizioni di utilizzo:" << "txtScritta" << int(TScheda::Condizioni);
    QTest::newRow("10") << 9 << "Note:" << "txtNote" << int(TScheda::Note);
}

void TestTrovaBiglietti::etichette()
{
    QFETCH(int, filter);
    QFETCH(QString, label);
    QFETCH(QString, edit);
    QFETCH(int, field);
    TfrmTrovaBiglietti *w = apri();
    QCOMPARE(w->lblCampo(filter)->text(), label);
    QCOMPARE(w->filtro(filter)->objectName(), edit);
    // Looking the edit up by name and by index must give the same widget, not just two widgets
    // with equal names.
    QCOMPARE(w->findChild<QLineEdit *>(edit), w->filtro(filter));
    QCOMPARE(TfrmTrovaBiglietti::campoFiltro(filter), field);
}

// Enter walks the ten filters round; the highlight follows the focus; the
// search never starts.
void TestTrovaBiglietti::invioPassaAlCampoSuccessivo()
{
    TfrmTrovaBiglietti *w = apri();
    for (int step = 1; step <= TfrmTrovaBiglietti::kFiltri; ++step) {
        // The key goes to whatever has the focus, so each step starts where the previous one
        // ended. With ten filters, step 1 expects index 1 and step 10 expects 10 % 10 = 0, back at
        // the first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const int expected = step % TfrmTrovaBiglietti::kFiltri;
        QCOMPARE(QApplication::focusWidget(), w->filtro(expected));
        for (int i = 0; i < TfrmTrovaBiglietti::kFiltri; ++i)
            QCOMPARE(w->effCampo(i)->isVisible(), i == expected);
    }
    QCOMPARE(QApplication::focusWidget(), w->txtAcquirente);
    QTest::keyClicks(w->txtAcquirente, QStringLiteral("rossi"));
    QTest::keyClick(w->txtAcquirente, Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), w->txtVia);
    QTest::keyClick(w->txtVia, Qt::Key_Return);
    QCOMPARE(w->txtAcquirente->text(), QStringLiteral("rossi"));
    // A QDialog normally clicks an auto-default button on Enter. Here both Enter keys must leave
    // the search unstarted and the window open.
    w->btnCerca->setFocus();
    QTest::keyClick(w->btnCerca, Qt::Key_Return);
    QTest::keyClick(w->btnCerca, Qt::Key_Enter);
    QVERIFY(w->panAvvio->isVisible());
    QVERIFY(!w->panContainer->isVisible());
    QVERIFY(!w->lblAttendere->isVisible());
    QCOMPARE(w->lblConta->text(), QStringLiteral("0"));
    QVERIFY(w->isVisible());
}

void TestTrovaBiglietti::filtri_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("expectedNames");
    QTest::addColumn<int>("activeFilters");

    auto filters = [](std::initializer_list<std::pair<int, const char *>> set) {
        // Starts with one empty string per filter, so a row names only the filters it sets and the
        // test types nothing in the others.
        QStringList texts(TfrmTrovaBiglietti::kFiltri);
        for (const auto &p : set)
            texts[p.first] = QString::fromUtf8(p.second);
        return texts;
    };
    // Text made only of blanks is no filter: it excludes no record and is not counted, hence the
    // expected zero.
    QTest::newRow("all blank lists all, cashed or not")
        << filters({{0, "   "}, {9, "\t"}})
        << QStringList{"Bianchi Rossi", "Neri Paolo", "Rossi Anna", "ROSSINI Carlo", "Verdi Luca"} << 0;
    QTest::newRow("part of a name in any case")
        << filters({{0, "ross"}}) << QStringList{"Bianchi Rossi", "Rossi Anna", "ROSSINI Carlo"} << 1;
    // The typed text is not trimmed before matching: "rossi " is found in "Rossi Anna", but not in
    // "Bianchi Rossi", where the name ends, nor in "ROSSINI".
    QTest::newRow("trailing space needs a following space")
        << filters({{0, "rossi "}}) << QStringList{"Rossi Anna"} << 1;
    QTest::newRow("7,5 finds 7,50 and 17,50")
        << filters({{7, "7,5"}}) << QStringList{"Bianchi Rossi", "Rossi Anna"} << 1;
    // ROSSINI Carlo starts on 01/03/2024 but expires on 15/04/2024, so he must be left out. The
    // match is on the date as text, which is why 2024 and 2025 are both found.
    QTest::newRow("/03/ on the expiry date only")
        << filters({{5, "/03/"}}) << QStringList{"Rossi Anna", "Verdi Luca"} << 1;
    // A record must satisfy both filters: "ross" alone gives three names, and "roma" then drops
    // Bianchi Rossi, who lives in Torino. Neri Paolo is in Roma but fails the first filter.
    QTest::newRow("two filters together")
        << filters({{0, "ross"}, {2, "roma"}}) << QStringList{"Rossi Anna", "ROSSINI Carlo"} << 2;
    QTest::newRow("street and notes")
        << filters({{1, "via roma"}, {9, "prima"}}) << QStringList{"Rossi Anna"} << 2;
    QTest::newRow("no match") << filters({{4, "99"}}) << QStringList{} << 1;
    QTest::newRow("one match") << filters({{8, "cena"}}) << QStringList{"Verdi Luca"} << 1;
}

void TestTrovaBiglietti::filtri()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, expectedNames);
    QFETCH(int, activeFilters);
    TfrmTrovaBiglietti *w = apri();
    for (int i = 0; i < TfrmTrovaBiglietti::kFiltri; ++i)
        if (!texts.at(i).isEmpty())
            QTest::keyClicks(w->filtro(i), texts.at(i));
    cerca(w);
    QVERIFY(m_ui->boxes.isEmpty());
    QVERIFY(!w->panAvvio->isVisible());
    QVERIFY(w->panContainer->isVisible());
    QCOMPARE(w->lblConta->text(), QString::number(activeFilters));
    // The comparison covers order as well as content, so each row also checks the sorting by name.
    QCOMPARE(names(w->RigheElenco()), expectedNames);
    // The sentence has no singular form: a single match still reads "1 schede".
    QCOMPARE(w->lblTrovate->text(),
             QStringLiteral("Il presente elenco contiene %1 schede.").arg(expectedNames.size()));
    QCOMPARE(QApplication::focusWidget(), w->txtTrova);
    QVERIFY(w->txtTrova->text().isEmpty());
}

void TestTrovaBiglietti::erroreArchivio()
{
    // A folder stands where the archive file should be.
    m_postazione->affidaArchivio(std::make_unique<ArchivioFile>(m_folder->path()));
    TfrmTrovaBiglietti *w = apri();
    QTest::keyClicks(w->txtCitta, QStringLiteral("roma"));
    bool waitShownDuringBox = true;
    // The handler runs while the box is up and records whether the wait label is still showing.
    // The flag starts as true, so the check below also fails if no box ever appears.
    m_ui->onBox([&](const ScriptedUi::Box &) { waitShownDuringBox = w->lblAttendere->isVisible(); });
    cerca(w);
    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_ui->boxes.first().kind, Ui::BoxKind::Plain);
    QCOMPARE(m_ui->boxes.first().text, kErrore);
    QVERIFY(!waitShownDuringBox);
    QVERIFY(w->panAvvio->isVisible());
    QVERIFY(!w->panContainer->isVisible());
    QVERIFY(!w->lblAttendere->isVisible());
    QVERIFY(w->isVisible());

    // The user can try again once the archive is there.
    m_postazione->affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Mensa")));
    cerca(w);
    // Still one box, the one from the first attempt. The city typed earlier was kept too, since
    // the second search lists only the three records from Roma.
    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(names(w->RigheElenco()), (QStringList{"Neri Paolo", "Rossi Anna", "ROSSINI Carlo"}));
}

void TestTrovaBiglietti::etichettaAttesa()
{
    TfrmTrovaBiglietti *w = apri();
    // Press and release are sent apart to see the state between them: pressing shows the wait
    // label, and the search itself runs on release.
    QTest::mousePress(w->btnCerca, Qt::LeftButton);
    QVERIFY(w->lblAttendere->isVisible());
    QVERIFY(w->panAvvio->isVisible());
    QTest::mouseRelease(w->btnCerca, Qt::LeftButton);
    QVERIFY(w->panContainer->isVisible());
    QVERIFY(!w->lblAttendere->isVisible());
    // isVisible() would also be false if only a parent were hidden; isHidden() proves that the
    // label itself was hidden and will not reappear with its panel.
    QVERIFY(w->lblAttendere->isHidden());
}

void TestTrovaBiglietti::etichettaAttesaSenzaClic()
{
    TfrmTrovaBiglietti *w = apri();
    QTest::mousePress(w->btnCerca, Qt::LeftButton);
    QVERIFY(w->lblAttendere->isVisible());
    // Released away from the button: no search.
    QTest::mouseRelease(w->btnCerca, Qt::LeftButton, {}, QPoint(-20, -20));
    // Polls while events are processed, so the label may be hidden a little after the release
    // rather than at once.
    QTRY_VERIFY(w->lblAttendere->isHidden());
    QVERIFY(w->panAvvio->isVisible());
    QCOMPARE(w->lblConta->text(), QStringLiteral("0"));
}

void TestTrovaBiglietti::trovaNellaFinestra()
{
    TfrmTrovaBiglietti *w = apri();
    cerca(w);
    // Bianchi Rossi, Neri Paolo, Rossi Anna, ROSSINI Carlo, Verdi Luca:
    // a space sorts before every letter.
    QCOMPARE(w->lstRecords->selectedRow(), -1);
    QTest::keyClicks(w->txtTrova, QStringLiteral("ROSSI"));
    // Enter in the text box only moves the focus to the button; a second Enter, on the button,
    // does the search.
    QTest::keyClick(w->txtTrova, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->btnTrova);
    QCOMPARE(w->lstRecords->selectedRow(), -1);
    QTest::keyClick(w->btnTrova, Qt::Key_Return);
    QCOMPARE(w->lstRecords->selectedRow(), 0);
    // The text is kept in lower case, so "ROSSI" also finds "Rossi".
    QCOMPARE(w->UltimaRicerca, QStringLiteral("rossi"));
    // The same text continues below the selected line: from row 0 it skips Neri Paolo to reach 2,
    // then 3, where "rossini" contains it, and then wraps past row 4 back to 0.
    QTest::mouseClick(w->btnTrova, Qt::LeftButton);
    QCOMPARE(w->lstRecords->selectedRow(), 2);
    QTest::mouseClick(w->btnTrova, Qt::LeftButton);
    QCOMPARE(w->lstRecords->selectedRow(), 3);
    QTest::mouseClick(w->btnTrova, Qt::LeftButton);
    QCOMPARE(w->lstRecords->selectedRow(), 0);
    // A new text starts from the top.
    w->txtTrova->setText(QStringLiteral("luca"));
    QTest::mouseClick(w->btnTrova, Qt::LeftButton);
    QCOMPARE(w->lstRecords->selectedRow(), 4);
    // Selecting is not enough: the found line must also be scrolled into the visible part of the
    // list.
    QVERIFY(w->lstRecords->viewport()->rect().intersects(w->lstRecords->visualRect(
        w->lstRecords->model()->index(4, 0))));
    QVERIFY(m_ui->boxes.isEmpty());
    QVERIFY(w->isVisible());
}

void TestTrovaBiglietti::trovaListaVuota()
{
    TfrmTrovaBiglietti *w = apri();
    QTest::keyClicks(w->txtAcquirente, QStringLiteral("nessuno"));
    cerca(w);
    QCOMPARE(w->lblTrovate->text(), QStringLiteral("Il presente elenco contiene 0 schede."));
    QTest::keyClicks(w->txtTrova, QStringLiteral("rossi"));
    QTest::mouseClick(w->btnTrova, Qt::LeftButton);
    // The empty search result raised no box of its own; this one comes from looking for text in a
    // list without lines. The text is not remembered either.
    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_ui->boxes.first().kind, Ui::BoxKind::Plain);
    QCOMPARE(m_ui->boxes.first().text,
             QStringLiteral("Ricerca non applicabile: la lista non contiene nessuna voce."));
    QVERIFY(w->UltimaRicerca.isEmpty());
}

// Two records give the same line (a reissued voucher): each line recalls
// its own record, told apart by street and notes, which the line lacks.
void TestTrovaBiglietti::richiamoRigheUguali_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("expectedPosition");
    QTest::addColumn<QString>("expectedVia");
    // Row numbers count from zero and positions from one. Equal lines keep their archive order, so
    // row 0 is position 2 and row 1 is position 4.
    QTest::newRow("first line") << 0 << 2 << "Via Vecchia 1";
    QTest::newRow("second line") << 1 << 4 << "Via Nuova 2";
}

void TestTrovaBiglietti::richiamoRigheUguali()
{
    QFETCH(int, row);
    QFETCH(int, expectedPosition);
    QFETCH(QString, expectedVia);
    const Voucher twin{"Galli Marta", "3470000000", "77", "01/05/2024", "31/05/2024", "Mensa", "7,00", "No"};
    Voucher older = twin;
    older.via = QStringLiteral("Via Vecchia 1");
    // The cashed mark differs as well, yet the two lines are compared as equal below, so the line
    // does not show it.
    older.incassato = QString::fromUtf8("S\u00EC");
    Voucher newer = twin;
    newer.via = QStringLiteral("Via Nuova 2");
    // The unrelated records keep rows and positions apart. A recall that used the row number, or
    // that searched for the first matching line, would give the wrong record for at least one data
    // row.
    const QList<TScheda> records{SearchFixture::scheda({"Altro"}), SearchFixture::scheda(older),
                                 SearchFixture::scheda({"Zeta"}), SearchFixture::scheda(newer)};
    SearchFixture::writeArchive(QStringLiteral("Mensa"), records);

    // A failed QVERIFY inside the lambda leaves only the lambda. This flag, set after the double
    // click, makes the outer test fail when the handler stopped early or never ran.
    bool recalledWhileOpen = false;
    m_ui->onDialog([&](QDialog *dialog) {
        auto *w = qobject_cast<TfrmTrovaBiglietti *>(dialog);
        QVERIFY(w);
        QTest::keyClicks(w->txtAcquirente, QStringLiteral("galli"));
        QTest::mouseClick(w->btnCerca, Qt::LeftButton);
        QCOMPARE(w->RigheElenco().size(), 2);
        QCOMPARE(w->RigheElenco().at(0), w->RigheElenco().at(1));
        QTest::mouseClick(w->lstRecords->viewport(), Qt::LeftButton, {}, rowCentre(w->lstRecords, row));
        QCOMPARE(w->lstRecords->selectedRow(), row);
        QTest::mouseDClick(w->lstRecords->viewport(), Qt::LeftButton, {}, rowCentre(w->lstRecords, row));
        recalledWhileOpen = true;
        QVERIFY(!w->isVisible());
    });
    // Lives on the stack, so it is gone before cleanup() deletes the workstation it refers to.
    TfrmTrovaBiglietti window(nullptr, *m_postazione);
    window.lblMemory->setText(QStringLiteral("biglietti"));
    Ui::exec(&window);
    QVERIFY(recalledWhileOpen);
    QCOMPARE(m_postazione->mostrate.size(), 1);
    // The workstation receives the whole record and its position counted from one, hence the minus
    // one: position 4 is records.at(3).
    QCOMPARE(m_postazione->mostrate.at(0).first, records.at(expectedPosition - 1));
    QCOMPARE(m_postazione->mostrate.at(0).first[TScheda::Via], expectedVia);
    QCOMPARE(m_postazione->mostrate.at(0).second, expectedPosition);
    QVERIFY(window.RigheElenco().isEmpty());
}

// Without the expected mark in the label a double click still closes the window, but no record
// reaches the workstation and no message appears.
void TestTrovaBiglietti::richiamoSenzaContrassegno()
{
    TfrmTrovaBiglietti *w = apri();
    w->lblMemory->setText(QStringLiteral("altro"));
    cerca(w);
    w->lstRecords->selectRow(1);
    QTest::mouseDClick(w->lstRecords->viewport(), Qt::LeftButton, {}, rowCentre(w->lstRecords, 1));
    QVERIFY(!w->isVisible());
    QVERIFY(m_postazione->mostrate.isEmpty());
    QVERIFY(m_ui->boxes.isEmpty());
}

void TestTrovaBiglietti::richiamoSenzaSelezione()
{
    TfrmTrovaBiglietti *w = apri();
    // Leaves a single line, so the lower part of the list is empty and can be double-clicked
    // without hitting a row.
    QTest::keyClicks(w->txtAcquirente, QStringLiteral("neri"));
    cerca(w);
    QCOMPARE(w->lstRecords->selectedRow(), -1);
    // Below the only line: no line gets selected.
    QTest::mouseDClick(w->lstRecords->viewport(), Qt::LeftButton, {},
                       QPoint(20, w->lstRecords->viewport()->height() - 5));
    QVERIFY(!w->isVisible());
    QVERIFY(m_postazione->mostrate.isEmpty());
    QVERIFY(m_ui->boxes.isEmpty());
}

void TestTrovaBiglietti::richiamoArchivioIllegibile()
{
    TfrmTrovaBiglietti *w = apri();
    cerca(w);
    w->lstRecords->selectRow(0);
    // The archive is replaced once the list is filled. Recall reads it again at the double click,
    // and a failure there closes the window silently, unlike a failed search, which shows a box
    // and stays open.
    m_postazione->affidaArchivio(std::make_unique<ArchivioFile>(m_folder->path()));
    QTest::mouseDClick(w->lstRecords->viewport(), Qt::LeftButton, {}, rowCentre(w->lstRecords, 0));
    QVERIFY(!w->isVisible());
    QVERIFY(m_postazione->mostrate.isEmpty());
    QVERIFY(m_ui->boxes.isEmpty());
}

void TestTrovaBiglietti::titoloStampa()
{
    // Set before the window opens; the title must already be right before any search has run.
    m_postazione->nome = QStringLiteral("Mensa aziendale");
    TfrmTrovaBiglietti *w = apri();
    QCOMPARE(w->TitoloStampa(), QStringLiteral("Buoni pasto emessi per Mensa aziendale"));
    QTest::keyClicks(w->txtCitta, QStringLiteral("roma"));
    cerca(w);
    const QList<TScheda> records = fixtureRecords();
    // Each list line is exactly what RigaElenco() builds from the record, in name order: Neri,
    // Rossi, ROSSINI.
    QCOMPARE(w->RigheElenco(),
             (QStringList{RigaElenco(records.at(4)), RigaElenco(records.at(0)), RigaElenco(records.at(2))}));
}

// End to end through the real workstation, to see a recalled record land on
// its card: the search opened from it reads the archive its label names, with
// blanks around, and the line chosen fills the card, ticked box included.
void TestTrovaBiglietti::richiamoSullaPostazione()
{
    PageWindowsFixture pages;
    TfrmBiglietti *ws = pages.windows().frmBiglietti;
    ws->affidaArchivio(std::make_unique<ArchivioFile>(m_path, QStringLiteral("Mensa")));
    // Cleared first so that the tick checked at the end can only come from the recalled record.
    ws->chkPagato->setChecked(false);
    m_ui->onDialog([](QDialog *dialog) {
        auto *w = qobject_cast<TfrmTrovaBiglietti *>(dialog);
        QVERIFY(w);
        QTest::mouseClick(w->btnCerca, Qt::LeftButton);
        // value(0) gives an empty string for an empty list, so the comparison fails cleanly where
        // at(0) would abort.
        QCOMPARE(names(w->RigheElenco()).value(0), QStringLiteral("Bianchi Rossi"));
        QTest::mouseDClick(w->lstRecords->viewport(), Qt::LeftButton, {}, rowCentre(w->lstRecords, 0));
    });
    // The real workstation is both parent and receiver. Declared after pages, the window is
    // destroyed first and leaves its parent before that goes.
    TfrmTrovaBiglietti window(ws, *ws);
    window.lblMemory->setText(QStringLiteral("biglietti"));
    Ui::exec(&window);
    // Bianchi Rossi is the first line of the list but the second record of the archive, and the
    // card shows the archive position.
    QCOMPARE(ws->lblPosizione->text(), QStringLiteral("2"));
    QCOMPARE(ws->txtAcquirente->text(), QStringLiteral("Bianchi Rossi"));
    QCOMPARE(ws->txtVia->text(), QStringLiteral("Via Po 2"));
    QVERIFY(ws->chkPagato->isChecked());
}

// Creates the QApplication that widgets need and runs the class. The moc file is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestTrovaBiglietti)
#include "tst_trovabiglietti.moc"
