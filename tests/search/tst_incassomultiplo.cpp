/*
 * Tests cashing several vouchers at once from the summary list: what the user is asked, which
 * records are written, what the log gets and which card is shown again. Each test starts from the
 * same six records in a temporary program folder, with a fake workstation and scripted answers to
 * the message boxes. Answers are queued before the button is pressed, because the press runs the
 * questions, the writing and the closing message before it returns. Results are then read from the
 * archive, the log and the window. The last test calls the reading and cashing functions directly,
 * without a window.
 */
#include "archive/Archivio.h"
#include "archive/ArchivioFile.h"
#include "search/ElencoSchede.h"
#include "search/IncassoMultiplo.h"
#include "search_ui/ListaSchede.h"
#include "search_ui/RiepDaPagare.h"
#include "support/FakePostazione.h"
#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "support/ValoriMemorizzati.h"
#include "tests/search/SearchFixture.h"
#include "verifica/RegistroIncassi.h"
#include "workstation/Biglietti.h"
#include "archive/DepositoArchiviFile.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <memory>

using SearchFixture::Voucher;

namespace {

const QString kSi = QString::fromUtf8("S\u00EC");

// Reads the record from the disk at each call, so the checks see what was written and not what a
// window still holds. Positions count from 1.
TScheda scheda(int posizione)
{
    return SchedeProva::leggiScheda(TArchivio::pathFor(QStringLiteral("Mensa")), posizione);
}

QString incassato(int posizione) { return scheda(posizione)[TScheda::Incassato]; }

// The name is taken from the first 26 characters of a list line, and the padding after it is
// trimmed.
QStringList nomi(const TfrmRiepDaPagare &w)
{
    QStringList out;
    for (const QString &line : w.RigheElenco())
        out.append(line.left(26).trimmed());
    return out;
}

}

class TestIncassoMultiplo : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void segnaIScelti();
    void schedaDellaPostazione_data();
    void schedaDellaPostazione();
    void schedaAggiornataSullaPostazione();
    void nessunaSceltaNessunPulsante();
    void registroEScaduti_data();
    void registroEScaduti();
    void valoriMemorizzati_data();
    void valoriMemorizzati();

private:
    void clic(ListaSchede *list, int row, Qt::KeyboardModifiers modifiers = {});
    void incassaTutti(TfrmRiepDaPagare &w);

    // Made anew by init() and deleted by cleanup() around each test and each data row, so that no
    // answer, box or record passes from one to the next.
    TempProgramFolder *m_folder = nullptr;
    FakePostazione *m_postazione = nullptr;
    ScriptedUi *m_ui = nullptr;
};

void TestIncassoMultiplo::init()
{
    // Comes first, since the path of the Mensa archive written below is taken from the program
    // folder.
    m_folder = new TempProgramFolder;
    m_postazione = new FakePostazione;
    m_ui = new ScriptedUi;
    m_postazione->affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Mensa")));
    m_postazione->nome = QStringLiteral("Mensa");
    // The tests below count on these figures. Vouchers 1 to 5 are not cashed and make 7,50 + 0,10
    // + 10,00 + 2,40 = 20,00, with abc counted apart. The sixth is cashed already, so its 99,00
    // must not turn up in a question or in a total.
    const QStringList valori{"7,50", "0,10", "abc", "10,00", "2,40", "99,00"};
    QList<TScheda> records;
    for (int i = 0; i < valori.size(); ++i) {
        Voucher v;
        v.dipendente = QStringLiteral("Dip %1").arg(i + 1);
        v.valore = valori.at(i);
        // So far off that the question about expired vouchers comes up only where a test changes
        // the date.
        v.al = QStringLiteral("31/12/2099");
        v.incassato = i == 5 ? kSi : QStringLiteral("No");
        records.append(SearchFixture::scheda(v));
    }
    SearchFixture::writeArchive(QStringLiteral("Mensa"), records);
}

void TestIncassoMultiplo::cleanup()
{
    // Deleted in the reverse order of their making, so the program folder goes last.
    delete m_ui;
    delete m_postazione;
    delete m_folder;
}

void TestIncassoMultiplo::clic(ListaSchede *list, int row, Qt::KeyboardModifiers modifiers)
{
    // visualRect() gives a place in the viewport, so the click goes to the viewport and not to the
    // list itself. The row must be in view for the point to fall inside it.
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, at);
}

// Every listed voucher picked with Ctrl+A and cashed, answering Yes.
void TestIncassoMultiplo::incassaTutti(TfrmRiepDaPagare &w)
{
    w.show();
    w.lstRecords->setFocus();
    QTest::keyClick(w.lstRecords, Qt::Key_A, Qt::ControlModifier);
    // One answer is enough while none of the vouchers has expired: an expired one would bring a
    // second question. The closing message needs no answer.
    m_ui->answer(Ui::Answer::Yes);
    QTest::mouseClick(w.btnIncassa, Qt::LeftButton);
}

// Ctrl+A, then No: nothing written. Click, Shift+click, Ctrl+click, then
// Yes while a second workstation changes one of the records picked: that one
// is left alone and reported by its position, the others are cashed, the
// list and its total are read again, and the workstation's card showing one
// of them is shown again as written, cashed.
void TestIncassoMultiplo::segnaIScelti()
{
    // The card holds record 3 exactly as it is stored before the cashing, which is what makes it
    // count as untouched.
    m_postazione->schedaAttuale = scheda(3);
    m_postazione->posizioneCorrente = 3;

    TfrmRiepDaPagare w(nullptr, *m_postazione);
    w.show();
    // The clicks below are aimed at rows by their place on the screen, so the list must be laid
    // out first.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(nomi(w), (QStringList{"Dip 1", "Dip 2", "Dip 3", "Dip 4", "Dip 5"}));
    QVERIFY(!w.btnIncassa->isEnabled());

    w.lstRecords->setFocus();
    QTest::keyClick(w.lstRecords, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(w.btnIncassa->isEnabled());
    m_ui->answer(Ui::Answer::No);
    QTest::mouseClick(w.btnIncassa, Qt::LeftButton);
    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_ui->boxes.at(0).kind, Ui::BoxKind::Confirmation);
    QCOMPARE(m_ui->boxes.at(0).text, QString::fromUtf8("Segnare come incassati 5 buoni per un valore di "
                                                       "\u20AC 20,00?\n1 valore non leggibile"));
    for (int p = 1; p <= 5; ++p)
        QCOMPARE(incassato(p), QStringLiteral("No"));
    QVERIFY(m_postazione->mostrate.isEmpty());

    // Rows count from 0: the click and the Shift+click take rows 0 to 2, the Ctrl+click adds row
    // 4. That makes Dip 1, 2, 3 and 5, worth 7,50 + 0,10 + 2,40 = 10,00, with the abc of Dip 3
    // counted apart.
    clic(w.lstRecords, 0);
    clic(w.lstRecords, 2, Qt::ShiftModifier);
    clic(w.lstRecords, 4, Qt::ControlModifier);
    // The helper program has to be in the same folder as this test.
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/helper_modifica_scheda");
    // Stays -1 if the question never opens, so the check for 0 further down also proves that the
    // other workstation did write.
    int esitoAltro = -1;
    // Called for each box, but the record must change after it was read and before it is written,
    // which is while the question is open. Only the note is changed: a change that has nothing to
    // do with cashing is enough to hold the record back.
    m_ui->onBox([&](const ScriptedUi::Box &box) {
        if (box.kind != Ui::BoxKind::Confirmation)
            return;
        // The other workstation saves Dip 2 while the question is open.
        esitoAltro = QProcess::execute(helper, {TArchivio::pathFor(QStringLiteral("Mensa")), QStringLiteral("2"),
                                                QString::number(TScheda::Note), QStringLiteral("altra postazione")});
    });
    m_ui->answer(Ui::Answer::Yes);
    QTest::mouseClick(w.btnIncassa, Qt::LeftButton);
    QCOMPARE(esitoAltro, 0);
    QCOMPARE(m_ui->boxes.size(), 3);
    QCOMPARE(m_ui->boxes.at(1).text, QString::fromUtf8("Segnare come incassati 4 buoni per un valore di "
                                                       "\u20AC 10,00?\n1 valore non leggibile"));
    QCOMPARE(m_ui->boxes.at(2).kind, Ui::BoxKind::Warning);
    // Dip 2 leaves both the count and the sum: 4 vouchers become 3, and 10,00 less 0,10 is 9,90.
    QCOMPARE(m_ui->boxes.at(2).text,
             QString::fromUtf8("Segnati come incassati 3 buoni per un valore di \u20AC 9,90.\n"
                               "1 valore non leggibile\n\n"
                               "1 buono non \u00E8 stato segnato come incassato perch\u00E9 modificato da "
                               "un'altra postazione nel frattempo: posizione 2."));

    // Position 2 was held back, position 4 was not picked and position 6 was cashed from the
    // start.
    const QStringList attesi{kSi, QStringLiteral("No"), kSi, QStringLiteral("No"), kSi, kSi};
    for (int p = 1; p <= 6; ++p)
        QCOMPARE(incassato(p), attesi.at(p - 1));
    // Dip 2 stays in the list although it was picked, so what is left to cash is 0,10 + 10,00 =
    // 10,10.
    QCOMPARE(nomi(w), (QStringList{"Dip 2", "Dip 4"}));
    QCOMPARE(w.lblTotale->text(), QString::fromUtf8("Il presente elenco contiene 2 schede.\n"
                                                    "Totale da incassare: \u20AC 10,10"));
    // Once the list has been read again nothing is selected, so the button goes off by itself.
    QVERIFY(!w.btnIncassa->isEnabled());

    // The card showed Dip 3, untouched: it is shown again as written, cashed.
    QCOMPARE(m_postazione->mostrate.size(), 1);
    QCOMPARE(m_postazione->mostrate.at(0).first, scheda(3));
    QCOMPARE(m_postazione->mostrate.at(0).first[TScheda::Incassato], kSi);
    QCOMPARE(m_postazione->mostrate.at(0).second, 3);
}

// Which card is shown again after every voucher is cashed: only one showing
// a cashed record as read, never a card being edited.
void TestIncassoMultiplo::schedaDellaPostazione_data()
{
    QTest::addColumn<int>("posizione");
    QTest::addColumn<int>("campo");  // edited on the card; -1 for none
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("mostrata");
    QTest::newRow("record cashed, card untouched") << 4 << -1 << QString() << true;
    QTest::newRow("record cashed, name edited") << 4 << int(TScheda::Dipendente) << "Dip 4 bis" << false;
    // The tick makes the card look like the record once cashed, but it is an edit not yet saved,
    // so the card is left as it is.
    QTest::newRow("record cashed, ticked on the card") << 4 << int(TScheda::Incassato) << kSi << false;
    QTest::newRow("record not listed, already cashed") << 6 << -1 << QString() << false;
    QTest::newRow("new card") << 0 << -1 << QString() << false;
}

void TestIncassoMultiplo::schedaDellaPostazione()
{
    QFETCH(int, posizione);
    QFETCH(int, campo);
    QFETCH(QString, testo);
    QFETCH(bool, mostrata);
    // Position 0 is a card with no record behind it. It is marked No so that it cannot be passed
    // over merely for looking cashed.
    m_postazione->schedaAttuale = posizione > 0 ? scheda(posizione) : TScheda();
    if (posizione == 0)
        m_postazione->schedaAttuale[TScheda::Incassato] = QStringLiteral("No");
    if (campo >= 0)
        m_postazione->schedaAttuale[campo] = testo;
    m_postazione->posizioneCorrente = posizione;
    TfrmRiepDaPagare w(nullptr, *m_postazione);
    incassaTutti(w);
    // The cashing does not depend on the card: all six records end up cashed in each case, even
    // when the card for one of them is being edited.
    for (int p = 1; p <= 6; ++p)
        QCOMPARE(incassato(p), kSi);
    if (!mostrata) {
        QVERIFY(m_postazione->mostrate.isEmpty());
        return;
    }
    QCOMPARE(m_postazione->mostrate.size(), 1);
    QCOMPARE(m_postazione->mostrate.at(0).first, scheda(posizione));
    QCOMPARE(m_postazione->mostrate.at(0).second, posizione);
}

// End to end through the real workstation, to see its own card refreshed:
// the card showing a voucher cashed from the list shows it cashed.
void TestIncassoMultiplo::schedaAggiornataSullaPostazione()
{
    PageWindowsFixture pages;
    TfrmBiglietti *ws = pages.windows().frmBiglietti;
    // The fake workstation lends only the archive's name here. ws is both the parent of the
    // summary window and the workstation that it works with.
    ws->affidaArchivio(DepositoArchiviFile().archivio(m_postazione->nome));
    ws->MostraScheda(scheda(3), 3);
    // Without this the last check could pass on a box that was ticked all along.
    QVERIFY(!ws->chkPagato->isChecked());
    TfrmRiepDaPagare w(ws, *ws);
    incassaTutti(w);
    QCOMPARE(incassato(3), kSi);
    QCOMPARE(ws->lblPosizione->text(), QStringLiteral("3"));
    QVERIFY(ws->chkPagato->isChecked());
}

// A click on an empty list selects nothing: the button stays off.
void TestIncassoMultiplo::nessunaSceltaNessunPulsante()
{
    // Replaces the six records init() wrote, before the window is made.
    SearchFixture::writeArchive(QStringLiteral("Mensa"), {});
    TfrmRiepDaPagare w(nullptr, *m_postazione);
    w.show();
    w.lstRecords->setFocus();
    // Ctrl+A finds no row to pick here, so the button stays off and no question can follow.
    QTest::keyClick(w.lstRecords, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(!w.btnIncassa->isEnabled());
    QCOMPARE(w.lblTotale->text(), QString::fromUtf8("Il presente elenco contiene 0 schede.\n"
                                                    "Totale da incassare: \u20AC 0,00"));
    QVERIFY(m_ui->boxes.isEmpty());
}

void TestIncassoMultiplo::registroEScaduti_data()
{
    QTest::addColumn<bool>("ancheScaduti");
    QTest::newRow("expired cashed too") << true;
    QTest::newRow("expired left out") << false;
}

// Dip 2 expired yesterday; the log shows Dip 4 paid though its record says
// not (an older copy of the archive). Dip 4 is never cashed again, Dip 2
// only when the user says so; every cashing is logged as the cashing window
// logs it, and the last message says how many and what total.
void TestIncassoMultiplo::registroEScaduti()
{
    QFETCH(bool, ancheScaduti);
    TScheda due = scheda(2);
    // Counted from the day of the run, so the voucher is expired whenever the test is run.
    due[TScheda::FineValidita] = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    {
        TArchivio a;
        a.Apri(TArchivio::pathFor(QStringLiteral("Mensa")));
        a.ScriviScheda(2, due);
        // Closed before the window is made, so that the list is read with the new end date already
        // in the archive.
        a.Chiudi();
    }
    const QDateTime pagato(QDate(2026, 3, 9), QTime(8, 5, 7));
    // The payment of Dip 4 goes into the log alone. Its record keeps No, and the checks below
    // expect it to stay that way.
    RegistroIncassi::registra(QStringLiteral("Mensa"), pagato, 4, scheda(4)[TScheda::Numero], QStringLiteral("10,00"));

    TfrmRiepDaPagare w(nullptr, *m_postazione);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.lstRecords->setFocus();
    QTest::keyClick(w.lstRecords, Qt::Key_A, Qt::ControlModifier);
    // Used up in this order: the first answer is for the cashing itself, the second for the
    // expired voucher.
    m_ui->answer(Ui::Answer::Yes);
    m_ui->answer(ancheScaduti ? Ui::Answer::Yes : Ui::Answer::No);
    // The log keeps whole seconds. A cashing at 10:00:00.700 is logged as 10:00:00, which would
    // seem earlier than a start noted at 10:00:00.500; taking one second off makes the start
    // 09:59:59.500.
    const QDateTime prima = QDateTime::currentDateTime().addSecs(-1);
    QTest::mouseClick(w.btnIncassa, Qt::LeftButton);

    QCOMPARE(m_ui->boxes.size(), 3);
    // Dip 4 is out before the first question: the other four make 7,50 + 0,10 + 2,40 = 10,00, with
    // one value not readable. Dip 2 is still among them, as its expiry is asked about next.
    QCOMPARE(m_ui->boxes.at(0).text, QString::fromUtf8("Segnare come incassati 4 buoni per un valore di "
                                                       "\u20AC 10,00?\n1 valore non leggibile"));
    QCOMPARE(m_ui->boxes.at(1).kind, Ui::BoxKind::Confirmation);
    // No is preset, so cashing an expired voucher takes a deliberate Yes.
    QCOMPARE(m_ui->boxes.at(1).preset, Ui::Answer::No);
    QCOMPARE(m_ui->boxes.at(1).text,
             QString::fromUtf8("Tra i buoni scelti, 1 buono \u00E8 scaduto o senza una data di scadenza valida "
                               "(posizione 2).\nIncassare anche il buono scaduto?"));
    QCOMPARE(m_ui->boxes.at(2).kind, Ui::BoxKind::Warning);
    QCOMPARE(m_ui->boxes.at(2).text,
             QString::fromUtf8(ancheScaduti ? "Segnati come incassati 4 buoni per un valore di \u20AC 10,00."
                                            : "Segnati come incassati 3 buoni per un valore di \u20AC 9,90.")
                 + QString::fromUtf8("\n1 valore non leggibile\n\n1 buono non \u00E8 stato segnato come "
                                     "incassato perch\u00E9 risulta gi\u00E0 incassato nel registro degli "
                                     "incassi: posizione 4."));

    const QString no = QStringLiteral("No");
    // Position 2 follows the second answer; position 4 stays No in both rows, held back by the
    // log.
    const QStringList attesi{kSi, ancheScaduti ? kSi : no, kSi, no, kSi, kSi};
    for (int p = 1; p <= 6; ++p)
        QCOMPARE(incassato(p), attesi.at(p - 1));

    // The log: the line there before, then one line per voucher cashed,
    // the lines cashing by code writes.
    const QStringList righe = QString::fromUtf8(SchedeProva::contenuto(RegistroIncassi::percorso(QStringLiteral("Mensa"))))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QVector<int> cassate = ancheScaduti ? QVector<int>{1, 2, 3, 5} : QVector<int>{1, 3, 5};
    // The heading and the earlier line of Dip 4 come first, so there are 6 lines when the expired
    // voucher is cashed and 5 when it is not.
    QCOMPARE(righe.size(), 2 + cassate.size());
    QCOMPARE(righe.at(0) + QStringLiteral("\r\n"), RegistroIncassi::intestazione());
    for (int i = 0; i < cassate.size(); ++i) {
        const TScheda s = scheda(cassate.at(i));
        const QString riga = righe.at(2 + i);
        // Date and time are the first two fields; section() returns them with the semicolon
        // between them, which is why the format has one too.
        const QDateTime quando = QDateTime::fromString(riga.section(QLatin1Char(';'), 0, 1),
                                                       QStringLiteral("dd/MM/yyyy;HH:mm:ss"));
        QVERIFY2(quando >= prima && quando <= QDateTime::currentDateTime(), qPrintable(riga));
        // The expected line takes its time from the logged one, already checked above, and the
        // rest from the record. split() removed the line end, so it is put back for the
        // comparison.
        QCOMPARE(riga + QStringLiteral("\r\n"),
                 RegistroIncassi::riga(quando, cassate.at(i), s[TScheda::Numero], s[TScheda::Valore]));
    }
}

void TestIncassoMultiplo::valoriMemorizzati_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<qint64>("centesimi"); // -1: not readable
    for (const ValoriMemorizzati::Caso &c : ValoriMemorizzati::casi())
        QTest::newRow(c.nome) << c.testo << (c.leggibile ? c.centesimi : qint64(-1));
}

// Every stored value text as bulk cashing reads it, beside a voucher of
// 1,00: the question's total and the total cashed count its one amount, a
// text that is no amount is named as not readable and adds nothing, and the
// log gets the value as stored, as cashing by code writes it.
void TestIncassoMultiplo::valoriMemorizzati()
{
    QFETCH(QString, testo);
    QFETCH(qint64, centesimi);
    QList<TScheda> records;
    for (const QString &valore : {QStringLiteral("1,00"), testo}) {
        Voucher v;
        v.dipendente = QStringLiteral("Dip");
        v.valore = valore;
        v.al = QStringLiteral("31/12/2099");
        v.incassato = QStringLiteral("No");
        records.append(SearchFixture::scheda(v));
    }
    SearchFixture::writeArchive(QStringLiteral("Mensa"), records);
    ArchivioFile archivio(TArchivio::pathFor(QStringLiteral("Mensa")));
    // The day given comes before the end of both vouchers, so neither counts as expired.
    const BuoniScelti scelti = LeggiBuoniScelti(archivio, {1, 2}, QDate(2026, 6, 1));
    QCOMPARE(scelti.posizioni.size(), 2);
    // In cents, with 100 for the first voucher: a text worth 750 makes 850, shown as 8,50, while
    // the -1 of an unreadable one is raised to 0 and leaves 1,00.
    const Importo atteso = Importo::daCentesimi(100 + qMax<qint64>(centesimi, 0));
    const QString domanda = domandaIncasso(scelti);
    QVERIFY2(domanda.contains(QStringLiteral("2 buoni per un valore di ") + atteso.testoEuro()), qPrintable(domanda));
    QCOMPARE(domanda.contains(QStringLiteral("non leggibile")), centesimi < 0);
    const EsitoIncasso esito = SegnaIncassati(archivio, scelti);
    QVERIFY2(esito.errore.isEmpty(), qPrintable(esito.errore));
    // Both vouchers are cashed even when the second has no readable amount; only the sum leaves it
    // out.
    QCOMPARE(esito.segnati.size(), 2);
    QCOMPARE(esito.valore.totale(), atteso);
    QCOMPARE(esito.valore.nonLeggibili(), centesimi < 0 ? 1 : 0);
    const QList<RegistroIncassi::Voce> log = RegistroIncassi::leggi(QStringLiteral("Mensa"));
    QCOMPARE(log.size(), 2);
    // Log entries come in the order of cashing, so entry 1 belongs to voucher 2. Its value is the
    // text of the record without the blanks around it, readable or not.
    QCOMPARE(log.at(1).valore, scheda(2)[TScheda::Valore].trimmed());
}

QTEST_MAIN(TestIncassoMultiplo)
#include "tst_incassomultiplo.moc"
