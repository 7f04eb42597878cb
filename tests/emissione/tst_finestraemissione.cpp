// The "Emissione multipla" window driven offscreen as a user would: the
// employees read from a CSV file, the common fields typed, "Emetti".
#include "LottoEmesso.h"
#include "archive/LogoStore.h"
#include "core/RegoleScheda.h"
#include "emissione_ui/FinestraEmissione.h"
#include "platform_ui/ReportPrinting.h"
#include "support/FakePostazione.h"
#include "support/SchedeProva.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "tests/printing/PageProbe.h"
#include "workstation/Calendario.h"
#include "core/DatiBuono.h"
#include "archive/DepositoArchiviFile.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Tests read the archive through this before and after an action, so an equal result shows that
// its bytes did not change.
QByteArray contenuto(const QString &path)
{
    return SchedeProva::contenuto(path, "<non leggibile>");
}

// n employees named "Dip 0".., on the rows from primaRiga on.
QList<RigaDipendente> dipendenti(int n, int primaRiga)
{
    QList<RigaDipendente> righe;
    for (int i = 0; i < n; ++i) {
        RigaDipendente d;
        d.riga = primaRiga + i;
        d.dipendente = d.beneficiario = QStringLiteral("Dip %1").arg(i);
        righe << d;
    }
    return righe;
}

}

// Each test starts from the state init() builds: an archive "Ditta" holding two records, its
// default fields and a logo for voucher 1. That is why the numbers expected below start at 3. The
// window is a local of each test, so it is destroyed before cleanup() releases the scripted
// answers and the folder.
class TestFinestraEmissione : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void riempitaDaCsv();
    void rigaNonValidaBloccaEmissione_data();
    void rigaNonValidaBloccaEmissione();
    void emetteERilegge();
    void annullaNonScriveNulla();
    void campiComeNellaScheda();
    void tabellaDaTastiera();
    void buoniScrittiNellaTabella_data();
    void buoniScrittiNellaTabella();
    void emessiEStampati();
    void logoNonUtilizzabile_data();
    void logoNonUtilizzabile();

private:
    // A CSV file in the test's folder; the file dialog will pick it.
    void scegliCsv(const QByteArray &bytes);
    // Creates and shows the window. It reads its defaults while opening, so the files have to be
    // in place before the call.
    std::unique_ptr<TfrmEmissioneMultipla> apri();
    QString archivio() const { return TArchivio::pathFor(nome); }

    // The archive path, the defaults file and the logos are all looked up by this name, so the
    // fixture and the window must agree on it.
    const QString nome = QStringLiteral("Ditta");
    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<ScriptedUi> ui;
    // Held by value and reassigned in init(), because Qt Test runs all the test functions on one
    // object and changes would otherwise carry over.
    FakePostazione postazione;
};

// Runs before every test function and every data row. The folder is created before anything is
// written, and a failed check here keeps the test function from running.
void TestFinestraEmissione::init()
{
    folder = std::make_unique<TempProgramFolder>();
    ui = std::make_unique<ScriptedUi>();
    postazione = FakePostazione();
    postazione.affidaArchivio(DepositoArchiviFile().archivio(nome));
    postazione.nome = nome;
    // Two records already exist, so the next voucher issued takes number 3.
    LottoEmesso::prepara(archivio(), 2);
    DatiBuono dati;
    dati.inizio = QStringLiteral("01/04/2026");
    dati.scadenza = QStringLiteral("30/04/2026");
    // Stored without decimals on purpose: the window shows "8" as it is, while the issued records
    // must hold "8,00".
    dati.valore = QStringLiteral("8");
    dati.luogo = QStringLiteral("Mensa aziendale");
    dati.condizioni = QStringLiteral("Non cedibile");
    ScriviDatiBuono(FileDatiBuono(nome), dati);
    // A logo for voucher 1 gives the window one to propose for the batch. emetteERilegge()
    // compares the logo of each new voucher with this one.
    QImage logo(60, 60, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    QVERIFY(LogoStore::save(nome, QStringLiteral("1"), logo));
}

// Releases in the reverse order of init(), so the folder goes last.
void TestFinestraEmissione::cleanup()
{
    ui.reset();
    folder.reset();
}

// Writes the bytes unchanged, so a test controls encoding and line ends itself. The file is closed
// when f goes out of scope, before the caller clicks the button that reads it.
void TestFinestraEmissione::scegliCsv(const QByteArray &bytes)
{
    const QString path = folder->file(QStringLiteral("dipendenti.csv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    ui->fileAnswer = path;
}

// The window must be shown, because the tests check visibility and keyboard focus, which a hidden
// window cannot give.
std::unique_ptr<TfrmEmissioneMultipla> TestFinestraEmissione::apri()
{
    auto w = std::make_unique<TfrmEmissioneMultipla>(nullptr, postazione);
    w->show();
    return w;
}

// The table, the common fields from the defaults file and the numbered list.
void TestFinestraEmissione::riempitaDaCsv()
{
    // The columns come in another order and case than the program's, with a BOM, CRLF line ends
    // and a separator inside quotes. The literal is split after the BOM because the "be" that
    // follows would be read as more hex digits of the escape.
    scegliCsv("\xEF\xBB\xBF" "beneficiario;CITTA;Dipendente;Cellulare\r\n"
              "Ditta Uno;Torino;\"Rossi; Mario\";3331234567\r\n"
              "Ditta Due;Milano;Bianchi \xC3\xA8;\r\n");
    auto w = apri();
    // The common fields come from the defaults file alone: no CSV has been read yet.
    QCOMPARE(w->txtInizio->text(), QStringLiteral("01/04/2026"));
    QCOMPARE(w->txtValore->text(), QStringLiteral("8"));
    QCOMPARE(w->txtLuogo->text(), QStringLiteral("Mensa aziendale"));
    QVERIFY(!w->logoLotto().isNull());
    w->btnDaCsv->click();
    // The program's own column names need no confirmation, so no box may open. If one does, its
    // text becomes the failure message.
    QVERIFY2(ui->boxes.isEmpty(), qPrintable(ui->lastText()));
    QCOMPARE(w->tblDipendenti->rowCount(), 2);
    QCOMPARE(w->tblDipendenti->item(0, TfrmEmissioneMultipla::ColDipendente)->text(), QStringLiteral("Rossi; Mario"));
    QCOMPARE(w->tblDipendenti->item(1, TfrmEmissioneMultipla::ColDipendente)->text(), QStringLiteral("Bianchi \u00E8"));
    QCOMPARE(w->tblDipendenti->item(0, TfrmEmissioneMultipla::ColCitta)->text(), QStringLiteral("Torino"));
    QCOMPARE(w->tblDipendenti->item(1, TfrmEmissioneMultipla::ColBeneficiario)->text(), QStringLiteral("Ditta Due"));
    QCOMPARE(w->tblDipendenti->verticalHeaderItem(1)->text(), QStringLiteral("3"));
    // Every employee read starts marked and with one voucher.
    for (int r = 0; r < 2; ++r) {
        QCOMPARE(w->tblDipendenti->item(r, TfrmEmissioneMultipla::ColDipendente)->checkState(), Qt::Checked);
        QCOMPARE(w->tblDipendenti->item(r, TfrmEmissioneMultipla::ColBuoni)->data(Qt::EditRole).toInt(), 1);
    }
    // Changing the item's data has the same effect as an edit by the user: the plan becomes 1 + 3
    // = 4 vouchers, and the list and the summary follow without a further call.
    w->tblDipendenti->item(1, TfrmEmissioneMultipla::ColBuoni)->setData(Qt::EditRole, 3);
    const QAbstractItemModel *lista = w->lstBuoni->model();
    QCOMPARE(lista->rowCount(), 4);
    // The list has one entry per voucher in row order. Entry 0 is number 3, and entry 3 is number
    // 3 + 3 = 6, the last of the second employee.
    QCOMPARE(lista->index(0, 0).data().toString(), QStringLiteral("N. 3  \u2013  Rossi; Mario"));
    QCOMPARE(lista->index(3, 0).data().toString(), QStringLiteral("N. 6  \u2013  Bianchi \u00E8"));
    QCOMPARE(w->lblRiepilogo->text(), QStringLiteral("4 buoni per 2 dipendenti, dal n. 3 al n. 6."));
    // Nothing was written by looking.
    TArchivio a;
    // Opened again from disk, so the count does not depend on what the window holds in memory.
    a.Apri(archivio());
    QCOMPARE(a.NumeroSchede(), 2);
    a.Chiudi();
}

void TestFinestraEmissione::rigaNonValidaBloccaEmissione_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("beneficiario vuoto")
        << QByteArray("Dipendente,Beneficiario\nRossi,Ditta\nVerdi,  \nNeri,Ditta\n")
        << QStringLiteral("Riga 3 (Verdi): ") + RegoleScheda::messaggioCampoMancante(TScheda::Beneficiario);
    QTest::newRow("dipendente vuoto")
        << QByteArray("Dipendente\tBeneficiario\nRossi\tDitta\n\tDitta\n")
        << QStringLiteral("Riga 3: ") + RegoleScheda::messaggioCampoMancante(TScheda::Dipendente);
}

// An incomplete row is loaded and listed as a problem at once; it is Emetti that refuses, with the
// same words in a warning and the archive untouched.
void TestFinestraEmissione::rigaNonValidaBloccaEmissione()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, messaggio);
    scegliCsv(csv);
    // Taken before the window opens, so a write made by opening it or by loading the file would be
    // noticed too.
    const QByteArray prima = contenuto(archivio());
    auto w = apri();
    w->btnDaCsv->click();
    QVERIFY2(ui->boxes.isEmpty(), qPrintable(ui->lastText()));
    QCOMPARE(w->lstProblemi->item(0)->text(), messaggio);
    // One faulty row stops the whole batch: the two valid rows are not issued either.
    w->btnEmetti->click();
    QCOMPARE(ui->boxes.size(), 1);
    QCOMPARE(ui->boxes.first().kind, Ui::BoxKind::Warning);
    QCOMPARE(ui->lastText(), messaggio);
    QCOMPARE(contenuto(archivio()), prima);
    QCOMPARE(w->quantiEmessi(), 0);
    // Unmarking the row lets the rest be issued.
    w->tblDipendenti->item(1, TfrmEmissioneMultipla::ColDipendente)->setCheckState(Qt::Unchecked);
    QVERIFY(w->piano().emettibile());
}

// Issued, then read back record by record against the card's rules.
void TestFinestraEmissione::emetteERilegge()
{
    // The first row carries a euro sign, to be found again in the record, and the last leaves the
    // optional fields empty, which must not stop the issue.
    scegliCsv("Dipendente;Via;Citt\xC3\xA0;Cellulare;Beneficiario\n"
              "Rossi Mario;Via Po 1;Torino;333111;Ditta \xE2\x82\xAC\n"
              "Bianchi Anna;Via Roma 2;Milano;;Ditta\n"
              "Verdi Gino;;;;Ditta\n");
    auto w = apri();
    w->btnDaCsv->click();
    // The plan is 2 vouchers for the first row, none for the unmarked second and 3 for the third:
    // 5 in all, numbers 3 to 7.
    w->tblDipendenti->item(0, TfrmEmissioneMultipla::ColBuoni)->setData(Qt::EditRole, 2);
    w->tblDipendenti->item(1, TfrmEmissioneMultipla::ColDipendente)->setCheckState(Qt::Unchecked);
    w->tblDipendenti->item(2, TfrmEmissioneMultipla::ColBuoni)->setData(Qt::EditRole, 3);
    w->txtNote->setText(QStringLiteral("Marzo"));
    // The answer is queued before the click, because the question is asked and answered while the
    // click is still being handled.
    ui->answer(Ui::Answer::No); // no printing now
    w->btnEmetti->click();
    QCOMPARE(ui->boxes.size(), 1);
    // The result and the offer to print share one box, so a single answer is enough.
    QCOMPARE(ui->boxes.first().kind, Ui::BoxKind::Confirmation);
    QVERIFY2(ui->lastText().startsWith(QStringLiteral("Sono stati emessi 5 buoni, dal n. 3 al n. 7.")),
             qPrintable(ui->lastText()));
    QCOMPARE(w->primaPosizioneEmessa(), 3);
    QCOMPARE(w->quantiEmessi(), 5);
    // Declining to print now leaves the button enabled, so the batch can still be printed later.
    QVERIFY(w->btnStampa->isEnabled());
    // The rows are unmarked: a second Emetti issues nothing more.
    QCOMPARE(w->piano().quanti(), 0);

    // The vouchers of one employee are consecutive and follow the order of the rows; the unmarked
    // one does not appear.
    const QStringList dipendenti = {QStringLiteral("Rossi Mario"), QStringLiteral("Rossi Mario"),
                                    QStringLiteral("Verdi Gino"), QStringLiteral("Verdi Gino"),
                                    QStringLiteral("Verdi Gino")};
    TArchivio a;
    a.Apri(archivio());
    // The 2 records of the fixture plus the 5 just issued.
    QCOMPARE(a.NumeroSchede(), 7);
    QImage primo;
    QVERIFY(LogoStore::load(nome, QStringLiteral("1"), &primo));
    // Number and position coincide here: i = 0 is record 3 and i = 4 is record 7.
    for (int i = 0; i < 5; ++i) {
        const int posizione = 3 + i;
        const TScheda letta = a.LeggiScheda(posizione);
        QVERIFY(!RegoleScheda::primoCampoMancante(letta));
        // Applying the saving rules to a record already read back must change nothing, so the
        // batch stores its fields in the form the card would.
        QCOMPARE(letta, RegoleScheda::comeSalvata(letta));
        QCOMPARE(letta[TScheda::Dipendente], dipendenti.at(i));
        QCOMPARE(letta[TScheda::Numero], QString::number(posizione));
        QCOMPARE(letta[TScheda::InizioValidita], QStringLiteral("01/04/2026"));
        QCOMPARE(letta[TScheda::FineValidita], QStringLiteral("30/04/2026"));
        // The default "8" is completed to two decimals even though the value field was never
        // entered or left.
        QCOMPARE(letta[TScheda::Valore], QStringLiteral("8,00"));
        QCOMPARE(letta[TScheda::Luogo], QStringLiteral("Mensa aziendale"));
        QCOMPARE(letta[TScheda::Condizioni], QStringLiteral("Non cedibile"));
        QCOMPARE(letta[TScheda::Note], QStringLiteral("Marzo"));
        QCOMPARE(letta[TScheda::Incassato], QStringLiteral("No"));
        // The first two records belong to the employee whose beneficiary has the euro sign.
        QCOMPARE(letta[TScheda::Beneficiario], i < 2 ? QStringLiteral("Ditta \u20AC") : QStringLiteral("Ditta"));
        QImage logo;
        // Each voucher has its own stored logo under its number, and its pixels must equal those
        // of voucher 1.
        QVERIFY(LogoStore::load(nome, QString::number(posizione), &logo));
        QCOMPARE(logo, primo);
    }
    a.Chiudi();
}

// A large batch cancelled while its records are written: nothing stays.
void TestFinestraEmissione::annullaNonScriveNulla()
{
    // 30 employees with 100 vouchers each make 3000 records, enough work for the window to report
    // progress while it writes.
    QByteArray csv("Dipendente;Beneficiario\n");
    for (int i = 0; i < 30; ++i)
        csv += "Dipendente " + QByteArray::number(i) + ";Ditta\n";
    scegliCsv(csv);
    const QByteArray prima = contenuto(archivio());
    auto w = apri();
    w->btnDaCsv->click();
    for (int r = 0; r < 30; ++r)
        w->tblDipendenti->item(r, TfrmEmissioneMultipla::ColBuoni)->setData(Qt::EditRole, 100);
    QCOMPARE(w->piano().quanti(), 3000);
    // These locals are captured by reference; the hook runs inside the click on Emetti below,
    // while they are still alive.
    int passi = 0;
    bool barraVisibile = false;
    w->durantePasso = [&](int, int) {
        ++passi;
        // Visibility is read before the mouse click, because cancelling hides the bar and the
        // button again.
        barraVisibile = w->prgAvanzamento->isVisible() && w->btnAnnulla->isVisible();
        QTest::mouseClick(w->btnAnnulla, Qt::LeftButton);
    };
    w->btnEmetti->click();
    // One step only: the cancellation takes effect at the step in which it was asked for.
    QCOMPARE(passi, 1);
    QVERIFY(barraVisibile);
    QVERIFY(!w->prgAvanzamento->isVisible());
    QCOMPARE(ui->lastText(), QStringLiteral("Emissione annullata: nessun buono \u00E8 stato emesso."));
    // The archive must be byte for byte as before, and number 3, the first the batch would have
    // taken, must have no logo file.
    QCOMPARE(contenuto(archivio()), prima);
    QVERIFY(!QFile::exists(LogoStore::fileFor(nome, QStringLiteral("3"))));
    QCOMPARE(w->quantiEmessi(), 0);
    // The rows stay marked after a cancellation, so the user can try again; after a successful
    // issue the plan is empty instead.
    QCOMPARE(w->piano().quanti(), 3000);
}

// The common fields behave as the card's: the date only through the picker,
// the value normalised on leaving it, the card's limits.
void TestFinestraEmissione::campiComeNellaScheda()
{
    auto w = apri();
    // A complete employee, so that the first problem listed further on is the one about the common
    // fields.
    RigaDipendente d;
    d.riga = 2;
    d.dipendente = d.beneficiario = QStringLiteral("Rossi");
    w->mostraDipendenti({d});
    w->activateWindow();
    // Focus changes are delivered only in an active window, and the value field relies on losing
    // focus to complete its text.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->txtInizio->setFocus();
    // Registered before the key press, because the calendar opens while that key is handled and
    // must be answered from inside.
    ui->onDialog([](QDialog *dialogo) {
        auto *calendario = qobject_cast<TfrmCalendario *>(dialogo);
        QVERIFY(calendario);
        calendario->calAppuntamenti->setSelectedDate(QDate(2026, 5, 4));
        calendario->btnImportaData->click();
    });
    // A letter is not typed into the date field: it opens the calendar, and the day chosen comes
    // back as dd/MM/yyyy.
    QTest::keyClick(w->txtInizio, Qt::Key_A);
    QCOMPARE(w->txtInizio->text(), QStringLiteral("04/05/2026"));
    // The calendar took the activation, so the window has to get it back before more keys are
    // sent.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // Delete empties the date without the calendar, and the missing end date shows up in the
    // problem list at once.
    QTest::keyClick(w->txtFine, Qt::Key_Delete);
    QCOMPARE(w->txtFine->text(), QString());
    QCOMPARE(w->lstProblemi->item(0)->text(),
             QStringLiteral("Campi comuni: ") + RegoleScheda::messaggioCampoMancante(TScheda::FineValidita));
    w->txtValore->clear();
    w->txtValore->setFocus();
    // The letter is refused and the point becomes a comma while typing: "7x.5" gives "7,5".
    QTest::keyClicks(w->txtValore, QStringLiteral("7x.5"));
    QCOMPARE(w->txtValore->text(), QStringLiteral("7,5"));
    // Moving the focus away completes the decimals, from "7,5" to "7,50".
    w->txtLuogo->setFocus();
    QCOMPARE(w->txtValore->text(), QStringLiteral("7,50"));
    w->txtLuogo->clear();
    // 130 characters are typed and the field stops at 120.
    QTest::keyClicks(w->txtLuogo, QString(130, QLatin1Char('x')));
    QCOMPARE(w->txtLuogo->text().size(), 120);
}

// The table worked from the keyboard: Tab reaches it and leaves it, Space
// marks and unmarks the row.
void TestFinestraEmissione::tabellaDaTastiera()
{
    auto w = apri();
    w->mostraDipendenti(dipendenti(3, 1));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // This button comes just before the table in the Tab order.
    w->btnNessuno->setFocus();
    QTest::keyClick(w->btnNessuno, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->tblDipendenti));
    // The check mark belongs to the Dipendente column, so the current cell must be there for Space
    // to act on it.
    w->tblDipendenti->setCurrentCell(1, TfrmEmissioneMultipla::ColDipendente);
    QTest::keyClick(w->tblDipendenti, Qt::Key_Space);
    QCOMPARE(w->tblDipendenti->item(1, TfrmEmissioneMultipla::ColDipendente)->checkState(), Qt::Unchecked);
    // Three employees with one voucher each, less the unmarked one.
    QCOMPARE(w->piano().quanti(), 2);
    // Tab leaves the table for the first common field.
    w->tblDipendenti->setFocus();
    // Tab must leave the table at once, not step from cell to cell.
    QTest::keyClick(w->tblDipendenti, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->txtInizio));
}

// Each row pairs a way of opening the editor with a way of leaving it. The key is carried as an
// int and cast back to Qt::Key when it is sent.
void TestFinestraEmissione::buoniScrittiNellaTabella_data()
{
    QTest::addColumn<bool>("conF2");
    QTest::addColumn<int>("tasto");
    QTest::addColumn<bool>("ctrl");
    // The editor opened by F2 or by the first digit typed; the number left
    // by Invio, by Tab, or issued at once with Ctrl+Invio.
    QTest::newRow("F2, Invio") << true << int(Qt::Key_Return) << false;
    QTest::newRow("scritto, Tab") << false << int(Qt::Key_Tab) << false;
    QTest::newRow("F2, Ctrl+Invio emette") << true << int(Qt::Key_Return) << true;
}

// A number typed into the Buoni column changes the vouchers planned and
// listed as soon as it is left, and is the number issued.
void TestFinestraEmissione::buoniScrittiNellaTabella()
{
    QFETCH(bool, conF2);
    QFETCH(int, tasto);
    QFETCH(bool, ctrl);
    auto w = apri();
    w->mostraDipendenti(dipendenti(2, 2));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->tblDipendenti->setFocus();
    w->tblDipendenti->setCurrentCell(1, TfrmEmissioneMultipla::ColBuoni);
    // With F2 the editor opens on the old number, and typing "12" replaces it. Without F2 the key
    // 1 opens the editor and is its first digit, so only "2" is left to type.
    QTest::keyClick(w->tblDipendenti, conF2 ? Qt::Key_F2 : Qt::Key_1);
    // The editor is deleted once the table has taken its number.
    QPointer<QSpinBox> spin = w->tblDipendenti->viewport()->findChild<QSpinBox *>();
    // Item views create their editors as children of the viewport, which is why it is searched
    // there.
    QVERIFY(spin);
    QVERIFY(spin->isVisible());
    QTest::keyClicks(spin, conF2 ? QStringLiteral("12") : QStringLiteral("2"));
    QCOMPARE(spin->value(), 12);
    // Needed only by the Ctrl+Invio row; in the others no box may open.
    ui->answer(Ui::Answer::No); // no printing now
    QTest::keyClick(spin, Qt::Key(tasto), ctrl ? Qt::ControlModifier : Qt::NoModifier);

    // Invio is taken by the editor first and committed on the next turn of
    // the event loop, a shortcut's click comes after its short animation.
    if (ctrl) {
        QTRY_VERIFY(!ui->boxes.isEmpty());
        QVERIFY2(ui->lastText().startsWith(QStringLiteral("Sono stati emessi 13 buoni, dal n. 3 al n. 15.")),
                 qPrintable(ui->lastText()));
        QCOMPARE(w->quantiEmessi(), 13);
        // The batch has been issued and its rows unmarked, so the checks below on a plan still
        // waiting do not apply.
        return;
    }
    QTRY_COMPARE(w->tblDipendenti->item(1, TfrmEmissioneMultipla::ColBuoni)->data(Qt::EditRole).toInt(), 12);
    // The editor may be already deleted, which leaves the pointer null, or only hidden and waiting
    // for deletion.
    QVERIFY(!spin || !spin->isVisible());
    QVERIFY(ui->boxes.isEmpty());
    QCOMPARE(w->piano().quanti(), 13);
    QCOMPARE(w->piano().rigaDi(12), 3);
    const QAbstractItemModel *lista = w->lstBuoni->model();
    QCOMPARE(lista->rowCount(), 13);
    QCOMPARE(lista->index(1, 0).data().toString(), QStringLiteral("N. 4  \u2013  Dip 1"));
    // The last of 13 entries is number 3 + 12 = 15.
    QCOMPARE(lista->index(12, 0).data().toString(), QStringLiteral("N. 15  \u2013  Dip 1"));
    QCOMPARE(w->lblRiepilogo->text(), QStringLiteral("13 buoni per 2 dipendenti, dal n. 3 al n. 15."));
}

// Issued and printed at once into one PDF: a page per voucher.
void TestFinestraEmissione::emessiEStampati()
{
    // Without the tools that read the PDF back, the test fails with this message instead of being
    // skipped.
    QVERIFY2(pdfToolsPresent(), "pdfinfo and pdftotext (poppler-utils) are needed");
    scegliCsv("Dipendente;Beneficiario\nRossi;Ditta\nBianchi;Ditta\n");
    auto w = apri();
    w->btnDaCsv->click();
    // 4 + 3 = 7 vouchers, numbers 3 to 9, hence seven pages.
    w->tblDipendenti->item(0, TfrmEmissioneMultipla::ColBuoni)->setData(Qt::EditRole, 4);
    w->tblDipendenti->item(1, TfrmEmissioneMultipla::ColBuoni)->setData(Qt::EditRole, 3);
    QTemporaryDir dir;
    ui->printPdfPath = dir.filePath(QStringLiteral("mese.pdf"));
    ui->answer(Ui::Answer::Yes);
    // Makes the program act as if a printer were installed, whatever the machine has. It is put
    // back right after the click, before a failing check can leave the function and carry the
    // setting into other tests.
    Report::setPrinterInstalledOverride(true);
    w->btnEmetti->click();
    Report::setPrinterInstalledOverride(std::nullopt);
    QCOMPARE(ui->printDialogs, 1);
    QVERIFY2(ui->boxes.size() == 1, qPrintable(ui->lastText()));
    QCOMPARE(pdfPageCount(ui->printPdfPath), 7);
    const QString testo = pdfText(ui->printPdfPath);
    // Each number must be found twice in the text. The lookahead refuses a following digit, so "N.
    // 3" does not match the start of a number such as "N. 30".
    for (int n = 3; n <= 9; ++n)
        QCOMPARE(testo.count(QRegularExpression(QStringLiteral("N\\. %1(?!\\d)").arg(n))), 2);
}

// A picked file that cannot be a logo is told in the card's words, and the
// batch keeps the logo it had.
void TestFinestraEmissione::logoNonUtilizzabile_data()
{
    QTest::addColumn<bool>("grande");
    QTest::addColumn<QString>("avviso");
    QTest::newRow("file oltre il limite") << true
        << QStringLiteral("Attenzione: l'immagine selezionata non pu\u00F2 essere utilizzata come logo perch\u00E9 "
                          "il file \u00E8 troppo grande (oltre 32 MB).");
    QTest::newRow("non un'immagine") << false
        << QStringLiteral("Attenzione: l'immagine selezionata non pu\u00F2 essere utilizzata come logo perch\u00E9 "
                          "il file non \u00E8 leggibile o non contiene un'immagine in formato Jpeg o Bitmap valida.");
}

// Both files have a .jpg name, so the refusal must come from their size or content and not from
// the extension.
void TestFinestraEmissione::logoNonUtilizzabile()
{
    QFETCH(bool, grande);
    QFETCH(QString, avviso);
    const QString path = folder->file(QStringLiteral("scelto.jpg"));
    {
        // The inner block closes the file before the window is asked to read it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (grande) {
            f.write("\xFF\xD8\xFF\xE0");
            // One byte over the limit, the smallest size that must be refused.
            QVERIFY(f.resize(LogoStore::kMaxFileBytes + 1));
        } else {
            f.write("questo non \xC3\xA8 un JPEG");
        }
    }
    auto w = apri();
    // The logo proposed from the fixture; it must be there, or the comparison at the end would say
    // nothing.
    const QImage prima = w->logoLotto();
    QVERIFY(!prima.isNull());
    ui->fileAnswer = path;
    // Drops anything shown while the window was opening, so the count below concerns the logo
    // alone.
    ui->boxes.clear();
    w->btnLogoClick();
    QCOMPARE(ui->boxes.size(), 1);
    QCOMPARE(ui->boxes.first().kind, Ui::BoxKind::Warning);
    QCOMPARE(ui->lastText(), avviso);
    QCOMPARE(w->logoLotto(), prima);
}

// Creates the QApplication that widgets need. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFinestraEmissione)
#include "tst_finestraemissione.moc"
