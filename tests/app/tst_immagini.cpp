/*
 * Checks the program's pictures from two sides. One test reads the C++ sources, collects each
 * quoted resource path with an images folder in it and asks whether that resource exists. The
 * other walks the resources themselves and decodes each picture found there, named in the code or
 * not. They share no state, so either can run alone.
 */
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QtTest>

// Every picture the program names must be in its resources and readable:
// a picture moved to another folder, or a broken file, otherwise shows as an
// empty button without any error.
class TestImmagini : public QObject
{
    Q_OBJECT
private slots:
    void ogniImmagineNominataEsiste();
    void ogniImmagineSiLegge();
};

namespace {
bool leggibile(const QString &resource)
{
    // SVG files go to the SVG renderer directly, so the answer does not depend on an image plugin
    // for that format.
    if (resource.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        return QSvgRenderer(resource).isValid();
    return !QImageReader(resource).read().isNull();
}
}

void TestImmagini::ogniImmagineNominataEsiste()
{
    const QString sorgenti = QStringLiteral(VELMORA_SOURCE_DIR);
    // The capture leaves out the colon, which is put back below. Excluding % skips names completed
    // at run time, which cannot be looked up as they stand.
    const QRegularExpression nome(QStringLiteral("\":(/[a-z_]+/images/[^\"%]+)\""));
    QSet<QString> nominate;
    QDirIterator it(sorgenti, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relativo = path.mid(sorgenti.size() + 1);
        // The tests must stay out: this file names icona.svg itself, which would satisfy the
        // closing check without any program source being read.
        if (relativo.startsWith(QLatin1String("tests/")) || relativo.startsWith(QLatin1String("build"))
            || relativo.contains(QLatin1String("/build")))
            continue;
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QString testo = QString::fromUtf8(file.readAll());
        for (auto m = nome.globalMatch(testo); m.hasNext();) {
            const QString risorsa = QLatin1Char(':') + m.next().captured(1);
            nominate.insert(risorsa);
            QVERIFY2(QFile::exists(risorsa), qPrintable(relativo + QLatin1String(" names ") + risorsa));
        }
    }
    // The scan itself must have found the program's pictures.
    QVERIFY(nominate.contains(QStringLiteral(":/app/images/icona.svg")));
}

void TestImmagini::ogniImmagineSiLegge()
{
    QStringList illeggibili;
    bool trovate = false;
    QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString risorsa = it.next();
        if (!risorsa.contains(QLatin1String("/images/")))
            continue;
        trovate = true;
        // Failures are gathered, so one run lists each unreadable picture.
        if (!leggibile(risorsa))
            illeggibili << risorsa;
    }
    QVERIFY(trovate);
    QVERIFY2(illeggibili.isEmpty(), qPrintable(illeggibili.join(QLatin1String(", "))));
}

QTEST_MAIN(TestImmagini)
#include "tst_immagini.moc"
