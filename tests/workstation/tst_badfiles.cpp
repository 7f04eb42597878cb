// The workstation in front of files it did not write: logo files that are not
// pictures, an archive of junk bytes, a defaults file edited by hand.
#include "WorkstationTest.h"

#include "archive/LogoStore.h"
#include "text/Cp1252.h"
#include "text/IniProfile.h"
#include "text/TextRules.h"
#include "support/SchedeProva.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>

namespace {
QImage picture()
{
    QImage image(160, 160, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setBrush(QColor(20, 120, 40));
    p.drawEllipse(10, 10, 140, 140);
    return image;
}

QByteArray encoded(const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(picture());
    return bytes;
}

// A JPEG whose frame header claims 65500 x 65500 pixels.
QByteArray jpegClaimingHugeSize()
{
    QByteArray bytes = encoded("jpg");
    const int sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        return QByteArray();
    for (int at : {sof + 5, sof + 7}) {
        bytes[at] = char(0xFF);
        bytes[at + 1] = char(0xDC);
    }
    return bytes;
}

// A BMP whose header claims 60000 x 60000 pixels and carries none.
QByteArray bmpClaimingHugeSize()
{
    QByteArray bytes = encoded("bmp").left(54);
    auto put32 = [&bytes](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put32(18, 60000);
    put32(22, 60000);
    return bytes;
}

}

class TestBadFilesWorkstation : public QObject
{
    Q_OBJECT
private slots:
    void storedLogo_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray jpeg = encoded("jpg");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("random bytes") << SchedeProva::casuali(20000, 4);
        QTest::newRow("JPEG start then junk") << jpeg.left(2) + SchedeProva::casuali(5000, 5);
        QTest::newRow("JPEG headers only") << jpeg.left(jpeg.indexOf(QByteArray("\xFF\xDA", 2)) + 2);
        QTest::newRow("JPEG cut in half") << jpeg.left(jpeg.size() / 2);
        QTest::newRow("JPEG claiming 65500 x 65500") << jpegClaimingHugeSize();
        QTest::newRow("text") << QByteArray("[Dati Buono]\r\nValore=7,50\r\n");
    }
    // Opening the archive and showing record 1 both fall back on the blank logo.
    void storedLogo()
    {
        QFETCH(QByteArray, bytes);
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(1));
        QVERIFY(QDir().mkpath(LogoStore::folder()));
        QVERIFY(SchedeProva::scriviFile(LogoStore::fileFor(QStringLiteral("Mensa"), QStringLiteral("1")), bytes));
        t.w->imgFoto->setImage(picture());
        t.open();
        QCOMPARE(t.w->imgFoto->image(), t.w->imgBianco->image());
        t.w->imgFoto->setImage(picture());
        t.w->cmdPrimo->click();
        QCOMPARE(t.w->lblPosizione->text(), QStringLiteral("1"));
        QCOMPARE(t.w->imgFoto->image(), t.w->imgBianco->image());
        QVERIFY(t.ui.boxes.isEmpty());
    }

    // The control case: a whole JPEG is shown.
    void storedLogoWhole()
    {
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(1));
        QVERIFY(QDir().mkpath(LogoStore::folder()));
        QVERIFY(
            SchedeProva::scriviFile(LogoStore::fileFor(QStringLiteral("Mensa"), QStringLiteral("1")), encoded("jpg")));
        t.open();
        QCOMPARE(t.w->imgFoto->image().size(), QSize(160, 160));
        QVERIFY(t.w->imgFoto->image() != t.w->imgBianco->image());
    }

    void pickedPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray jpeg = encoded("jpg");
        const QByteArray bmp = encoded("bmp");
        QTest::newRow("random .jpg") << "logo.jpg" << SchedeProva::casuali(8000, 6);
        QTest::newRow("random .bmp") << "logo.bmp" << SchedeProva::casuali(8000, 7);
        QTest::newRow("empty .bmp") << "logo.bmp" << QByteArray();
        QTest::newRow("JPEG cut in half") << "logo.jpg" << jpeg.left(jpeg.size() / 2);
        QTest::newRow("JPEG claiming 65500 x 65500") << "logo.jpeg" << jpegClaimingHugeSize();
        QTest::newRow("BMP cut in half") << "logo.bmp" << bmp.left(bmp.size() / 2);
        QTest::newRow("BMP claiming 60000 x 60000") << "logo.bmp" << bmpClaimingHugeSize();
        const QByteArray png = encoded("png");
        const qsizetype end = png.indexOf("IEND") - 4;
        QTest::newRow("PNG with a chunk claiming 2 GB")
            << "logo.png" << png.left(end) + QByteArray("\x7a\x00\x00\x26tEXt", 8) + png.mid(end);
        QTest::newRow("BMP bytes named .jpg") << "logo.jpg" << SchedeProva::casuali(2, 8) + bmp.mid(2);
    }
    // A picked file that does not decode leaves the blank logo in the square.
    void pickedPicture()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(0));
        t.open();
        const QString path = t.folder.file(name);
        QVERIFY(SchedeProva::scriviFile(path, bytes));
        t.w->imgFoto->setImage(picture());
        t.ui.fileAnswer = path;
        QTest::mouseClick(t.w->imgFoto, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
        QVERIFY(!t.ui.fileTitle.isEmpty());
        QCOMPARE(t.w->imgFoto->image(), t.w->imgBianco->image());
        // The user is told the picture cannot be used.
        QCOMPARE(t.ui.boxes.size(), 1);
        QCOMPARE(t.ui.boxes.first().kind, Ui::BoxKind::Warning);
    }

    // An archive of junk bytes with a broken tail: every whole record shows,
    // trimmed, whole and with blanks for control characters, and the tail is
    // never reached.
    void junkArchiveBrowses()
    {
        WorkstationTest t;
        const QByteArray junk = SchedeProva::casuali(3 * TScheda::kSize + 700, 12);
        QVERIFY(SchedeProva::scriviFile(t.archivePath(), junk));
        t.open();
        TfrmBiglietti *w = t.w;
        QLineEdit *const edits[12] = {w->txtAcquirente, w->txtVia,    w->txtCitta,  w->txtCel,
                                      w->txtNum,        w->txtPrezzo, w->txtSpettatore, w->txtPosto,
                                      w->txtEvento,     w->txtLuogo,  w->txtScritta, w->txtNote};
        for (int n : {1, 2, 3, 3}) {
            w->cmdAvanti->click();
            QCOMPARE(w->lblPosizione->text(), QString::number(qMin(n, 3)));
            const TScheda s = TScheda::decode(junk.constData() + (n - 1) * TScheda::kSize);
            for (int f = 0; f < 12; ++f)
                QCOMPARE(edits[f]->text(), TextRules::trimmed(TextRules::blankControls(s[f])));
        }
        w->cmdUltimo->click();
        QCOMPARE(w->lblPosizione->text(), QStringLiteral("3"));
        QVERIFY(t.ui.boxes.isEmpty());
    }

    // Junk, a key given twice and a value of megabytes in the defaults file:
    // the first key counts, long values show as far as the file format reads
    // them, and closing writes the five keys while every other line stays as
    // it was.
    void junkDefaultsFile()
    {
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(0));
        QByteArray junk = SchedeProva::casuali(700, 21);
        junk.replace('\r', 'r').replace('\n', 'n').replace('[', '(');
        const QByteArray huge(3 << 20, 'L');
        const QByteArray content = junk + "\r\n[Dati Buono]\r\n" + junk + "\r\nValore=7,50\r\nValore=9,00\r\nLuogo="
                                   + huge + "\r\nInizio=" + QByteArray(1, '\0') + "01/09/2024\r\n" + junk;
        const QString ini = t.folder.file(QStringLiteral("Mensa.ini"));
        QVERIFY(SchedeProva::scriviFile(ini, content));
        t.open();
        QCOMPARE(t.w->txtEvento->text(), QStringLiteral("7,50"));
        QCOMPARE(t.w->txtLuogo->text(), QString(IniProfile::kMaxValueLength, QLatin1Char('L')));
        QCOMPARE(t.w->txtPrezzo->text(), QStringLiteral("01/09/2024"));
        QVERIFY(t.w->txtSpettatore->text().isEmpty());
        QVERIFY(t.ui.boxes.isEmpty());

        t.w->close();
        QVERIFY(t.ui.boxes.isEmpty());
        const QByteArray after = SchedeProva::contenuto(ini);
        QVERIFY(after.startsWith(junk + "\r\n[Dati Buono]\r\n" + junk + "\r\nValore=7,50\r\nValore=9,00\r\n"));
        QVERIFY(after.contains("\r\nLuogo=" + QByteArray(IniProfile::kMaxValueLength, 'L') + "\r\n"));
        QVERIFY(after.contains("\r\nInizio=01/09/2024\r\n"));
        QVERIFY(after.contains("\r\nScadenza=\r\n"));
        QVERIFY(after.contains("\r\n" + junk + "\r\n"));
    }
};

QTEST_MAIN(TestBadFilesWorkstation)
#include "tst_badfiles.moc"
