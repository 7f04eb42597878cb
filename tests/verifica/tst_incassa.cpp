// The "Incassa buoni" window driven offscreen as a hand scanner or a person
// would: text typed into its field and Enter.
#include "archive/Archivio.h"
#include "core/RegoleScheda.h"
#include "support/FakePostazione.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "verifica/ChiaveVerifica.h"
#include "verifica/CodiceVerifica.h"
#include "verifica_ui/IncassaBuoni.h"
#include "verifica/LetturaScansione.h"
#include "verifica/RegistroIncassi.h"
#include "support/SchedeProva.h"
#include "archive/DepositoArchiviFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {
// Dates count from the day of the run, so a voucher set to expire at -1 is past its validity
// whenever the tests run; fixed dates would turn good vouchers into expired ones. The text uses
// the same dd/MM/yyyy form that the messages show.
QString data(int giorni) { return QDate::currentDate().addDays(giorni).toString(QStringLiteral("dd/MM/yyyy")); }

}

// Qt Test calls init before and cleanup after every test function, and again for each data row, so
// no case sees what another one cashed or logged. A slot ending in _data fills the table for the
// slot of the same name without the suffix.
class TestIncassa : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void scannedVoucherIsCashedAndLogged();
    void typedNumberAndCodeFindTheRightRecord();
    void refusedScansWriteNothing_data();
    void refusedScansWriteNothing();
    void expiredWaitsForADeliberateAct_data();
    void expiredWaitsForADeliberateAct();
    void scannerNeverAnswersAQuestion_data();
    void scannerNeverAnswersAQuestion();
    void closingWaitsForTheDecision();
    void scansAsScannersTypeThem_data();
    void scansAsScannersTypeThem();
    void logShowsItPaid_data();
    void logShowsItPaid();
    void recordChangedMeanwhileIsNotOverwritten();
    void cardShowingTheVoucher_data();
    void cardShowingTheVoucher();
    void lostKeyIsReported();

private:
    // Positions count from 1, in the order of the table in init.
    TScheda record(int n) const;
    QString codice(int posizione) const;
    QString qr(int posizione) const;
    void scan(const QString &text, bool typed = true);
    QString archivio() const { return folder->file(QStringLiteral("Mensa.eur")); }
    // The log is located from the archive name alone, while the archive path comes from the
    // temporary folder. Tests use this path both to read the log and to check that it was never
    // created.
    QString registro() const { return RegistroIncassi::percorso(QStringLiteral("Mensa")); }

    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<FakePostazione> postazione;
    std::unique_ptr<ScriptedUi> ui;
    std::unique_ptr<TfrmIncassaBuoni> w;
};

// 1 good, 2 cashed, 3 expired, 4 good, 5 good with the number of 1.
void TestIncassa::init()
{
    // The folder comes first because archivio() asks it for the path under which the records are
    // saved below.
    folder = std::make_unique<TempProgramFolder>();
    postazione = std::make_unique<FakePostazione>();
    ui = std::make_unique<ScriptedUi>();
    // The field scade is the number of days from today to the last valid day: 30 is good, -1
    // expired yesterday, 0 expires today and still counts as good. Number 101 appears twice, with
    // different values and dates, so that a number alone cannot identify a voucher.
    const struct { const char *numero; int scade; bool incassato; const char *valore; } schede[] = {
        {"101", 30, false, "7,50"}, {"102", 30, true, "7,50"}, {"103", -1, false, "5,29"},
        {"104", 0, false, "8"}, {"101", 60, false, "10,00"}};
    QList<TScheda> righe;
    // The size before appending, plus one, gives each record a number equal to its position: 1 for
    // the first, 5 for the last. The tests rely on this match, for instance when they expect
    // "Dipendente 1" for record 1.
    for (const auto &s : schede)
        righe.append(SchedeProva::numerata(righe.size() + 1,
                                           {{TScheda::Numero, QString::fromLatin1(s.numero)},
                                            {TScheda::InizioValidita, data(-100)},
                                            {TScheda::FineValidita, data(s.scade)},
                                            {TScheda::Valore, QString::fromLatin1(s.valore)},
                                            {TScheda::Incassato, s.incassato ? incassatoSi() : incassatoNo()}}));
    // The records must be on file before the window is built, since the tests scan against them at
    // once.
    SchedeProva::accoda(archivio(), righe);
    postazione->affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Mensa")));
    postazione->nome = QStringLiteral("Mensa");
    // The window receives the fake workstation by reference, so the workstation has to outlive it;
    // cleanup keeps to that order.
    w = std::make_unique<TfrmIncassaBuoni>(nullptr, *postazione);
    w->show();
    // If this check fails, Qt Test skips the test function and goes on to cleanup.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TestIncassa::cleanup()
{
    // Destruction runs in the reverse order of init: the window goes before the workstation it
    // refers to, and the folder goes last because the archive lies in it.
    w.reset();
    ui.reset();
    postazione.reset();
    folder.reset();
}

TScheda TestIncassa::record(int n) const
{
    // The archive is opened anew at every call, so the result is what has been saved on file and
    // not what the window believes. It is closed again before returning, so the helper holds
    // nothing open while the window works on the same file.
    TArchivio a;
    a.Apri(archivio());
    const TScheda s = a.LeggiScheda(n);
    a.Chiudi();
    return s;
}

QString TestIncassa::codice(int posizione) const
{
    // The code is computed from the record as saved: archive name, position, number, value and
    // last valid day. Records 1 and 5 share number 101 but differ in the rest. The cashed flag is
    // not part of the input, so cashing a voucher does not alter its code.
    const TScheda s = record(posizione);
    CodiceVerifica::DatiCodice d;
    d.archivio = QStringLiteral("Mensa");
    d.posizione = posizione;
    d.numero = s[TScheda::Numero];
    d.valore = s[TScheda::Valore];
    d.fineValidita = s[TScheda::FineValidita];
    return CodiceVerifica::calcola(ChiaveVerifica::perStampa(), d);
}

QString TestIncassa::qr(int posizione) const
{
    // Number and code are both taken from the record at this position, so the text is a genuine
    // one. Tests that need a false QR call testoQr themselves with parts that do not belong
    // together.
    return Scansione::testoQr(QStringLiteral("Mensa"), posizione, record(posizione)[TScheda::Numero],
                              codice(posizione));
}

// Keys as a scanner sends them; texts no keyboard types are put in whole.
void TestIncassa::scan(const QString &text, bool typed)
{
    // A scanner types into whatever has the focus, so the field must already hold it; nothing here
    // sets it. A failed check in this helper returns only from the helper: the test is marked as
    // failed, but its caller carries on.
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->txtLettura));
    if (typed)
        QTest::keyClicks(w->txtLettura, text);
    else
        w->txtLettura->setText(text);
    // Return ends a reading. It must leave the field empty, or the next reading would be appended
    // to this one, and it must not close the window. Both hold for accepted, refused and waiting
    // vouchers alike.
    QTest::keyClick(w->txtLettura, Qt::Key_Return);
    QVERIFY(w->txtLettura->text().isEmpty());
    QVERIFY(w->isVisible());
}

void TestIncassa::scannedVoucherIsCashedAndLogged()
{
    // The text is kept because the second half of the test scans exactly the same voucher again.
    const QString testo = qr(1);
    const QDateTime prima = QDateTime::currentDateTime();
    scan(testo);
    QVERIFY2(w->esitoPositivo(), qPrintable(w->lblEsito->text()));
    QVERIFY(w->lblEsito->text().contains(QStringLiteral("incassato")));
    QCOMPARE(record(1)[TScheda::Incassato], incassatoSi());
    // Record 5 carries the same number, so this catches a cashing that looked only at the number.
    QCOMPARE(record(5)[TScheda::Incassato], incassatoNo());
    QCOMPARE(w->lblDipendente->text(), QStringLiteral("Dipendente 1"));
    QCOMPARE(w->lblNumero->text(), QStringLiteral("101"));
    QCOMPARE(w->lblValore->text(), QStringLiteral("\u20AC 7,50"));
    QCOMPARE(w->lblStato->text(), QStringLiteral("Incassato"));
    // The blank after the 1 matters: without it the check would also accept a count such as 10.
    QVERIFY(w->lblSessione->text().contains(QStringLiteral("sessione: 1 ")));
    QVERIFY(w->lblSessione->text().contains(QStringLiteral("\u20AC 7,50")));
    // Two lines are expected after one cashing, because the log starts with a line that is not an
    // entry. Entries therefore begin at index 1.
    const QStringList righe =
        QString::fromUtf8(SchedeProva::contenuto(registro())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(righe.size(), 2);
    // An entry holds date, time, position, number and value, separated by semicolons; mid(2) drops
    // the date and time, which are checked separately.
    const QStringList campi = righe[1].split(QLatin1Char(';'));
    QCOMPARE(campi.mid(2), QStringList({"1", "101", "7,50"}));
    // Date and time are joined with nothing between them, hence the format without a blank. The
    // log keeps whole seconds: a cashing begun at 10:00:05.600 may be logged as 10:00:05, which is
    // before prima, so one second of tolerance is allowed.
    const QDateTime quando = QDateTime::fromString(campi[0] + campi[1], QStringLiteral("dd/MM/yyyyHH:mm:ss"));
    QVERIFY(quando >= prima.addSecs(-1) && quando <= QDateTime::currentDateTime());

    // The same voucher again: told, nothing written, the total unchanged.
    const QByteArray archivioPrima = SchedeProva::contenuto(archivio());
    const QByteArray registroPrima = SchedeProva::contenuto(registro());
    scan(testo);
    QVERIFY(!w->esitoPositivo());
    QVERIFY2(w->lblEsito->text().contains(QStringLiteral("gi\u00E0 incassato")), qPrintable(w->lblEsito->text()));
    QCOMPARE(SchedeProva::contenuto(archivio()), archivioPrima);
    QCOMPARE(SchedeProva::contenuto(registro()), registroPrima);
    QCOMPARE(w->incassati(), 1);
    QVERIFY(ui->boxes.isEmpty());
}

void TestIncassa::typedNumberAndCodeFindTheRightRecord()
{
    // Number 101 is on records 1 and 5; the code says which.
    scan(QStringLiteral("101 ") + CodiceVerifica::perLettura(codice(5)).toLower());
    QVERIFY2(w->esitoPositivo(), qPrintable(w->lblEsito->text()));
    QCOMPARE(record(5)[TScheda::Incassato], incassatoSi());
    QCOMPARE(record(1)[TScheda::Incassato], incassatoNo());
    // Last day of validity today: still good.
    scan(QStringLiteral("104 ") + codice(4));
    QVERIFY2(w->esitoPositivo(), qPrintable(w->lblEsito->text()));
    QCOMPARE(w->incassati(), 2);
    // The session total adds values written differently in the records: "10,00" and "8" make
    // 18,00.
    QVERIFY(w->lblSessione->text().contains(QStringLiteral("\u20AC 18,00")));
}

void TestIncassa::refusedScansWriteNothing_data()
{
    // The name in caso selects the text built in the test; messaggio is a fragment that must
    // appear in the result, so each refusal is checked for its own reason.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("messaggio");
    // Record 2 is marked as cashed in the archive but has no log entry, so here the refusal rests
    // on the record alone.
    QTest::newRow("already cashed") << "cashed" << "gi\u00E0 incassato";
    QTest::newRow("forged code in QR") << "forged" << "contraffatto";
    QTest::newRow("number changed in QR") << "renumbered" << "contraffatto";
    QTest::newRow("wrong code typed") << "typo" << "contraffatto";
    QTest::newRow("unknown number") << "unknown" << "nessun buono pasto con il numero 999";
    // The archive has five records and the text asks for position 6, the first one past the end.
    QTest::newRow("position past the end") << "past" << "nessun buono pasto";
    QTest::newRow("another archive") << "elsewhere" << "all'archivio \"Sede\"";
    QTest::newRow("number alone") << "alone" << "testo non riconosciuto";
    QTest::newRow("too long") << "long" << "testo non riconosciuto";
    QTest::newRow("control characters") << "control" << "testo non riconosciuto";
    QTest::newRow("another program's QR") << "link" << "non \u00E8 quello di un buono pasto";
}

void TestIncassa::refusedScansWriteNothing()
{
    QFETCH(QString, caso);
    QFETCH(QString, messaggio);
    QString testo;
    bool typed = true;
    // Only the first character changes: an A becomes B, anything else becomes A. The result always
    // differs from the real code while keeping its length and remaining made of plausible
    // characters.
    QString altro = codice(1);
    altro[0] = altro[0] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    if (caso == "cashed")
        testo = qr(2);
    else if (caso == "forged")
        testo = Scansione::testoQr(QStringLiteral("Mensa"), 1, QStringLiteral("101"), altro);
    else if (caso == "renumbered")
        testo = Scansione::testoQr(QStringLiteral("Mensa"), 1, QStringLiteral("104"), codice(1));
    else if (caso == "typo")
        testo = QStringLiteral("101 ") + altro;
    else if (caso == "unknown")
        testo = QStringLiteral("999 ") + codice(1);
    else if (caso == "past")
        testo = Scansione::testoQr(QStringLiteral("Mensa"), 6, QStringLiteral("101"), codice(1));
    else if (caso == "elsewhere")
        testo = Scansione::testoQr(QStringLiteral("Sede"), 1, QStringLiteral("101"), codice(1));
    else if (caso == "alone")
        testo = QStringLiteral("101");
    else if (caso == "long")
        testo = QString(500, QLatin1Char('9')) + QLatin1Char(' ') + codice(1);
    else if (caso == "control") {
        // The separators of a genuine QR become control characters. No key types them, so scan
        // puts the text in whole; the rest of the text is valid, which leaves the control
        // characters as the reason for refusal.
        testo = qr(1).replace(QLatin1Char('|'), QChar(0x1D));
        typed = false;
    } else if (caso == "link")
        testo = QStringLiteral("https://pagamenti.example/voucher?id=101");
    const QByteArray archivioPrima = SchedeProva::contenuto(archivio());
    scan(testo, typed);
    QVERIFY(!w->esitoPositivo());
    QVERIFY2(w->lblEsito->text().contains(messaggio), qPrintable(w->lblEsito->text()));
    QCOMPARE(SchedeProva::contenuto(archivio()), archivioPrima);
    // The log must not even be created, since a refused scan has nothing to record.
    QVERIFY(!QFile::exists(registro()));
    QCOMPARE(w->incassati(), 0);
    QVERIFY(ui->boxes.isEmpty());
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->txtLettura));
}

void TestIncassa::expiredWaitsForADeliberateAct_data()
{
    // The value in atto is either a key name or the object name of a button, which findChild uses
    // to reach it. Renaming a button in the window therefore means changing it here as well.
    QTest::addColumn<QString>("atto");
    QTest::addColumn<bool>("incassato");
    QTest::newRow("button: cash it") << "btnIncassaScaduto" << true;
    QTest::newRow("button: leave it") << "btnNonIncassare" << false;
    QTest::newRow("F9: cash it") << "F9" << true;
    QTest::newRow("F8: leave it") << "F8" << false;
}

// No box: the window says the voucher is expired and waits; only a button
// or its key decides. Nothing is written before.
void TestIncassa::expiredWaitsForADeliberateAct()
{
    QFETCH(QString, atto);
    QFETCH(bool, incassato);
    const QByteArray archivioPrima = SchedeProva::contenuto(archivio());
    // Record 3 expired yesterday but its code is genuine, so the window has a real choice to offer
    // and not a forgery to refuse.
    scan(qr(3));
    QVERIFY(ui->boxes.isEmpty());
    QVERIFY(w->decisioneInSospeso());
    QVERIFY2(w->lblEsito->text().contains(QStringLiteral("scaduto il ") + data(-1)), qPrintable(w->lblEsito->text()));
    QVERIFY(w->lblEsito->text().contains(QStringLiteral("Incassa il buono scaduto (F9)")));
    QCOMPARE(w->lblStato->text(), QStringLiteral("Scaduto, non incassato"));
    QVERIFY(w->btnIncassaScaduto->isEnabled() && w->btnNonIncassare->isEnabled());
    QCOMPARE(SchedeProva::contenuto(archivio()), archivioPrima);
    QVERIFY(!QFile::exists(registro()));

    // The keys are sent to the text field, not to the buttons: they must work while the focus
    // stays where the scanner types.
    if (atto == QLatin1String("F9"))
        QTest::keyClick(w->txtLettura, Qt::Key_F9);
    else if (atto == QLatin1String("F8"))
        QTest::keyClick(w->txtLettura, Qt::Key_F8);
    else
        QTest::mouseClick(w->findChild<QPushButton *>(atto), Qt::LeftButton);
    QVERIFY(!w->decisioneInSospeso());
    QVERIFY(!w->btnIncassaScaduto->isEnabled() && !w->btnNonIncassare->isEnabled());
    // Leaving the voucher uncashed does not count as a positive result, although the decision was
    // carried out.
    QCOMPARE(w->esitoPositivo(), incassato);
    QCOMPARE(record(3)[TScheda::Incassato], incassato ? incassatoSi() : incassatoNo());
    QCOMPARE(QFile::exists(registro()), incassato);
    if (!incassato) {
        QCOMPARE(SchedeProva::contenuto(archivio()), archivioPrima);
        QCOMPARE(w->lblEsito->text(), QStringLiteral("Il buono pasto n. 103 non \u00E8 stato incassato."));
    }
    QCOMPARE(w->incassati(), incassato ? 1 : 0);
    QVERIFY(ui->boxes.isEmpty());
    // A mouse click could leave the focus on the button, and the next scan would then be typed
    // there; the field must have it back.
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->txtLettura));
}

void TestIncassa::scannerNeverAnswersAQuestion_data()
{
    QTest::addColumn<QString>("decisione");
    QTest::newRow("then cash the expired one") << "incassa";
    QTest::newRow("then leave the expired one") << "lascia";
    QTest::newRow("expired cashed by the window's choice") << "sempre";
}

// A hand scanner reads two vouchers back to back, the first expired: it
// types text, Return, text, Return into whatever has the focus, without
// waiting. Should a message box open, the keys that follow go to it and the
// Return presses its default button; the stream below plays that out.
void TestIncassa::scannerNeverAnswersAQuestion()
{
    QFETCH(QString, decisione);
    // With the box ticked the window cashes expired vouchers without asking, so neither reading
    // should have to wait.
    if (decisione == QLatin1String("sempre"))
        QTest::mouseClick(w->chkIncassaScaduti, Qt::LeftButton);
    QCOMPARE(w->chkIncassaScaduti->isChecked(), decisione == QLatin1String("sempre"));
    // Both texts are prepared before the first key is sent, each closed by the Return that a
    // scanner adds.
    const QString flusso = qr(3) + QLatin1Char('\r') + qr(1) + QLatin1Char('\r');
    // The loop and the box handler share this index. If a box opened on the first Return, the
    // handler would find the next Return, note the text between the two as swallowed, and move the
    // index there. The loop would then resume after it, as if those keys had gone to the box.
    int i = 0;
    QStringList presiDaUnaFinestra;
    ui->onBox([&](const ScriptedUi::Box &box) {
        const int invio = int(flusso.indexOf(QLatin1Char('\r'), i + 1));
        presiDaUnaFinestra.append(flusso.mid(i + 1, invio - i - 1));
        i = invio;
        // The box is given its default answer, which is what the scanner's Return would have
        // pressed.
        ui->answer(box.preset);
    });
    for (; i < flusso.size(); ++i) {
        // The focus is looked up again for every key, because any key may have moved it and the
        // scanner would follow without noticing.
        QWidget *fuoco = QApplication::focusWidget();
        QVERIFY(fuoco);
        if (flusso[i] == QLatin1Char('\r'))
            QTest::keyClick(fuoco, Qt::Key_Return);
        else
            QTest::keyClicks(fuoco, QString(flusso[i]));
    }
    // Both lists must be empty: no box opened, and no part of the stream was taken by one.
    QVERIFY2(ui->boxes.isEmpty(), qPrintable(ui->lastText()));
    QVERIFY2(presiDaUnaFinestra.isEmpty(), qPrintable(presiDaUnaFinestra.join(QLatin1Char('\n'))));
    QVERIFY(w->txtLettura->text().isEmpty());

    if (decisione == QLatin1String("sempre")) {
        // Both cashed, in the order read.
        QVERIFY(!w->decisioneInSospeso());
        QCOMPARE(record(3)[TScheda::Incassato], incassatoSi());
        QCOMPARE(record(1)[TScheda::Incassato], incassatoSi());
        const QStringList righe = QString::fromUtf8(SchedeProva::contenuto(registro()))
                                      .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // One opening line and two entries. Sections 2 to 3 of an entry are position and number,
        // which shows that the expired voucher was logged before the good one.
        QCOMPARE(righe.size(), 3);
        QCOMPARE(righe[1].section(QLatin1Char(';'), 2, 3), QStringLiteral("3;103"));
        QCOMPARE(righe[2].section(QLatin1Char(';'), 2, 3), QStringLiteral("1;101"));
        QCOMPARE(w->incassati(), 2);
        return;
    }
    // The expired one waits; the second scan waits behind it, and says so.
    QVERIFY(w->decisioneInSospeso());
    // The good voucher is held back too, although it needs no decision, so neither record changes
    // and no log appears until the first one is settled.
    QCOMPARE(w->inAttesa(), 1);
    QVERIFY2(w->lblEsito->text().contains(QStringLiteral("1 lettura in attesa")), qPrintable(w->lblEsito->text()));
    QCOMPARE(record(3)[TScheda::Incassato], incassatoNo());
    QCOMPARE(record(1)[TScheda::Incassato], incassatoNo());
    QVERIFY(!QFile::exists(registro()));

    // Either answer must release the waiting scan. The checks follow the click without any wait,
    // so the queue has to be worked off by the time the click returns.
    QTest::mouseClick(decisione == QLatin1String("incassa") ? w->btnIncassaScaduto : w->btnNonIncassare,
                      Qt::LeftButton);
    QVERIFY(!w->decisioneInSospeso());
    QCOMPARE(w->inAttesa(), 0);
    QCOMPARE(record(3)[TScheda::Incassato], decisione == QLatin1String("incassa") ? incassatoSi() : incassatoNo());
    // The scan that waited is cashed, and shown as the last one read.
    QCOMPARE(record(1)[TScheda::Incassato], incassatoSi());
    QVERIFY2(w->esitoPositivo(), qPrintable(w->lblEsito->text()));
    QCOMPARE(w->lblNumero->text(), QStringLiteral("101"));
    // Cashing the expired voucher makes two with the one that waited; leaving it makes one.
    QCOMPARE(w->incassati(), decisione == QLatin1String("incassa") ? 2 : 1);
    QVERIFY(ui->boxes.isEmpty());
}

// Esc, the Close button or the title bar while a decision waits: the window
// stays open and says why.
void TestIncassa::closingWaitsForTheDecision()
{
    scan(qr(3));
    // This scan has to wait behind the expired voucher. Closing now would lose it, which is what
    // the rest of the test guards against.
    scan(qr(4));
    QTest::keyClick(w->txtLettura, Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QTest::mouseClick(w->btnChiudi, Qt::LeftButton);
    QVERIFY(w->isVisible());
    // QWidget::close returns false when the window declines to close; this is the same path as the
    // title bar.
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QVERIFY2(w->lblEsito->text().contains(QStringLiteral("Prima di chiudere")), qPrintable(w->lblEsito->text()));
    // The number in brackets is the count of scans waiting, here the one for record 4.
    QVERIFY(w->lblEsito->text().contains(QStringLiteral("(1)")));
    QCOMPARE(w->inAttesa(), 1);
    // Refusing the expired voucher lets the scan of record 4 through, and with nothing pending the
    // same button now closes the window.
    QTest::keyClick(w->txtLettura, Qt::Key_F8);
    QCOMPARE(record(4)[TScheda::Incassato], incassatoSi());
    QTest::mouseClick(w->btnChiudi, Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QVERIFY(ui->boxes.isEmpty());
}

void TestIncassa::scansAsScannersTypeThem_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("QR, lower case") << "qr lower";
    QTest::newRow("QR, Caps Lock") << "qr caps";
    QTest::newRow("typed, blank for the hyphen") << "blank";
    QTest::newRow("typed, lower case, blanks around the hyphen") << "blanks";
    QTest::newRow("typed, Caps Lock, blank for the hyphen") << "caps";
}

// A scanner or keyboard with Caps Lock on swaps the case of every letter; a
// person types a blank for the hyphen. The voucher is found all the same.
void TestIncassa::scansAsScannersTypeThem()
{
    QFETCH(QString, caso);
    // Digits, blanks and separators have no case and pass unchanged: "Mensa 101" becomes "mENSA
    // 101".
    auto scambia = [](QString t) {
        for (QChar &c : t)
            c = c.isUpper() ? c.toLower() : c.toUpper();
        return t;
    };
    // The replacements below work on copies, written QString(c), because replace alters the string
    // it is called on.
    const QString c = CodiceVerifica::perLettura(codice(5));
    QString testo;
    // The typed cases aim at record 5, the second voucher with number 101, so the code must
    // survive the altered spelling to pick the right one. The QR cases move to record 1.
    int posizione = 5;
    if (caso == QLatin1String("qr lower")) {
        testo = qr(1).toLower();
        posizione = 1;
    } else if (caso == QLatin1String("qr caps")) {
        testo = scambia(qr(1));
        posizione = 1;
    } else if (caso == QLatin1String("blank"))
        testo = QStringLiteral("101 ") + QString(c).replace(QLatin1Char('-'), QLatin1Char(' '));
    else if (caso == QLatin1String("blanks"))
        testo = QStringLiteral("  101   ") + QString(c).replace(QLatin1Char('-'), QStringLiteral(" - ")).toLower()
                + QStringLiteral("  ");
    else
        testo = scambia(QStringLiteral("101 ") + QString(c).replace(QLatin1Char('-'), QLatin1Char(' ')));
    scan(testo);
    QVERIFY2(w->esitoPositivo(), qPrintable(testo + QStringLiteral(": ") + w->lblEsito->text()));
    QCOMPARE(record(posizione)[TScheda::Incassato], incassatoSi());
    // The other voucher with number 101 must stay uncashed.
    QCOMPARE(record(posizione == 1 ? 5 : 1)[TScheda::Incassato], incassatoNo());
}

void TestIncassa::logShowsItPaid_data()
{
    QTest::addColumn<bool>("qrCode");
    QTest::newRow("scanned") << true;
    QTest::newRow("typed") << false;
}

// The record says not cashed (an older copy of the archive, a hand edit),
// but the log shows the voucher paid: it is not paid again.
void TestIncassa::logShowsItPaid()
{
    QFETCH(bool, qrCode);
    // The entries are written after init has already opened the window, so the window must take
    // account of log lines added since then. Position, number and value are those of record 1,
    // which the archive still shows as not cashed.
    RegistroIncassi::registra(QStringLiteral("Mensa"), QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7)), 1,
                              QStringLiteral("101"), QStringLiteral("7,50"));
    // The same number at another position is another voucher.
    RegistroIncassi::registra(QStringLiteral("Mensa"), QDateTime(QDate(2026, 3, 9), QTime(8, 6, 0)), 4,
                              QStringLiteral("999"), QStringLiteral("8"));
    // The copies are taken after the two entries above, so that the comparison shows only what the
    // scan does.
    const QByteArray archivioPrima = SchedeProva::contenuto(archivio());
    const QByteArray registroPrima = SchedeProva::contenuto(registro());
    scan(qrCode ? qr(1) : QStringLiteral("101 ") + codice(1));
    QVERIFY(!w->esitoPositivo());
    // The message takes its date and time from the log entry, down to the minute: 08:05:07 is
    // shown as 08:05.
    QCOMPARE(w->lblEsito->text(), QStringLiteral("Attenzione: il buono pasto n. 101 risulta gi\u00E0 incassato il "
                                                 "09/03/2026 alle 08:05 secondo il registro degli incassi."));
    QCOMPARE(SchedeProva::contenuto(archivio()), archivioPrima);
    QCOMPARE(SchedeProva::contenuto(registro()), registroPrima);
    QCOMPARE(w->incassati(), 0);
    // The log has an entry for position 4, but with number 999, while record 4 bears number 104. A
    // matching position alone does not make a voucher paid, so this one is cashed.
    scan(qr(4));
    QVERIFY2(w->esitoPositivo(), qPrintable(w->lblEsito->text()));
    QVERIFY(ui->boxes.isEmpty());
}

// Another workstation (another process) saves the record while the expired
// voucher waits for a decision: its save stands, the cashing is refused.
void TestIncassa::recordChangedMeanwhileIsNotOverwritten()
{
    scan(qr(3));
    QVERIFY(w->decisioneInSospeso());
    // The helper program must lie beside the test executable. It is given the file, the position,
    // the field and the new text. The call blocks until the helper ends, so the record is already
    // changed when the button is clicked; a helper that cannot start gives a nonzero result and
    // fails the next check.
    const int exitCode = QProcess::execute(
        QCoreApplication::applicationDirPath() + QStringLiteral("/helper_riscrivi"),
        {archivio(), QStringLiteral("3"), QString::number(TScheda::Note), QStringLiteral("Salvata altrove")});
    QCOMPARE(exitCode, 0);
    QTest::mouseClick(w->btnIncassaScaduto, Qt::LeftButton);
    QVERIFY(!w->esitoPositivo());
    QVERIFY2(w->lblEsito->text().contains(QStringLiteral("modificata da un'altra postazione")),
             qPrintable(w->lblEsito->text()));
    // The record is read again from file: the other save must be intact, and the cashed flag must
    // not have slipped in beside it.
    const TScheda dopo = record(3);
    QCOMPARE(dopo[TScheda::Note], QStringLiteral("Salvata altrove"));
    QCOMPARE(dopo[TScheda::Incassato], incassatoNo());
    // The line logged before the write is taken back.
    QVERIFY(RegistroIncassi::leggi(QStringLiteral("Mensa")).isEmpty());
    // The file that percorsoSospeso names must not be left behind either once the cashing has been
    // refused.
    QVERIFY(!QFile::exists(RegistroIncassi::Sessione::percorsoSospeso(QStringLiteral("Mensa"))));
    QCOMPARE(w->incassati(), 0);
}

// The workstation's card shows the voucher just cashed: an untouched card is
// shown again as written, so that its next save is not told the record
// changed elsewhere; edits in progress are left alone.
void TestIncassa::cardShowingTheVoucher_data()
{
    // Position 0 stands for a new card that has no record yet. The column aggiornata tells whether
    // the window must show the card again.
    QTest::addColumn<int>("posizioneMostrata");
    QTest::addColumn<int>("campoModificato"); // -1: none
    QTest::addColumn<bool>("aggiornata");
    QTest::newRow("untouched card") << 1 << -1 << true;
    QTest::newRow("note edited") << 1 << int(TScheda::Note) << false;
    // The card already says cashed, the same value the scan will write, yet it differs from the
    // record as it was before the scan. It counts as an edit and is left alone.
    QTest::newRow("box ticked on the card") << 1 << int(TScheda::Incassato) << false;
    QTest::newRow("another record") << 4 << -1 << false;
    QTest::newRow("new card") << 0 << -1 << false;
}

void TestIncassa::cardShowingTheVoucher()
{
    QFETCH(int, posizioneMostrata);
    QFETCH(int, campoModificato);
    QFETCH(bool, aggiornata);
    if (posizioneMostrata > 0) {
        // The card is filled with texts as displayed, not as stored, so an untouched card has to
        // be recognised through that conversion. The loop stops before Incassato, which is set by
        // itself; records 1 and 4, the ones shown here, are both not cashed.
        const TScheda letta = record(posizioneMostrata);
        for (int f = 0; f < TScheda::Incassato; ++f)
            postazione->schedaAttuale[f] = RegoleScheda::testoDaMostrare(letta[f]);
        postazione->schedaAttuale[TScheda::Incassato] = incassatoNo();
    }
    postazione->posizioneCorrente = posizioneMostrata;
    // The cashed field gets its own value, because the generic text used for the other fields
    // would not be a valid state for it. With -1 neither branch runs and the card stays as loaded.
    if (campoModificato == TScheda::Incassato)
        postazione->schedaAttuale[TScheda::Incassato] = incassatoSi();
    else if (campoModificato >= 0)
        postazione->schedaAttuale[campoModificato] = QStringLiteral("Modificata sulla scheda");

    scan(qr(1));
    QVERIFY2(w->esitoPositivo(), qPrintable(w->lblEsito->text()));
    if (!aggiornata) {
        // The fake workstation collects in mostrate the cards it is asked to show; an empty list
        // means that the user's card was not replaced.
        QVERIFY(postazione->mostrate.isEmpty());
        return;
    }
    QCOMPARE(postazione->mostrate.size(), 1);
    QCOMPARE(postazione->mostrate[0].second, 1);
    // The encoded forms compare the whole record with the one on file, not just the cashed flag: a
    // single differing field would make the next save from the card look like a conflict.
    QCOMPARE(postazione->mostrate[0].first.encode(), record(1).encode());
    QCOMPARE(postazione->mostrate[0].first[TScheda::Incassato], incassatoSi());
}

void TestIncassa::lostKeyIsReported()
{
    const QString testo = qr(1); // prints with the key: its fingerprint is recorded
    // The key goes missing after the voucher was printed, so the scanned text itself is still
    // genuine.
    QVERIFY(QFile::remove(ChiaveVerifica::fileChiave()));
    const QByteArray archivioPrima = SchedeProva::contenuto(archivio());
    scan(testo);
    QVERIFY(!w->esitoPositivo());
    // The message must name the key file. Without the key the code cannot be checked, and that is
    // a different matter from a forged voucher.
    QVERIFY2(w->lblEsito->text().contains(QStringLiteral("ChiaveVerifica.dat")), qPrintable(w->lblEsito->text()));
    // No new key may be made on the quiet while scanning: codes depend on the key, so vouchers
    // already printed would no longer match.
    QVERIFY(!QFile::exists(ChiaveVerifica::fileChiave()));
    QCOMPARE(SchedeProva::contenuto(archivio()), archivioPrima);
}

// The macro supplies main with the QApplication that widgets need. The include after it brings in
// the moc output, required here because a Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestIncassa)
#include "tst_incassa.moc"
