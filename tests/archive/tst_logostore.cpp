/*
 * Saves and loads logos in a temporary program folder and checks the file name, the JPEG format,
 * the flattening of transparency and the false results on failure. Each test creates its
 * TempProgramFolder first, because the store resolves its paths inside it.
 */
#include "archive/LogoStore.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTest>

class TestLogoStore : public QObject
{
    Q_OBJECT
private slots:
    void fileNameJoinsTrimmedParts()
    {
        // Both parts lose their outer blanks: " Uffici " and " 3" give Uffici_Foto_3.jpg. The
        // expected path adds no separator after folder.path(), which already ends with one.
        TempProgramFolder folder;
        QCOMPARE(LogoStore::fileFor(QStringLiteral(" Uffici "), QStringLiteral(" 3")),
                 folder.path() + QStringLiteral("Logo_Ditta") + QDir::separator() + QStringLiteral("Uffici_Foto_3.jpg"));
    }

    void savedLogoIsJpegAndLoadsBack()
    {
        TempProgramFolder folder;
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        // Paints columns 0 to 19 blue and leaves 20 to 39 transparent. The pixels checked later, x
        // = 5 and x = 35, lie well away from the edge at 20, where JPEG compression mixes colours.
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 20; ++y)
                picture.setPixelColor(x, y, Qt::blue);
        // The folder must not exist yet, so that the save is shown to create it.
        QVERIFY(!QDir(folder.file(QStringLiteral("Logo_Ditta"))).exists());
        QVERIFY(LogoStore::save(QStringLiteral("Uffici"), QStringLiteral("3"), picture));
        const QString file = folder.file(QStringLiteral("Logo_Ditta/Uffici_Foto_3.jpg"));
        QCOMPARE(QImageReader(file).format(), QByteArray("jpeg"));
        QImage back;
        QVERIFY(LogoStore::load(QStringLiteral("Uffici"), QStringLiteral("3"), &back));
        QCOMPARE(back.size(), QSize(40, 20));
        // The transparent half was flattened onto white, not black.
        QVERIFY(back.pixelColor(35, 10).lightness() > 240);
        // JPEG is lossy, so colours are checked against a threshold and not for equality.
        QVERIFY(back.pixelColor(5, 10).blue() > 200);
    }

    void failuresReportFalse_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("not a picture") << "garbage";
        QTest::newRow("folder blocked by a file") << "blocked";
    }
    void failuresReportFalse()
    {
        QFETCH(QString, kind);
        TempProgramFolder folder;
        QImage out;
        if (kind == QLatin1String("garbage")) {
            QDir().mkpath(folder.file(QStringLiteral("Logo_Ditta")));
            // The file object ends with this block, which flushes and closes it before the load
            // below.
            QFile f(folder.file(QStringLiteral("Logo_Ditta/A_Foto_1.jpg")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a jpeg");
        } else if (kind == QLatin1String("blocked")) {
            // A plain file takes the folder's name, so the folder cannot be made and the save must
            // return false.
            QFile f(folder.file(QStringLiteral("Logo_Ditta")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QImage img(4, 4, QImage::Format_RGB32);
            img.fill(Qt::red);
            QVERIFY(!LogoStore::save(QStringLiteral("A"), QStringLiteral("1"), img));
        }
        // The "missing" row comes here with no setup. In all three cases the output image must
        // stay null.
        QVERIFY(!LogoStore::load(QStringLiteral("A"), QStringLiteral("1"), &out));
        QVERIFY(out.isNull());
    }
};

QTEST_GUILESS_MAIN(TestLogoStore)
#include "tst_logostore.moc"
