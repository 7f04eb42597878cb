// The "Incassa buoni" window driven offscreen as a hand scanner or a person
// would: text typed into its field and Enter.
#include "archive/Archivio.h"
#include "core/RegoleScheda.h"
#include "support/FakePostazione.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "verifica/ChiaveVerifica.h"
#include "verifica/CodiceVerifica.h"
#include "verifica/IncassaBuoni.h"
#include "verifica/LetturaScansione.h"
#include "verifica/RegistroIncassi.h"
#include "support/SchedeProva.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

#include <memory>

namespace {
QString data(int giorni) { return QDate::currentDate().addDays(giorni).toString(QStringLiteral("dd/MM/yyyy")); }

}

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
    void expiredAsksFirst_data();
    void expiredAsksFirst();
    void recordChangedMeanwhileIsNotOverwritten();
    void cardShowingTheVoucher_data();
    void cardShowingTheVoucher();
    void lostKeyIsReported();

private:
    TScheda record(int n) const;
    QString codice(int posizione) const;
    QString qr(int posizione) const;
    void scan(const QString &text, bool typed = true);
    QString archivio() const { return folder->file(QStringLiteral("Mensa.eur")); }
    QString registro() const { return RegistroIncassi::percorso(QStringLiteral("Mensa")); }

    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<FakePostazione> postazione;
    std::unique_ptr<ScriptedUi> ui;
    std::unique_ptr<TfrmIncassaBuoni> w;
};

// 1 good, 2 cashed, 3 expired, 4 good, 5 good with the number of 1.
void TestIncassa::init()
{
    folder = std::make_unique<TempProgramFolder>();
    postazione = std::make_unique<FakePostazione>();
    ui = std::make_unique<ScriptedUi>();
    const struct { const char *numero; int scade; bool incassato; const char *valore; } schede[] = {
        {"101", 30, false, "7,50"}, {"102", 30, true, "7,50"}, {"103", -1, false, "5,29"},
        {"104", 0, false, "8"}, {"101", 60, false, "10,00"}};
    QList<TScheda> righe;
    for (const auto &s : schede)
        righe.append(SchedeProva::numerata(righe.size() + 1,
                                           {{TScheda::Numero, QString::fromLatin1(s.numero)},
                                            {TScheda::InizioValidita, data(-100)},
                                            {TScheda::FineValidita, data(s.scade)},
                                            {TScheda::Valore, QString::fromLatin1(s.valore)},
                                            {TScheda::Incassato, s.incassato ? incassatoSi() : incassatoNo()}}));
    SchedeProva::accoda(archivio(), righe);
    postazione->file = archivio();
    postazione->nome = QStringLiteral("Mensa");
    w = std::make_unique<TfrmIncassaBuoni>(nullptr, *postazione);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TestIncassa::cleanup()
{
    w.reset();
    ui.reset();
    postazione.reset();
    folder.reset();
}

TScheda TestIncassa::record(int n) const
{
    TArchivio a;
    a.Apri(archivio());
    const TScheda s = a.LeggiScheda(n);
    a.Chiudi();
    return s;
}

QString TestIncassa::codice(int posizione) const
{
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
    return Scansione::testoQr(QStringLiteral("Mensa"), posizione, record(posizione)[TScheda::Numero],
                              codice(posizione));
}

// Keys as a scanner sends them; texts no keyboard types are put in whole.
void TestIncassa::scan(const QString &text, bool typed)
{
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->txtLettura));
    if (typed)
        QTest::keyClicks(w->txtLettura, text);
    else
        w->txtLettura->setText(text);
    QTest::keyClick(w->txtLettura, Qt::Key_Return);
    QVERIFY(w->txtLettura->text().isEmpty());
    QVERIFY(w->isVisible());
}

void TestIncassa::scannedVoucherIsCashedAndLogged()
{
    const QString testo = qr(1);
    const QDateTime prima = QDateTime::currentDateTime();
    scan(testo);
    QVERIFY2(w->esitoPositivo(), qPrintable(w->lblEsito->text()));
    QVERIFY(w->lblEsito->text().contains(QStringLiteral("incassato")));
    QCOMPARE(record(1)[TScheda::Incassato], incassatoSi());
    QCOMPARE(record(5)[TScheda::Incassato], incassatoNo());
    QCOMPARE(w->lblDipendente->text(), QStringLiteral("Dipendente 1"));
    QCOMPARE(w->lblNumero->text(), QStringLiteral("101"));
    QCOMPARE(w->lblValore->text(), QStringLiteral("\u20AC 7,50"));
    QCOMPARE(w->lblStato->text(), QStringLiteral("Incassato"));
    QVERIFY(w->lblSessione->text().contains(QStringLiteral("sessione: 1 ")));
    QVERIFY(w->lblSessione->text().contains(QStringLiteral("\u20AC 7,50")));
    const QStringList righe =
        QString::fromUtf8(SchedeProva::contenuto(registro())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(righe.size(), 2);
    const QStringList campi = righe[1].split(QLatin1Char(';'));
    QCOMPARE(campi.mid(2), QStringList({"1", "101", "7,50"}));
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
    QVERIFY(w->lblSessione->text().contains(QStringLiteral("\u20AC 18,00")));
}

void TestIncassa::refusedScansWriteNothing_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("already cashed") << "cashed" << "gi\u00E0 incassato";
    QTest::newRow("forged code in QR") << "forged" << "contraffatto";
    QTest::newRow("number changed in QR") << "renumbered" << "contraffatto";
    QTest::newRow("wrong code typed") << "typo" << "contraffatto";
    QTest::newRow("unknown number") << "unknown" << "nessun buono pasto con il numero 999";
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
        testo = qr(1).replace(QLatin1Char('|'), QChar(0x1D));
        typed = false;
    } else if (caso == "link")
        testo = QStringLiteral("https://pagamenti.example/voucher?id=101");
    const QByteArray archivioPrima = SchedeProva::contenuto(archivio());
    scan(testo, typed);
    QVERIFY(!w->esitoPositivo());
    QVERIFY2(w->lblEsito->text().contains(messaggio), qPrintable(w->lblEsito->text()));
    QCOMPARE(SchedeProva::contenuto(archivio()), archivioPrima);
    QVERIFY(!QFile::exists(registro()));
    QCOMPARE(w->incassati(), 0);
    QVERIFY(ui->boxes.isEmpty());
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->txtLettura));
}

void TestIncassa::expiredAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestIncassa::expiredAsksFirst()
{
    QFETCH(bool, yes);
    ui->answer(yes ? Ui::Answer::Yes : Ui::Answer::No);
    const QByteArray archivioPrima = SchedeProva::contenuto(archivio());
    scan(qr(3));
    QCOMPARE(ui->boxes.size(), 1);
    QCOMPARE(ui->boxes[0].kind, Ui::BoxKind::Confirmation);
    QVERIFY2(ui->boxes[0].text.contains(QStringLiteral("scaduto il ") + data(-1)), qPrintable(ui->boxes[0].text));
    QCOMPARE(w->esitoPositivo(), yes);
    QCOMPARE(record(3)[TScheda::Incassato], yes ? incassatoSi() : incassatoNo());
    QCOMPARE(QFile::exists(registro()), yes);
    if (!yes) {
        QCOMPARE(SchedeProva::contenuto(archivio()), archivioPrima);
        QVERIFY(w->lblEsito->text().contains(QStringLiteral("scaduto")));
    }
    QCOMPARE(w->incassati(), yes ? 1 : 0);
}

// Another workstation (another process) saves the record while the user is
// asked about the expired voucher: its save stands, the cashing is refused.
void TestIncassa::recordChangedMeanwhileIsNotOverwritten()
{
    const QString testo = qr(3);
    int exitCode = -1;
    ui->onBox([&](const ScriptedUi::Box &) {
        exitCode = QProcess::execute(QCoreApplication::applicationDirPath() + QStringLiteral("/helper_riscrivi"),
                                     {archivio(), QStringLiteral("3"), QString::number(TScheda::Note),
                                      QStringLiteral("Salvata altrove")});
    });
    ui->answer(Ui::Answer::Yes);
    scan(testo);
    QCOMPARE(exitCode, 0);
    QVERIFY(!w->esitoPositivo());
    QVERIFY2(w->lblEsito->text().contains(QStringLiteral("modificata da un'altra postazione")),
             qPrintable(w->lblEsito->text()));
    const TScheda dopo = record(3);
    QCOMPARE(dopo[TScheda::Note], QStringLiteral("Salvata altrove"));
    QCOMPARE(dopo[TScheda::Incassato], incassatoNo());
    QVERIFY(!QFile::exists(registro()));
    QCOMPARE(w->incassati(), 0);
}

// The workstation's card shows the voucher just cashed: an untouched card is
// shown again as written, so that its next save is not told the record
// changed elsewhere; edits in progress are left alone.
void TestIncassa::cardShowingTheVoucher_data()
{
    QTest::addColumn<int>("posizioneMostrata");
    QTest::addColumn<int>("campoModificato"); // -1: none
    QTest::addColumn<bool>("aggiornata");
    QTest::newRow("untouched card") << 1 << -1 << true;
    QTest::newRow("note edited") << 1 << int(TScheda::Note) << false;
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
        const TScheda letta = record(posizioneMostrata);
        for (int f = 0; f < TScheda::Incassato; ++f)
            postazione->schedaAttuale[f] = RegoleScheda::testoDaMostrare(letta[f]);
        postazione->schedaAttuale[TScheda::Incassato] = incassatoNo();
    }
    postazione->posizioneCorrente = posizioneMostrata;
    if (campoModificato == TScheda::Incassato)
        postazione->schedaAttuale[TScheda::Incassato] = incassatoSi();
    else if (campoModificato >= 0)
        postazione->schedaAttuale[campoModificato] = QStringLiteral("Modificata sulla scheda");

    scan(qr(1));
    QVERIFY2(w->esitoPositivo(), qPrintable(w->lblEsito->text()));
    if (!aggiornata) {
        QVERIFY(postazione->mostrate.isEmpty());
        return;
    }
    QCOMPARE(postazione->mostrate.size(), 1);
    QCOMPARE(postazione->mostrate[0].second, 1);
    QCOMPARE(postazione->mostrate[0].first.encode(), record(1).encode());
    QCOMPARE(postazione->mostrate[0].first[TScheda::Incassato], incassatoSi());
}

void TestIncassa::lostKeyIsReported()
{
    const QString testo = qr(1); // prints with the key: its fingerprint is recorded
    QVERIFY(QFile::remove(ChiaveVerifica::fileChiave()));
    const QByteArray archivioPrima = SchedeProva::contenuto(archivio());
    scan(testo);
    QVERIFY(!w->esitoPositivo());
    QVERIFY2(w->lblEsito->text().contains(QStringLiteral("ChiaveVerifica.dat")), qPrintable(w->lblEsito->text()));
    QVERIFY(!QFile::exists(ChiaveVerifica::fileChiave()));
    QCOMPARE(SchedeProva::contenuto(archivio()), archivioPrima);
}

QTEST_MAIN(TestIncassa)
#include "tst_incassa.moc"
