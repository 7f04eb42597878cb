// Pictures picked as a logo, or found in the logo folder, that are huge,
// endless or not pictures at all.
#include "WorkstationTest.h"

#include "archive/LogoStore.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTest>

class TestLogoPicker : public QObject
{
    Q_OBJECT
private slots:
    void pickedPicture_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("usable");
        QTest::newRow("7000 x 7000 JPEG") << "huge" << true;
        QTest::newRow("link to an endless device") << "endless" << false;
        QTest::newRow("file larger than any logo") << "large" << false;
        QTest::newRow("not a picture") << "garbage" << false;
    }
    void pickedPicture()
    {
        QFETCH(QString, kind);
        QFETCH(bool, usable);
        WorkstationTest t;
        t.open();
        const QString file = t.folder.file(QStringLiteral("scelta.jpg"));
        if (kind == QLatin1String("huge")) {
            // One byte per pixel keeps the picture at 49 million bytes in memory, a quarter of
            // what a 32-bit format would take.
            QImage big(7000, 7000, QImage::Format_Grayscale8);
            big.fill(90);
            QVERIFY(QImageWriter(file, "jpg").write(big));
        } else if (kind == QLatin1String("endless")) {
            // On Unix this makes a symbolic link, and reading through it never reaches an end.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("large")) {
                // The opening bytes of a JPEG, so the start of the file alone does not give it
                // away; resize() then stretches it to 67,108,864 bytes.
                f.write("\xFF\xD8\xFF\xE0");
                QVERIFY(f.resize(64LL * 1024 * 1024));
            } else {
                f.write("questo non \xC3\xA8 un JPEG");
            }
        }
        t.ui.fileAnswer = file;
        // Only boxes raised by the pick itself are to be counted.
        t.ui.boxes.clear();
        t.w->imgFotoClick();
        const QImage shown = t.w->imgFoto->image();
        if (usable) {
            QVERIFY(t.ui.boxes.isEmpty());
            // 7000 pixels a side come down to 1000 already in the view, before anything is stored.
            QCOMPARE(shown.size(), QSize(1000, 1000));
            QVERIFY(shown != t.w->imgBianco->image());
            // Stored at the same sensible size.
            t.w->lblPosizione->setText(QStringLiteral("1"));
            // The logo's file is named after the archive and the position shown. A new card has no
            // position, hence the "1" set by hand above.
            t.w->SalvaLogo();
            QCOMPARE(QImageReader(LogoStore::fileFor(QStringLiteral("Mensa"), QStringLiteral("1"))).size(),
                     QSize(1000, 1000));
        } else {
            // A refused picture leaves the blank logo, with a single warning.
            QCOMPARE(shown, t.w->imgBianco->image());
            QCOMPARE(t.ui.boxes.size(), 1);
            QCOMPARE(t.ui.boxes.first().kind, Ui::BoxKind::Warning);
            QVERIFY2(t.ui.lastText().contains(QStringLiteral("non pu\u00F2 essere utilizzata")), qPrintable(t.ui.lastText()));
        }
    }

    // A logo file that is a link to an endless device is not read for ever:
    // the record shows the blank logo.
    void storedLogoLinkedToADevice()
    {
        WorkstationTest t;
        SchedeProva::accoda(t.archivePath(), SchedeProva::complete(1));
        QVERIFY(QDir().mkpath(LogoStore::folder()));
        // Put in place before the page opens, because opening already looks for the first record's
        // logo.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), LogoStore::fileFor(QStringLiteral("Mensa"), QStringLiteral("1"))));
        t.open();
        t.w->cmdPrimoClick();
        QCOMPARE(t.w->imgFoto->image(), t.w->imgBianco->image());
        // The bad logo must not keep the rest of the record from being shown.
        QCOMPARE(t.w->txtAcquirente->text(), QStringLiteral("Dipendente 1"));
    }
};

QTEST_MAIN(TestLogoPicker)
#include "tst_logopicker.moc"
