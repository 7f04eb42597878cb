// The verification code on the printed voucher: read back from the PDF the
// print and the preview produce, with a real QR decoder, inside the frames
// that are cut out; the sheet without the setting exactly as before, and
// with it only the logo and three texts of the stub made room.
#include "archive/Archivio.h"
#include "platform_ui/ReportPrinting.h"
#include "printing_ui/AnteprimaBiglietto.h"
#include "printing/ModelloBiglietto.h"
#include "printing_ui/StampaBiglietto.h"
#include "support/FakePostazione.h"
#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"
#include "verifica/CassaBuoni.h"
#include "verifica/ChiaveVerifica.h"
#include "verifica/CodiceVerifica.h"
#include "verifica/LetturaScansione.h"
#include "verifica/StampaVerifica.h"
#include "workstation/Biglietti.h"
#include "support/SchedeProva.h"
#include "archive/ArchivioFile.h"
#include "archive/DepositoArchiviFile.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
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

// What zbarimg decodes in a picture.
QString decodeImage(const QImage &image, const QString &folder)
{
    const QString png = folder + QStringLiteral("/img.png");
    image.save(png);
    bool ok = false;
    return run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                                           QStringLiteral("-Sqrcode.enable"), png},
               &ok)
        .trimmed();
}

// A picture as a phone takes it: turned by 3 degrees, out of focus (a
// Gaussian blur of one pixel), at half the resolution.
QImage comeDaTelefono(const QImage &page)
{
    QImage img = page.convertToFormat(QImage::Format_Grayscale8)
                     .transformed(QTransform().rotate(3), Qt::SmoothTransformation);
    // Corners the turn uncovers are white, as paper around the voucher.
    QImage bianca(img.size(), QImage::Format_Grayscale8);
    bianca.fill(255);
    {
        QImage ruotata = page.convertToFormat(QImage::Format_ARGB32)
                             .transformed(QTransform().rotate(3), Qt::SmoothTransformation);
        QPainter p(&bianca);
        p.drawImage(0, 0, ruotata);
    }
    img = bianca;
    const double k[5] = {0.0545, 0.2442, 0.4026, 0.2442, 0.0545};
    for (int pass = 0; pass < 2; ++pass) {
        QImage out(img.size(), QImage::Format_Grayscale8);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                double v = 0;
                for (int i = -2; i <= 2; ++i) {
                    const int xx = pass == 0 ? qBound(0, x + i, img.width() - 1) : x;
                    const int yy = pass == 1 ? qBound(0, y + i, img.height() - 1) : y;
                    v += k[i + 2] * img.constScanLine(yy)[xx];
                }
                out.scanLine(y)[x] = uchar(qBound(0.0, v, 255.0));
            }
        img = out;
    }
    return img.scaled(img.width() / 2, img.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage rasteriseAt(const QString &pdf, const QString &folder, int dpi)
{
    bool ok = false;
    const QString base = folder + QStringLiteral("/page%1").arg(dpi);
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, base},
        &ok);
    return QImage(base + QStringLiteral(".png"));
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
    void onKeepsTheCodeInsideTheFrames();
    void readsAtLowResolution_data();
    void readsAtLowResolution();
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
    postazione->affidaArchivio(DepositoArchiviFile().archivio(QStringLiteral("Mensa Nord")));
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
    d.identificativo = ChiaveVerifica::identificativo(QStringLiteral("Mensa Nord"));
    QCOMPARE(d.identificativo.size(), 6);
    d.posizione = 2;
    d.numero = QStringLiteral("B-102");
    d.valore = QStringLiteral("7,50");
    d.fineValidita = QStringLiteral("31/12/2026");
    const QString codice = CodiceVerifica::calcola(ChiaveVerifica::perVerifica(), d);
    const QString atteso = CodiceVerifica::testoQr(d.identificativo, 2, codice);

    // Each inside the frame of its part, which is what is cut out and comes back.
    QVERIFY(QRectF(10, 10, 136, 54).contains(StampaVerifica::zonaDipendente()));
    QVERIFY(QRectF(146, 10, 54, 54).contains(StampaVerifica::zonaMatrice()));
    for (const QRectF &zona : {StampaVerifica::zonaDipendente(), StampaVerifica::zonaMatrice()}) {
        const QString letto = decode(page, zona.adjusted(-1, -1, 1, 1), dir->path());
        QVERIFY2(!letto.contains(QStringLiteral("not installed")), qPrintable(letto));
        QCOMPARE(letto, atteso);
        // The symbol and its quiet zone: at least 12 mm, nothing dark around it.
        const QRectF box = zona;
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
            QVERIFY2(margine >= 1.5 * modulo, qPrintable(QStringLiteral("quiet zone %1 mm").arg(margine)));
        QVERIFY(!ink(page, QRectF(box.right(), box.top(), 0.9, box.height())).isValid());
        // Read by the cashing as this voucher.
        ArchivioFile archivio(path, QStringLiteral("Mensa Nord"));
        CassaBuoni cassa(archivio);
        QCOMPARE(cassa.verifica(letto, QDate(2026, 6, 1)).esito, CassaBuoni::Esito::Valido);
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

// With the code nothing is printed outside the frames; the employee part
// beside the logo and the stub below its narrowed texts are the same
// picture to the pixel, and every word of the sheet is still there.
void TestStampaQr::onKeepsTheCodeInsideTheFrames()
{
    setting(false);
    const QString off = print(false);
    setting(true);
    const QString on = print(false);
    const QStringList wordsOff = words(off);
    const QStringList wordsOn = words(on);
    QVERIFY2(wordsOff.size() > 20, "pdftotext (poppler-utils) read no words");
    auto testo = [](const QStringList &w) {
        QStringList t;
        for (const QString &x : w)
            t << x.section(QLatin1Char('@'), 0, 0);
        return t;
    };
    for (const QString &w : testo(wordsOff))
        QVERIFY2(testo(wordsOn).contains(w), qPrintable(w));
    // The employee part's words beside the logo keep their places.
    for (const QString &w : wordsOff)
        if (w.section(QLatin1Char('@'), 1).section(QLatin1Char(','), 0, 0).toDouble() * 25.4 / 72 > 56
            && w.section(QLatin1Char('@'), 1).section(QLatin1Char(','), 0, 0).toDouble() * 25.4 / 72 < 145)
            QVERIFY2(wordsOn.contains(w), qPrintable(w));
    QVERIFY(wordsOn.size() > wordsOff.size());
    for (const QString &w : wordsOn) {
        const QStringList box = w.section(QLatin1Char('@'), 1).split(QLatin1Char(','));
        const QRectF mm(QPointF(box[0].toDouble(), box[1].toDouble()) * 25.4 / 72,
                        QPointF(box[2].toDouble(), box[3].toDouble()) * 25.4 / 72);
        QVERIFY2(QRectF(10, 10, 190, 54).contains(mm), qPrintable(w));
    }

    const QImage pageOff = rasterise(off, dir->path());
    const QImage pageOn = rasterise(on, dir->path());
    QVERIFY(!ink(pageOn, QRectF(0, 64.6, 210, 80)).isValid());
    for (const QRectF &uguale : {QRectF(0, 0, 210, 14.6), QRectF(55.5, 0, 91, 64.6), QRectF(146.5, 32.2, 53.5, 27.6)})
        QVERIFY2(pageOff.copy(pixels(uguale)) == pageOn.copy(pixels(uguale)),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(uguale.left()).arg(uguale.top()).arg(uguale.width()).arg(uguale.height())));
}

// The reading table: the sheet printed for an archive of a short and of a
// 250-character name, rendered at 100, 150, 200 and 300 dpi, as it is and as
// a phone takes it; zbarimg must read both QR codes as printed at every
// resolution, both from every phone picture from 200 dpi, and the employee
// part's from most phone pictures of a 150 dpi scan. The same for the code as it was
// printed before (the archive's name in it, under the frame), for the table.
void TestStampaQr::readsAtLowResolution_data()
{
    QTest::addColumn<int>("lunghezza");
    QTest::newRow("10 characters") << 10;
    QTest::newRow("250 characters") << 250;
}

void TestStampaQr::readsAtLowResolution()
{
    QFETCH(int, lunghezza);
    setting(true);
    QString nome = QStringLiteral("Bar Aurora");
    while (nome.size() < lunghezza)
        nome += QStringLiteral(" Bar Aurora");
    nome = nome.left(lunghezza).trimmed();
    if (nome.size() < lunghezza)
        nome += QLatin1Char('x');
    QCOMPARE(nome.size(), lunghezza);
    const QString lungo = folder->file(nome + QStringLiteral(".eur"));
    QVERIFY(QFile::copy(path, lungo));
    postazione->affidaArchivio(DepositoArchiviFile().archivio(nome));
    postazione->nome = nome;
    const QString pdf = print(false);
    QVERIFY2(ui->boxes.isEmpty(), qPrintable(ui->lastText()));
    if (qEnvironmentVariableIsSet("VELMORA_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("VELMORA_KEEP_PDF") + QString::number(lunghezza) + QStringLiteral(".pdf"));
    const QString id = ChiaveVerifica::identificativo(nome);
    CodiceVerifica::DatiCodice d{QString(), 2, QStringLiteral("B-102"), QStringLiteral("7,50"),
                                 QStringLiteral("31/12/2026"), id};
    const QString codice = CodiceVerifica::calcola(ChiaveVerifica::perVerifica(), d);
    const QString atteso = CodiceVerifica::testoQr(id, 2, codice);
    // The reference beside the codes, whole: every word of it read back.
    QStringList parole;
    for (const QString &w : words(pdf))
        parole << w.section(QLatin1Char('@'), 0, 0);
    for (const QString &w : {QStringLiteral("archivio"), id, QStringLiteral("scheda"), QStringLiteral("2"),
                             id + QStringLiteral("/2")})
        QVERIFY2(parole.contains(w), qPrintable(w + QStringLiteral(" not in ") + parole.join(QLatin1Char(' '))));
    QCOMPARE(parole.count(CodiceVerifica::perLettura(codice)), 2);

    // The code as printed before: the old text in a 20 mm square under the part.
    const QString primaPdf = dir->filePath(QStringLiteral("prima.pdf"));
    {
        Report::Template rep = CreaModelloBiglietto();
        RiempiBiglietto(rep, postazione->biglietto);
        CodiceVerifica::DatiCodice v{nome, 2, QStringLiteral("B-102"), QStringLiteral("7,50"), QStringLiteral("31/12/2026")};
        Report::Object qr = Report::pictureBox(QStringLiteral("imgQr"), QRectF(11, 66, 20, 20));
        qr.picture = StampaVerifica::immagineQr(
            Scansione::testoQr(nome, 2, v.numero, CodiceVerifica::calcola(ChiaveVerifica::perVerifica(), v)));
        rep.add(qr);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(primaPdf);
        Report::paint(printer, Report::prepare(rep));
    }

    const QList<int> risoluzioni{100, 150, 200, 300};
    // A phone is aimed at one code, each time a little differently: the
    // picture takes the code with 3 mm around it, from four starting points
    // a fraction of a module apart.
    const QList<QPointF> mira{{0, 0}, {0.25, 0.5}, {0.5, 0.25}, {0.75, 0.75}};
    QStringList tabella;
    QHash<QString, bool> letti;
    int telefono150Dipendente = 0;
    for (const bool dopo : {false, true}) {
        const QList<QRectF> zone = dopo ? QList<QRectF>{StampaVerifica::zonaDipendente().adjusted(-3, -3, 3, 3),
                                                        StampaVerifica::zonaMatrice().adjusted(-3, -3, 3, 3)}
                                        : QList<QRectF>{QRectF(11, 66, 20, 20).adjusted(-3, -3, 3, 3)};
        const QStringList nomi = dopo ? QStringList{QStringLiteral("employee part"), QStringLiteral("stub")}
                                      : QStringList{QStringLiteral("under the part")};
        tabella << QStringLiteral("%1, name of %2 characters").arg(dopo ? QStringLiteral("after") : QStringLiteral("before")).arg(lunghezza);
        tabella << QStringLiteral("  dpi   code            as printed   phone-like (3 deg, blurred, halved)");
        for (int dpi : risoluzioni) {
            const QImage page = rasteriseAt(dopo ? pdf : primaPdf, dir->path(), dpi);
            QVERIFY2(!page.isNull(), "pdftoppm (poppler-utils) gave no picture");
            const double k = dpi / 25.4;
            auto giusto = [&](const QString &letto) {
                return dopo ? letto == atteso : letto.startsWith(QStringLiteral("VELMORA1|"));
            };
            bool tuttiPiano = true;
            bool tuttiTelefono = true;
            for (int z = 0; z < zone.size(); ++z) {
                const QRectF zona = zone.at(z);
                const QImage parte = page.copy(QRect(int(zona.left() * k), int(zona.top() * k),
                                                     int(zona.width() * k), int(zona.height() * k)));
                const bool piano = giusto(decodeImage(parte, dir->path()));
                int telefono = 0;
                for (const QPointF &m : mira) {
                    const QRectF z2 = zona.translated(m);
                    const QImage presa = page.copy(QRect(int(z2.left() * k), int(z2.top() * k),
                                                         int(z2.width() * k), int(z2.height() * k)));
                    telefono += giusto(decodeImage(comeDaTelefono(presa), dir->path())) ? 1 : 0;
                }
                tuttiPiano = tuttiPiano && piano;
                tuttiTelefono = tuttiTelefono && telefono == int(mira.size());
                tabella << QStringLiteral("  %1   %2 %3          %4 of %5")
                               .arg(dpi, 3)
                               .arg(nomi.at(z), -15)
                               .arg(piano ? QStringLiteral("yes") : QStringLiteral("no "))
                               .arg(telefono)
                               .arg(mira.size());
                if (dopo && dpi == 150 && z == 0)
                    telefono150Dipendente = telefono;
            }
            letti.insert(QStringLiteral("%1 %2 piano").arg(dopo).arg(dpi), tuttiPiano);
            letti.insert(QStringLiteral("%1 %2 telefono").arg(dopo).arg(dpi), tuttiTelefono);
        }
    }
    qInfo("%s", qPrintable(tabella.join(QLatin1Char('\n'))));
    // Both codes as printed at every resolution from 100 dpi, from every
    // phone picture from 200 dpi.
    for (int dpi : risoluzioni) {
        QVERIFY2(letti.value(QStringLiteral("1 %1 piano").arg(dpi)),
                 qPrintable(QStringLiteral("not read as printed at %1 dpi\n").arg(dpi) + tabella.join(QLatin1Char('\n'))));
        if (dpi >= 200)
            QVERIFY2(letti.value(QStringLiteral("1 %1 telefono").arg(dpi)),
                     qPrintable(QStringLiteral("not read from a phone picture at %1 dpi\n").arg(dpi)
                                + tabella.join(QLatin1Char('\n'))));
    }
    // The employee part's code, the one that comes back, from phone
    // pictures of a 150 dpi scan: measured over 42 archives' codes, four
    // pictures each, 165 of the 168 pictures read, at least two of every
    // code's four.
    QVERIFY2(telefono150Dipendente >= 2, qPrintable(tabella.join(QLatin1Char('\n'))));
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
    ws->affidaArchivio(std::make_unique<ArchivioFile>(path, QStringLiteral("Mensa Nord")));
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
