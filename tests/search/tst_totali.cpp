/*
 * Checks the adding up of voucher values, first on TotaleValori alone and then through the two
 * windows that show and print a total. Values go in both as Cp1252 bytes and as text, and both
 * ways must give the same cents and the same count of unreadable values. The window tests write
 * cards to an archive, open the summary or the search window, read its labels, then print to a PDF
 * and read the page text back. The fixture built before each test holds the station and the
 * scripted user interface they share, and the archive has to be in place before a window reads it.
 */
#include "core/RegoleScheda.h"
#include "core/TotaleValori.h"
#include "text/Cp1252.h"
#include "platform/FaultInjection.h"
#include "platform_ui/ReportPrinting.h"
#include "search/ElencoSchede.h"
#include "search_ui/ListaSchede.h"
#include "search_ui/RiepDaPagare.h"
#include "search_ui/TrovaBiglietti.h"
#include "support/FakePostazione.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "support/ValoriMemorizzati.h"
#include "tests/printing/PageProbe.h"
#include "tests/search/SearchFixture.h"
#include "archive/DepositoArchiviFile.h"
#include "archive/ArchivioFile.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using SearchFixture::Voucher;

namespace {

// Adds the values up through the byte overload of aggiungi, encoding each one to Cp1252 first;
// sommaTesto feeds the same list through the text overload, so that a test can hold both to one
// expectation.
TotaleValori sommaByte(const QStringList &valori)
{
    TotaleValori t;
    for (const QString &v : valori) {
        const QByteArray bytes = Cp1252::encode(v);
        t.aggiungi(bytes.constData(), int(bytes.size()));
    }
    return t;
}

TotaleValori sommaTesto(const QStringList &valori)
{
    TotaleValori t;
    for (const QString &v : valori)
        t.aggiungi(v);
    return t;
}

// The word that marks a voucher as cashed, with its accented letter written as an escape so that
// it doesn't depend on how the source is encoded.
const QString kSi = QString::fromUtf8("S\u00EC");

}

class TestTotali : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these two by name and runs them around each test function, and around each
    // data row of it, so no row sees the archive or the messages of another.
    void init();
    void cleanup();

    // Qt Test pairs a slot with the one of the same name plus _data: the latter fills the rows,
    // the former runs once per row. Renaming one without the other breaks the pair.
    void totale_data();
    void totale();
    void bytePariAlTesto();
    void oltre64Bit();
    void riepilogoMostraEStampaIlTotale();
    void ricercaMostraEStampaIlTotale();
    void valoreMemorizzato_data();
    void valoreMemorizzato();
    void valoriMemorizzatiNelleFinestre();
    void nonLettoPerIntero_data();
    void nonLettoPerIntero();

private:
    QString stampa(const std::function<void()> &click, const QString &nome);

    // Created in init() and deleted in cleanup(); owned here and valid only while a test runs.
    TempProgramFolder *m_folder = nullptr;
    FakePostazione *m_postazione = nullptr;
    ScriptedUi *m_ui = nullptr;
};

void TestTotali::init()
{
    m_folder = new TempProgramFolder;
    m_postazione = new FakePostazione;
    m_ui = new ScriptedUi;
    // The station is given the "Mensa" archive, the same name under which the tests later write
    // their cards; a test that needs another archive hands over its own in place of this one.
    m_postazione->affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Mensa")));
    m_postazione->nome = QStringLiteral("Mensa");
}

void TestTotali::cleanup()
{
    // Also reached when a check fails between arm() and disarm(), since a failed check leaves the
    // test function at once; otherwise the fault would stay armed for the next test. The objects
    // then go in the reverse order of their creation.
    FaultInjection::disarm();
    delete m_ui;
    delete m_postazione;
    delete m_folder;
}

void TestTotali::totale_data()
{
    // The column names must match the QFETCH names in totale(), and each row streams its values in
    // this column order.
    QTest::addColumn<QStringList>("valori");
    QTest::addColumn<qint64>("centesimi");
    QTest::addColumn<int>("nonLeggibili");
    QTest::addColumn<QString>("testo");

    QStringList dieci;
    for (int i = 0; i < 1000; ++i)
        dieci.append(QStringLiteral("0,10"));
    // A thousand times 10 cents is exactly 10000. Adding 0.10 as a binary floating point number
    // would drift away from 100.
    QTest::newRow("a thousand times 0,10") << dieci << qint64(10000) << 0 << QString();
    // The unreadable four are "abc", the empty text, "-1,50" and "+2": a sign makes a value
    // unreadable. A single dot before one digit is a decimal point ("7.5" is 750 cents), while in
    // "1.234,56" it separates thousands.
    QTest::newRow("awkward forms")
        << QStringList{"7,5", "0,01", "1.234,56", "abc", "", "12", " 8,00 ", "7.5", "3,", "-1,50", "+2"}
        << qint64(750 + 1 + 123456 + 1200 + 800 + 750 + 300) << 4
        << QStringLiteral("4 valori non leggibili");
    QTest::newRow("one unreadable") << QStringList{"5,29", "1,2,3"} << qint64(529) << 1
                                    << QStringLiteral("1 valore non leggibile");
    // Each value is rounded to cents before it is added: 726 + 0 + 1 = 727. Rounding only the sum,
    // 7,264, would give 726.
    QTest::newRow("rounding past two decimals") << QStringList{"7,255", "0,004", "0,005"} << qint64(726 + 0 + 1)
                                                << 0 << QString();
    // Blanks around a value are dropped, a tab included, so "0,10\t" counts as 10 cents. A blank
    // inside, a trailing word or a currency sign makes the value unreadable.
    QTest::newRow("thirteen digits, blanks inside, letters")
        << QStringList{"1234567890123", "1 000", "7,50 euro", "\xe2\x82\xac 5", "0,10\t"}
        << qint64(123456789012300 + 10) << 3 << QStringLiteral("3 valori non leggibili");
    QTest::newRow("nothing") << QStringList{} << qint64(0) << 0 << QString();
}

void TestTotali::totale()
{
    QFETCH(QStringList, valori);
    QFETCH(qint64, centesimi);
    QFETCH(int, nonLeggibili);
    QFETCH(QString, testo);
    for (const TotaleValori &t : {sommaByte(valori), sommaTesto(valori)}) {
        QCOMPARE(t.totale().centesimi(), centesimi);
        QCOMPARE(t.nonLeggibili(), nonLeggibili);
        // Every value lands in exactly one of the two counts, so together they must give the
        // length of the list.
        QCOMPARE(t.sommati() + t.nonLeggibili(), int(valori.size()));
        QCOMPARE(t.testoNonLeggibili(), testo);
    }
}

// The quick reading of the stored bytes agrees with reading the text, value
// by value, on values built from the characters a value field may hold.
void TestTotali::bytePariAlTesto()
{
    // The blank appears twice, which makes it twice as likely to be drawn as any other character.
    // The sizeof below includes the closing null, hence the minus one.
    const char alfabeto[] = "0123456789,.  +-a";
    // A fixed seed gives the same values on every run, so a failing one, printed by the checks
    // below, comes back.
    QRandomGenerator random(17);
    for (int i = 0; i < 200000; ++i) {
        QString v;
        // Lengths run from 0 to 8, so the empty text is tried too.
        const int length = int(random.bounded(9));
        for (int k = 0; k < length; ++k)
            v += QLatin1Char(alfabeto[random.bounded(int(sizeof alfabeto - 1))]);
        const TotaleValori byte = sommaByte({v});
        // Importo::delValore is the yardstick: no result means the byte reading must count the
        // value as unreadable, a result means the total of this single value must equal it.
        const std::optional<Importo> atteso = Importo::delValore(v);
        QVERIFY2(byte.nonLeggibili() == (atteso ? 0 : 1), qPrintable(v));
        if (atteso)
            QVERIFY2(byte.totale() == *atteso, qPrintable(v));
    }
}

void TestTotali::oltre64Bit()
{
    // The largest value a card holds, a hundred thousand times, would pass
    // 2^63 cents: what no longer fits is left out and counted.
    TotaleValori t;
    const QByteArray massimo = "999999999999999";
    for (int i = 0; i < 100000; ++i)
        t.aggiungi(massimo.constData(), int(massimo.size()));
    // Fifteen nines are 99999999999999900 cents, which fit 92 times below 2^63. So 92 are summed,
    // the other 99908 are counted as unreadable, and the total stays at 92 times the maximum
    // instead of wrapping round.
    const qint64 entrano = std::numeric_limits<qint64>::max() / Importo::massimoCentesimi;
    QCOMPARE(t.sommati(), int(entrano));
    QCOMPARE(t.nonLeggibili(), 100000 - int(entrano));
    QCOMPARE(t.totale().centesimi(), entrano * Importo::massimoCentesimi);
}

void TestTotali::riepilogoMostraEStampaIlTotale()
{
    // The readable ones make 750 + 1 + 123456 + 1000 = 125207 cents, the 1.252,07 expected below;
    // "abc" and the empty text are the two counted apart.
    const QStringList valori{"7,5", "0,01", "1.234,56", "abc", "", "10"};
    QList<TScheda> records;
    for (int i = 0; i < valori.size(); ++i) {
        Voucher v;
        v.dipendente = QStringLiteral("Dip %1").arg(i + 1);
        v.valore = valori.at(i);
        v.incassato = QStringLiteral("No");
        records.append(SearchFixture::scheda(v));
        // Cashed vouchers are not money to pay.
        v.incassato = kSi;
        v.valore = QStringLiteral("500,00");
        records.append(SearchFixture::scheda(v));
    }
    // Written before the window is built, because the summary shows its total as soon as it opens,
    // with no button to press.
    SearchFixture::writeArchive(QStringLiteral("Mensa"), records);
    TfrmRiepDaPagare w(nullptr, *m_postazione);
    w.show();
    // Six cards and not twelve: the cashed copies, at 500,00 each, must enter neither the count
    // nor the sum.
    QCOMPARE(w.lblTotale->text(), QString::fromUtf8("Il presente elenco contiene 6 schede.\n"
                                                    "Totale da incassare: \u20AC 1.252,07\n"
                                                    "2 valori non leggibili"));

    QTemporaryDir dir;
    // Lets the print button work on a machine with no printer. The override is taken back right
    // after the click, before any check, since a failed check returns at once and would leave it
    // set for later tests.
    Report::setPrinterInstalledOverride(true);
    m_ui->printPdfPath = dir.filePath(QStringLiteral("riepilogo.pdf"));
    QTest::mouseClick(w.btnStampa, Qt::LeftButton);
    Report::setPrinterInstalledOverride(std::nullopt);
    QVERIFY(m_ui->boxes.isEmpty());
    if (!pdfToolsPresent())
        QFAIL("pdftotext (poppler-utils) is needed to read the printed page back");
    const QStringList text = pdfText(m_ui->printPdfPath).split(QLatin1Char('\n'));
    // The index is -1 when no line matches, so the check on it also catches a missing total. The
    // count of unreadable values must be on the very next line.
    const int totale = int(text.indexOf(QRegularExpression(QString::fromUtf8("^\\s*Totale da incassare: \u20AC 1.252,07\\s*$"))));
    QVERIFY2(totale > 0, qPrintable(text.join(QLatin1Char('\n'))));
    QVERIFY(text.at(totale + 1).trimmed() == QStringLiteral("2 valori non leggibili"));
    // After the last voucher line.
    int ultima = -1;
    for (int i = 0; i < text.size(); ++i)
        if (text.at(i).contains(QLatin1String("Dip ")))
            ultima = i;
    QVERIFY(ultima >= 0 && ultima < totale);
}

void TestTotali::ricercaMostraEStampaIlTotale()
{
    Voucher a;
    a.dipendente = QStringLiteral("Rossi Anna");
    a.valore = QStringLiteral("7,50");
    a.incassato = kSi;
    Voucher b;
    b.dipendente = QStringLiteral("Rossi Bruno");
    b.valore = QStringLiteral("0,10");
    b.incassato = QStringLiteral("No");
    Voucher c;
    c.dipendente = QStringLiteral("Verdi Carla");
    c.valore = QStringLiteral("100,00");
    c.incassato = QStringLiteral("No");
    SearchFixture::writeArchive(QStringLiteral("Mensa"),
                                {SearchFixture::scheda(a), SearchFixture::scheda(b), SearchFixture::scheda(c)});
    TfrmTrovaBiglietti w(nullptr, *m_postazione);
    w.show();
    // Typed in lower case, it must still find both Rossi cards and leave out Verdi with her
    // 100,00.
    w.txtAcquirente->setText(QStringLiteral("rossi"));
    QTest::mouseClick(w.btnCerca, Qt::LeftButton);
    QCOMPARE(w.lblTrovate->text(), QStringLiteral("Il presente elenco contiene 2 schede."));
    // Unlike the summary, the search counts cashed vouchers too: 7,50 cashed plus 0,10 unpaid make
    // 7,60.
    QCOMPARE(w.lblTotale->text(), QString::fromUtf8("Valore totale: \u20AC 7,60"));

    QTemporaryDir dir;
    Report::setPrinterInstalledOverride(true);
    m_ui->printPdfPath = dir.filePath(QStringLiteral("ricerca.pdf"));
    QTest::mouseClick(w.btnStampa, Qt::LeftButton);
    Report::setPrinterInstalledOverride(std::nullopt);
    if (!pdfToolsPresent())
        QFAIL("pdftotext (poppler-utils) is needed to read the printed page back");
    const QString text = pdfText(m_ui->printPdfPath);
    QVERIFY2(text.contains(QString::fromUtf8("Valore totale: \u20AC 7,60")), qPrintable(text));
    // With every value readable, the line about unreadable ones must not be printed at all.
    QVERIFY(!text.contains(QLatin1String("non leggibil")));
}

void TestTotali::valoreMemorizzato_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("leggibile");
    QTest::addColumn<qint64>("centesimi");
    // One row per case of the shared table, which valoriMemorizzatiNelleFinestre() also uses, so a
    // case added there is tried both alone and in the windows.
    for (const ValoriMemorizzati::Caso &c : ValoriMemorizzati::casi())
        QTest::newRow(c.nome) << c.testo << c.leggibile << c.centesimi;
}

// Each stored text counts in a total for its one amount, or apart.
void TestTotali::valoreMemorizzato()
{
    QFETCH(QString, testo);
    QFETCH(bool, leggibile);
    QFETCH(qint64, centesimi);
    // The list holds a single value, so an unreadable text must leave the total at zero and the
    // count at one.
    for (const TotaleValori &t : {sommaByte({testo}), sommaTesto({testo})}) {
        QCOMPARE(t.nonLeggibili(), leggibile ? 0 : 1);
        QCOMPARE(t.totale().centesimi(), leggibile ? centesimi : 0);
    }
}

// Runs the click with printing sent to a PDF and returns the text of the page. The file lives in a
// temporary folder that goes when the function returns, so it is read before that. QFAIL can't be
// used in a function that returns a value: when the PDF tools are lacking the explanation is
// returned as the page, and the caller's checks fail and show it.
QString TestTotali::stampa(const std::function<void()> &click, const QString &nome)
{
    QTemporaryDir dir;
    Report::setPrinterInstalledOverride(true);
    m_ui->printPdfPath = dir.filePath(nome);
    click();
    Report::setPrinterInstalledOverride(std::nullopt);
    if (!pdfToolsPresent())
        return QStringLiteral("pdftotext (poppler-utils) is needed to read the printed page back");
    return pdfText(m_ui->printPdfPath);
}

// The whole table as one archive: the unpaid summary and the search window
// show and print the sum of the amounts the table gives, and count apart the
// texts it calls not readable.
void TestTotali::valoriMemorizzatiNelleFinestre()
{
    QList<TScheda> records;
    Importo atteso;
    int nonLeggibili = 0;
    for (const ValoriMemorizzati::Caso &c : ValoriMemorizzati::casi()) {
        Voucher v;
        // Numbered from 1 in table order; the loop that checks the lines below counts the same
        // way, so "Dip 3" is the third case in both.
        v.dipendente = QStringLiteral("Dip %1").arg(records.size() + 1);
        v.valore = c.testo;
        v.incassato = QStringLiteral("No");
        records.append(SearchFixture::scheda(v));
        if (c.leggibile)
            atteso += Importo::daCentesimi(c.centesimi);
        else
            ++nonLeggibili;
    }
    SearchFixture::writeArchive(QStringLiteral("Mensa"), records);
    const QString totale = atteso.testoEuro();
    // The plural fits only while the table has two or more unreadable cases; for a single one
    // TotaleValori words it "1 valore non leggibile".
    const QString altri = QStringLiteral("%1 valori non leggibili").arg(nonLeggibili);

    TfrmRiepDaPagare riepilogo(nullptr, *m_postazione);
    riepilogo.show();
    // The first arg() fills %1 with the number of cards; the second fills %2 and %3 in one step,
    // so neither text is searched for the other's place marker.
    QCOMPARE(riepilogo.lblTotale->text(), QStringLiteral("Il presente elenco contiene %1 schede.\n"
                                                         "Totale da incassare: %2\n%3")
                                              .arg(records.size())
                                              .arg(totale, altri));
    QString pagina = stampa([&] { QTest::mouseClick(riepilogo.btnStampa, Qt::LeftButton); },
                            QStringLiteral("riepilogo.pdf"));
    QVERIFY2(pagina.contains(QStringLiteral("Totale da incassare: ") + totale), qPrintable(pagina));
    QVERIFY2(pagina.contains(altri), qPrintable(pagina));
    // Beside the total each line shows its value as the total counts it
    // ("1.000" as 1,00), on screen and on paper; one not counted says so.
    const QStringList schermo = riepilogo.lstRecords->elenco()->righe();
    const QStringList carta = pagina.split(QLatin1Char('\n'));
    // Gives the first line that starts with the prefix, or an empty string, which then fails the
    // checks on it.
    auto rigaDi = [](const QStringList &righe, const QString &dip) {
        for (const QString &r : righe)
            if (r.trimmed().startsWith(dip))
                return r;
        return QString();
    };
    int n = 0;
    for (const ValoriMemorizzati::Caso &c : ValoriMemorizzati::casi()) {
        // The blank after the number keeps "Dip 1 " from matching the line of "Dip 10".
        const QString dip = QStringLiteral("Dip %1 ").arg(++n);
        const QString conservato = c.testo.trimmed();
        // Three outcomes: a readable value is shown in the field's own form, a blank one leaves
        // nothing after the euro sign, any other is shown as stored after the words "non
        // leggibile: ".
        const QString mostrato = c.leggibile ? Importo::daCentesimi(c.centesimi).testoCampo()
                                 : conservato.isEmpty() ? QString()
                                                        : QStringLiteral("non leggibile: ") + conservato;
        const QString riga = QStringLiteral("Valore: \u20AC ") + mostrato;
        const QString suSchermo = rigaDi(schermo, dip);
        QVERIFY2(suSchermo.endsWith(riga), qPrintable(QStringLiteral("%1: on screen \"%2\"").arg(c.nome, suSchermo)));
        // The printed line ends at the page's edge: a long text not counted
        // is cut there, after the words that say so.
        const QString suCarta = rigaDi(carta, dip).simplified();
        // Without the label the text stays empty, and an empty text fails both branches of the
        // check below.
        const int valore = int(suCarta.indexOf(QStringLiteral("Valore: \u20AC")));
        const QString stampato = valore < 0 ? QString() : suCarta.mid(valore);
        // The condition takes in both sides of the ||: a readable or blank value must match in
        // full, while an unreadable one may be cut short but must keep its words. The second test
        // is needed because an empty text is a prefix of anything.
        QVERIFY2(c.leggibile || mostrato.isEmpty() ? stampato == riga.simplified()
                                                   : riga.simplified().startsWith(stampato)
                                                         && stampato.contains(QStringLiteral("non leggibile")),
                 qPrintable(QStringLiteral("%1: on paper \"%2\"").arg(c.nome, suCarta)));
    }

    TfrmTrovaBiglietti ricerca(nullptr, *m_postazione);
    ricerca.show();
    ricerca.txtAcquirente->setText(QStringLiteral("dip"));
    QTest::mouseClick(ricerca.btnCerca, Qt::LeftButton);
    QCOMPARE(ricerca.lblTotale->text(), QStringLiteral("Valore totale: ") + totale + QLatin1Char('\n') + altri);
    pagina = stampa([&] { QTest::mouseClick(ricerca.btnStampa, Qt::LeftButton); }, QStringLiteral("ricerca.pdf"));
    QVERIFY2(pagina.contains(QStringLiteral("Valore totale: ") + totale), qPrintable(pagina));
    // Neither window may have raised a message box, in showing or in printing.
    QVERIFY(m_ui->boxes.isEmpty());
}

void TestTotali::nonLettoPerIntero_data()
{
    QTest::addColumn<bool>("cartella");
    QTest::addColumn<int>("righeLette");
    // A folder where the archive should be: nothing of it can be read.
    QTest::newRow("archive that cannot be read") << true << 0;
    // The second block of a thousand records fails: the first stays listed.
    QTest::newRow("block failing midway") << false << 1000;
}

// A total is shown, on screen and on paper, only when every record was read;
// otherwise the access message says why and the total is not given.
void TestTotali::nonLettoPerIntero()
{
    // In the folder case righeLette is 0, in the other 1000 of 1500 cards: the first block is
    // read, the second, with the last 500, is not.
    QFETCH(bool, cartella);
    QFETCH(int, righeLette);
    if (cartella) {
        // A folder stands where the archive file should be.
        m_postazione->affidaArchivio(std::make_unique<ArchivioFile>(m_folder->path()));
    } else {
        QList<TScheda> records;
        for (int i = 0; i < 1500; ++i) {
            Voucher v;
            v.dipendente = QStringLiteral("Dip %1").arg(i + 1);
            v.valore = QStringLiteral("1,00");
            v.incassato = QStringLiteral("No");
            records.append(SearchFixture::scheda(v));
        }
        SearchFixture::writeArchive(QStringLiteral("Mensa"), records);
    }
    // Only the first line of the access message is looked for, on the label and on the page.
    const QString accesso = RegoleScheda::messaggioAccesso().split(QLatin1Char('\n')).first();
    const QString euro = QString::fromUtf8("\u20AC");

    // Armed only now, after the archive is written, and kept until the window is shown. The 1 lets
    // the first block through and makes the next read fail, as the 1000 listed rows confirm.
    if (!cartella)
        FaultInjection::arm(QString::fromLatin1(FaultInjection::ArchiveRead), 1);
    TfrmRiepDaPagare riepilogo(nullptr, *m_postazione);
    riepilogo.show();
    FaultInjection::disarm();
    QCOMPARE(riepilogo.RigheElenco().size(), righeLette);
    const QString etichetta = riepilogo.lblTotale->text();
    QVERIFY2(etichetta.contains(accesso), qPrintable(etichetta));
    QVERIFY2(etichetta.contains(QStringLiteral("Totale da incassare: non disponibile")), qPrintable(etichetta));
    QVERIFY2(!etichetta.contains(euro), qPrintable(etichetta));
    // The usual sentence with the number of cards must be missing too, or a partial list would
    // pass for a complete one.
    QVERIFY2(!etichetta.contains(QStringLiteral("contiene %1 schede.").arg(righeLette)), qPrintable(etichetta));
    QString pagina = stampa([&] { QTest::mouseClick(riepilogo.btnStampa, Qt::LeftButton); },
                            QStringLiteral("riepilogo.pdf"));
    QVERIFY2(pagina.contains(accesso), qPrintable(pagina));
    QVERIFY2(pagina.contains(QStringLiteral("Totale da incassare: non disponibile")), qPrintable(pagina));
    // The lines read keep their values; no amount follows the total's label.
    QVERIFY2(!pagina.contains(QStringLiteral("Totale da incassare: ") + euro), qPrintable(pagina));

    // The search window gives its message and no list nor total.
    m_ui->boxes.clear();
    TfrmTrovaBiglietti ricerca(nullptr, *m_postazione);
    ricerca.show();
    ricerca.txtAcquirente->setText(QStringLiteral("dip"));
    // The fault was disarmed after the summary opened, so it is armed again for the read that the
    // search button starts.
    if (!cartella)
        FaultInjection::arm(QString::fromLatin1(FaultInjection::ArchiveRead), 1);
    QTest::mouseClick(ricerca.btnCerca, Qt::LeftButton);
    FaultInjection::disarm();
    QCOMPARE(m_ui->boxes.size(), 1);
    QVERIFY(!ricerca.panContainer->isVisible());
    for (const QString &riga : ricerca.RigheStampa())
        QVERIFY2(!riga.contains(euro), qPrintable(riga));
}

// Provides main() and runs the slots above. A class with Q_OBJECT declared in a .cpp needs its moc
// output included in that same source, after the class.
QTEST_MAIN(TestTotali)
#include "tst_totali.moc"
