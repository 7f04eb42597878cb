// The verification code on the printed voucher: read back from the PDF the
// print and the preview produce, with a real QR decoder; the sheet without
// the setting, and every object of the strip with it, exactly as before.
#include "archive/Archivio.h"
#include "platform/ReportPrinting.h"
#include "printing/AnteprimaBiglietto.h"
#include "printing/ModelloBiglietto.h"
#include "printing/StampaBiglietto.h"
#include "support/FakePostazione.h"
#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "verifica/ChiaveVerifica.h"
#include "verifica/CodiceVerifica.h"
#include "verifica/LetturaScansione.h"
#include "verifica/StampaVerifica.h"
#include "workstation/Biglietti.h"
#include "support/SchedeProva.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
constexpr double kDpi = 300;

QString run(const QString &tool, const QStringList &args, bool *ok)
{
    const QString program = QStandardPaths::findExecutable(tool);
    *ok = false;
    if (program.isEmpty())
        return QStringLiteral("%1 is not installed").arg(tool);
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    *ok = p.exitStatus() == QProcess::NormalExit;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page at kDpi, through poppler as a reader of the PDF would see it.
QImage rasterise(const QString &pdf, const QString &folder)
{
    bool ok = false;
    const QString base = folder + QStringLiteral("/page");
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, base},
        &ok);
    return QImage(base + QStringLiteral(".png"));
}

QRect pixels(const QRectF &mm)
{
    const double k = kDpi / 25.4;
    return QRect(int(mm.left() * k), int(mm.top() * k), int(mm.width() * k), int(mm.height() * k));
}

// What zbarimg decodes in an area of the page, in mm.
QString decode(const QImage &page, const QRectF &mm, const QString &folder)
{
    const QString png = folder + QStringLiteral("/crop.png");
    page.copy(pixels(mm)).save(png);
    bool ok = false;
    const QString out = run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"),
                                                        QStringLiteral("-Sdisable"), QStringLiteral("-Sqrcode.enable"),
                                                        png},
                            &ok);
    return out.trimmed();
}

// Words of the PDF with their boxes, as "word@x,y,x,y".
QStringList words(const QString &pdf)
{
    bool ok = false;
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}, &ok);
    QStringList out;
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([^\"]+)\" yMin=\"([^\"]+)\" xMax=\"([^\"]+)\" yMax=\"([^\"]+)\">([^<]*)</word>"));
    auto it = word.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        out << m.captured(5) + QLatin1Char('@') + m.captured(1) + QLatin1Char(',') + m.captured(2)
                   + QLatin1Char(',') + m.captured(3) + QLatin1Char(',') + m.captured(4);
    }
    return out;
}

// The smallest area holding dark pixels inside mm, in mm.
QRectF ink(const QImage &page, const QRectF &mm)
{
    const QRect r = pixels(mm);
    int l = INT_MAX, t = INT_MAX, ri = -1, b = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                l = qMin(l, x);
                t = qMin(t, y);
                ri = qMax(ri, x);
                b = qMax(b, y);
            }
    const double k = kDpi / 25.4;
    return ri < 0 ? QRectF() : QRectF(l / k, t / k, (ri + 1 - l) / k, (b + 1 - t) / k);
}

}

class TestStampaQr : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void qrReadsBackFromPrintAndPreview_data();
    void qrReadsBackFromPrintAndPreview();
    void offLeavesTheSheetAsItWas();
    void onMovesNothingOfTheStrip();
    void unsavedCardIsNotPrintedWithoutCode();
    void editedCardIsPrintedWithCodeOnlyIfItVerifies_data();
    void editedCardIsPrintedWithCodeOnlyIfItVerifies();
    void cardEditedOnTheWorkstation_data();
    void cardEditedOnTheWorkstation();
    void lostKeyAfterPrintingStopsPrinting();

private:
    void setting(bool on);
    QString print(bool preview) { return print(preview, *postazione); }
    QString print(bool preview, Postazione &from);
    // The sheet printed silently, or nothing printed and the user told to
    // save the card first.
    void printedOrToldToSave(const QString &pdf, bool printed);
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TempProgramFolder> folder;
    // The card of record 2, saved, as the workstation hands it over.
    std::unique_ptr<FakePostazione> postazione;
    std::unique_ptr<ScriptedUi> ui;
    QString path;
};

void TestStampaQr::init()
{
    dir = std::make_unique<QTemporaryDir>();
    folder = std::make_unique<TempProgramFolder>();
    postazione = std::make_unique<FakePostazione>();
    ui = std::make_unique<ScriptedUi>();
    Report::setPrinterInstalledOverride(true);
    path = folder->file(QStringLiteral("Mensa Nord.eur"));
    QList<TScheda> schede;
    for (int n = 1; n <= 3; ++n)
        schede.append(SchedeProva::scheda({{TScheda::Dipendente, QStringLiteral("Rossi Mario")},
                                           {TScheda::Numero, QStringLiteral("B-%1").arg(100 + n)},
                                           {TScheda::InizioValidita, QStringLiteral("01/01/2026")},
                                           {TScheda::FineValidita, QStringLiteral("31/12/2026")},
                                           {TScheda::Beneficiario, QStringLiteral("Rossi Mario")},
                                           {TScheda::Valore, QStringLiteral("7,50")},
                                           {TScheda::Luogo, QStringLiteral("Bar Centrale")},
                                           {TScheda::Condizioni, QStringLiteral("Non cumulabile")},
                                           {TScheda::Incassato, incassatoNo()}}));
    SchedeProva::accoda(path, schede);
    postazione->file = path;
    postazione->nome = QStringLiteral("Mensa Nord");
    postazione->schedaAttuale = SchedeProva::leggiScheda(path, 2);
    postazione->posizioneCorrente = 2;
    QImage logo(60, 60, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    postazione->biglietto = {logo,
                             QStringLiteral("B-102"),
                             QStringLiteral("01/01/2026"),
                             QStringLiteral("7,50"),
                             QStringLiteral("Bar Centrale"),
                             QStringLiteral("31/12/2026"),
                             QStringLiteral("Rossi Mario"),
                             QStringLiteral("Non cumulabile")};
}

void TestStampaQr::cleanup()
{
    Report::setPrinterInstalledOverride(std::nullopt);
    ui.reset();
    postazione.reset();
    folder.reset();
    dir.reset();
}

void TestStampaQr::setting(bool on)
{
    QVERIFY(SchedeProva::scriviFile(folder->file(QStringLiteral("Velmora.cfg")),
                                    on ? "[Impostazioni]\r\nCodiceVerifica=1\r\n"
                                       : "[Impostazioni]\r\nCodiceVerifica=0\r\n"));
}

// Prints (or previews) the card through its window into a PDF file.
void TestStampaQr::printedOrToldToSave(const QString &pdf, bool printed)
{
    QCOMPARE(QFile::exists(pdf), printed);
    if (printed) {
        QVERIFY2(ui->boxes.isEmpty(), qPrintable(ui->lastText()));
        return;
    }
    QCOMPARE(ui->boxes.size(), 1);
    QVERIFY2(ui->lastText().contains(QStringLiteral("modifiche non salvate")), qPrintable(ui->lastText()));
}

QString TestStampaQr::print(bool preview, Postazione &from)
{
    static int n = 0;
    const QString pdf = dir->filePath(QStringLiteral("sheet%1.pdf").arg(++n));
    std::unique_ptr<FinestraBiglietto> w;
    if (preview) {
        ui->previewPdfPath = pdf;
        w = std::make_unique<TfrmAnteprimaBiglietto>(nullptr, from);
    } else {
        ui->printPdfPath = pdf;
        w = std::make_unique<TfrmStampaBiglietto>(nullptr, from);
    }
    ui->onDialog([&](QDialog *) { QTest::mouseClick(w->btnStampa, Qt::LeftButton); });
    Ui::exec(w.get());
    return pdf;
}

void TestStampaQr::qrReadsBackFromPrintAndPreview_data()
{
    QTest::addColumn<bool>("preview");
    QTest::newRow("print") << false;
    QTest::newRow("preview") << true;
}

void TestStampaQr::qrReadsBackFromPrintAndPreview()
{
    QFETCH(bool, preview);
    setting(true);
    const QString pdf = print(preview);
    QVERIFY2(ui->boxes.isEmpty(), qPrintable(ui->lastText()));
    const QImage page = rasterise(pdf, dir->path());
    QVERIFY2(!page.isNull(), "pdftoppm (poppler-utils) gave no picture of the printed page");

    CodiceVerifica::DatiCodice d;
    d.archivio = QStringLiteral("Mensa Nord");
    d.posizione = 2;
    d.numero = QStringLiteral("B-102");
    d.valore = QStringLiteral("7,50");
    d.fineValidita = QStringLiteral("31/12/2026");
    const QString codice = CodiceVerifica::calcola(ChiaveVerifica::perVerifica(), d);
    const QString atteso = Scansione::testoQr(d.archivio, 2, d.numero, codice);
    QVERIFY(atteso.contains(QStringLiteral("Mensa%20Nord")) || atteso.contains(QStringLiteral("Mensa Nord")));

    for (const QRectF &zona : {StampaVerifica::zonaDipendente(), StampaVerifica::zonaMatrice()}) {
        const QString letto = decode(page, zona.adjusted(-1, -1, 1, 1), dir->path());
        QVERIFY2(!letto.contains(QStringLiteral("not installed")), qPrintable(letto));
        QCOMPARE(letto, atteso);
        // The symbol and its quiet zone: at least 12 mm, nothing dark in the zone.
        const QRectF box(zona.left(), zona.top(), StampaVerifica::kLatoQrMm, StampaVerifica::kLatoQrMm);
        const QRectF simbolo = ink(page, box);
        QVERIFY(simbolo.width() >= 12.0 && simbolo.height() >= 12.0);
        // A finder pattern's top edge is 7 modules of ink.
        const double k = kDpi / 25.4;
        int run = 0;
        for (int x = qRound(simbolo.left() * k); qGray(page.pixel(x, qRound(simbolo.top() * k) + 2)) < 128; ++x)
            ++run;
        const double modulo = run / k / 7.0;
        QVERIFY2(modulo >= 0.3, qPrintable(QString::number(modulo)));
        for (double margine : {simbolo.left() - box.left(), box.right() - simbolo.right(), simbolo.top() - box.top(),
                               box.bottom() - simbolo.bottom()})
            QVERIFY2(margine >= 4 * modulo * 0.9, qPrintable(QStringLiteral("quiet zone %1 mm").arg(margine)));
        QVERIFY(!ink(page, QRectF(box.right(), box.top(), 0.9, box.height())).isValid());
    }
    bool ok = false;
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &ok);
    QCOMPARE(text.count(CodiceVerifica::perLettura(codice)), 2);
}

// Without the setting the template is the voucher's 31 objects and nothing is
// drawn below the strip.
void TestStampaQr::offLeavesTheSheetAsItWas()
{
    for (bool writeFile : {false, true}) {
        if (writeFile)
            setting(false);
        else
            QFile::remove(folder->file(QStringLiteral("Velmora.cfg")));
        Report::Template rep = CreaModelloBiglietto();
        StampaVerifica::aggiungiSeRichiesto(rep, {QStringLiteral("Mensa Nord"), 2, QStringLiteral("B-102"),
                                                  QStringLiteral("7,50"), QStringLiteral("31/12/2026")});
        QCOMPARE(rep.objects().size(), 31);
        const QString pdf = print(false);
        const QImage page = rasterise(pdf, dir->path());
        QVERIFY(!page.isNull());
        QVERIFY(!ink(page, QRectF(0, 65, 210, 60)).isValid());
    }
    QVERIFY(!QFile::exists(ChiaveVerifica::fileChiave()));
}

// With the code every word of the sheet keeps its place, and the strip is
// the same picture to the pixel: nothing covered, nothing moved.
void TestStampaQr::onMovesNothingOfTheStrip()
{
    setting(false);
    const QString off = print(false);
    setting(true);
    const QString on = print(false);
    const QStringList wordsOff = words(off);
    const QStringList wordsOn = words(on);
    QVERIFY2(wordsOff.size() > 20, "pdftotext (poppler-utils) read no words");
    for (const QString &w : wordsOff)
        QVERIFY2(wordsOn.contains(w), qPrintable(w));
    QVERIFY(wordsOn.size() > wordsOff.size());

    const QImage pageOff = rasterise(off, dir->path());
    const QImage pageOn = rasterise(on, dir->path());
    const QRect strip = pixels(QRectF(0, 0, 210, 64.6));
    QVERIFY(pageOff.copy(strip) == pageOn.copy(strip));
}

void TestStampaQr::unsavedCardIsNotPrintedWithoutCode()
{
    setting(true);
    postazione->posizioneCorrente = 0;
    const QString pdf = print(false);
    QCOMPARE(ui->boxes.size(), 1);
    QVERIFY2(ui->lastText().contains(QStringLiteral("non \u00E8 ancora stato salvato")), qPrintable(ui->lastText()));
    QVERIFY(!QFile::exists(pdf));
}

void TestStampaQr::editedCardIsPrintedWithCodeOnlyIfItVerifies_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("printed");
    QTest::newRow("value") << "valore" << QStringLiteral("9,50") << false;
    QTest::newRow("number") << "numero" << QStringLiteral("B-999") << false;
    QTest::newRow("last day") << "fineValidita" << QStringLiteral("31/01/2027") << false;
    // Texts of the sheet the code is not made from leave it valid.
    QTest::newRow("beneficiary") << "beneficiario" << QStringLiteral("Bianchi Anna") << true;
    QTest::newRow("place") << "luogo" << QStringLiteral("Trattoria Nord") << true;
}

// The code names the saved record: a sheet whose number, value or last day
// was edited and not saved would carry a code that no cashing accepts.
void TestStampaQr::editedCardIsPrintedWithCodeOnlyIfItVerifies()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, printed);
    setting(true);
    DatiBiglietto &b = postazione->biglietto;
    const QHash<QString, QString *> texts = {{"valore", &b.valore}, {"numero", &b.numero},
                                             {"fineValidita", &b.fineValidita}, {"beneficiario", &b.beneficiario},
                                             {"luogo", &b.luogo}};
    QVERIFY(texts.value(field));
    *texts.value(field) = text;
    const QString pdf = print(false);
    printedOrToldToSave(pdf, printed);
}

void TestStampaQr::cardEditedOnTheWorkstation_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("printed");
    QTest::newRow("value") << int(TScheda::Valore) << QStringLiteral("9,50") << false;
    QTest::newRow("employee") << int(TScheda::Dipendente) << QStringLiteral("Bianchi Anna") << true;
    QTest::newRow("same number, blanks around") << int(TScheda::Numero) << QStringLiteral(" B-102 ") << true;
}

// End to end through the real workstation, whose card the user edits: an
// edit reaches the code, one the sheet does not show or blanks around the
// number do not.
void TestStampaQr::cardEditedOnTheWorkstation()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(bool, printed);
    setting(true);
    PageWindowsFixture pages;
    TfrmBiglietti *ws = pages.windows().frmBiglietti;
    ws->lblFile->setText(path);
    ws->lblNome->setText(QStringLiteral("Mensa Nord"));
    ws->MostraScheda(SchedeProva::leggiScheda(path, 2), 2);
    ws->edit(field)->setText(text);
    const QString pdf = print(false, *ws);
    printedOrToldToSave(pdf, printed);
}

void TestStampaQr::lostKeyAfterPrintingStopsPrinting()
{
    setting(true);
    QVERIFY(QFile::exists(print(false)));
    QVERIFY(QFile::remove(ChiaveVerifica::fileChiave()));
    const QString pdf = print(true);
    QCOMPARE(ui->boxes.size(), 1);
    QVERIFY2(ui->lastText().contains(QStringLiteral("ChiaveVerifica.dat")), qPrintable(ui->lastText()));
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(!QFile::exists(ChiaveVerifica::fileChiave()));
}

QTEST_MAIN(TestStampaQr)
#include "tst_stampaqr.moc"
