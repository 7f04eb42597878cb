// Settings files edited by hand or damaged: binary junk, NUL bytes, no final
// line break, values of megabytes, keys given twice.
#include "text/Cp1252.h"
#include "text/IniProfile.h"
#include "support/TempProgramFolder.h"
#include "support/SchedeProva.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {
// Random bytes without line breaks, so that they stay on the lines they are put.
QByteArray junkLine(int size, quint32 seed)
{
    // A fixed seed yields the same bytes on every run, so a failing row can be repeated.
    QRandomGenerator rng(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    // A CR or LF is drawn again in place, so the result keeps its full size and the 254 other
    // values, NUL included, can all turn up.
    for (char &b : bytes) {
        do
            b = char(rng.bounded(256));
        while (b == '\r' || b == '\n');
    }
    return bytes;
}

// A literal with its NUL bytes.
template <size_t N>
QByteArray raw(const char (&text)[N])
{
    // N counts the closing NUL of the literal, so N - 1 is the length of the text. The length must
    // be passed: built from the pointer alone, the array would end at the first NUL, and a literal
    // that starts with "\0" would come out empty.
    return QByteArray(text, int(N - 1));
}

// Gives 254 bytes in rising order. Among them are '=', '[', ']' and both quote marks, so the
// parser meets its own marks inside the junk.
QByteArray allByteValues()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            bytes.append(char(b));
    return bytes;
}

}

// Each test puts exact bytes into a temporary folder of its own and reaches them by path through
// IniProfile, so decoding, line splitting and lookup are tried together and no row sees the file
// of another.
class TestBadIni : public QObject
{
    Q_OBJECT
private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        const QByteArray junk = junkLine(500, 11);
        QTest::newRow("no final line break") << QByteArray("[Dati Buono]\r\nValore=7,50") << "7,50";
        QTest::newRow("no final line break, LF") << QByteArray("[Dati Buono]\nValore=7,50") << "7,50";
        QTest::newRow("junk lines around") << junk + "\r\n[Dati Buono]\r\n" + junk + "\r\nValore=7,50\r\n" + junk
                                           << "7,50";
        QTest::newRow("every byte value on lines around")
            << allByteValues() + "\r\n[Dati Buono]\r\n" + allByteValues() + "\r\nValore=7,50\r\n" + allByteValues()
            << "7,50";
        QTest::newRow("NUL bytes on other lines")
            << raw("\0\0\0\r\n[Dati Buono]\r\nLuogo=\0\0x\r\nValore=7,50\r\n\0") << "7,50";
        // Blanks and NUL bytes mixed at both ends of a value are expected to go, while the next
        // row keeps a NUL that stands between other characters.
        QTest::newRow("NUL bytes around the value")
            << raw("[Dati Buono]\r\nValore=\0 7,50 \0\r\n") << "7,50";
        // The length 5 is needed here too: without it the expected text would stop at the NUL and
        // be just "7".
        QTest::newRow("NUL inside the value") << raw("[Dati Buono]\r\nValore=7\0,50\r\n")
                                              << QString::fromLatin1("7\0,50", 5);
        // Windows-1252 has no character for 0x81 and 0x8D, which are expected as the control
        // characters of the same number; 0x80 is the euro sign.
        QTest::newRow("undefined code-page bytes") << QByteArray("[Dati Buono]\r\nValore=\x81\x8d\x80\r\n")
                                                   << QString::fromUtf16(u"\u0081\u008D\u20AC");
        QTest::newRow("only junk") << junkLine(4000, 5) << "";
        // A header line without its ']' must still open the section, or the key below it would be
        // lost.
        QTest::newRow("section never closed") << QByteArray("[Dati Buono\r\nValore=7,50\r\n") << "7,50";
        QTest::newRow("key without equals sign") << QByteArray("[Dati Buono]\r\nValore\r\n") << "";
        QTest::newRow("key twice: the first counts")
            << QByteArray("[Dati Buono]\r\nValore=7,50\r\nValore=9,00\r\n") << "7,50";
        // A key with an empty value counts as found, so the search must not go on to 9,00.
        QTest::newRow("key twice, first empty")
            << QByteArray("[Dati Buono]\r\nValore=\r\nValore=9,00\r\n") << "";
        QTest::newRow("key twice in other case")
            << QByteArray("[Dati Buono]\r\nvalore=7,50\r\nVALORE=9,00\r\n") << "7,50";
        QTest::newRow("key in another section first")
            << QByteArray("[Altro]\r\nValore=1,00\r\n[Dati Buono]\r\nValore=7,50\r\n") << "7,50";
        QTest::newRow("CR line breaks") << QByteArray("[Dati Buono]\rValore=7,50\r") << "7,50";
        QTest::newRow("unmatched quote kept") << QByteArray("[Dati Buono]\r\nValore=\"7,50\r\n") << "\"7,50";
    }
    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("Mensa.ini"));
        QVERIFY(SchedeProva::scriviFile(path, content));
        QCOMPARE(IniProfile::readString(path, QStringLiteral("Dati Buono"), QStringLiteral("Valore")), expected);
    }

    void hugeValues_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<bool>("finalBreak");
        // One character over the limit of 2047, the smallest size that has to be cut.
        QTest::newRow("2048") << 2048 << false << true;
        QTest::newRow("1 MB") << (1 << 20) << false << true;
        QTest::newRow("8 MB, no final break") << (8 << 20) << false << false;
        // The quotes must come off before the cut. Cut first, the value would lose its closing
        // quote, and the opening one would then be kept as unmatched.
        QTest::newRow("4 MB quoted") << (4 << 20) << true << true;
    }
    // At most 2047 characters are read; the keys after it still read.
    void hugeValues()
    {
        QFETCH(int, size);
        QFETCH(bool, quoted);
        QFETCH(bool, finalBreak);
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("Mensa.ini"));
        QByteArray value(size, 'x');
        // Puts a changing letter at every 1000th position. The marks 'a', 'b' and 'c' at 0, 1000
        // and 2000 fall within the 2047 characters read, so a piece taken from a wrong offset does
        // not compare equal.
        for (int i = 0; i < size; i += 1000)
            value[i] = char('a' + (i / 1000) % 26);
        const QByteArray stored = quoted ? '"' + value + '"' : value;
        QByteArray content = "[Dati Buono]\r\nLuogo=" + stored + "\r\nValore=7,50";
        if (finalBreak)
            content += "\r\n";
        QVERIFY(SchedeProva::scriviFile(path, content));
        const QString luogo = IniProfile::readString(path, QStringLiteral("Dati Buono"), QStringLiteral("Luogo"));
        QCOMPARE(luogo.size(), IniProfile::kMaxValueLength);
        QCOMPARE(luogo, QString::fromLatin1(value.left(IniProfile::kMaxValueLength)));
        // Valore stands behind the long line, so it reads correctly only if the rest of that line
        // is skipped and not taken for lines of its own.
        QCOMPARE(IniProfile::readString(path, QStringLiteral("Dati Buono"), QStringLiteral("Valore")),
                 QStringLiteral("7,50"));
    }

    // Writing a key given twice changes the one that is read; the junk of
    // other lines stays byte for byte.
    void writeKeepsJunkAndFirstKey()
    {
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("Mensa.ini"));
        const QByteArray junk = allByteValues();
        QVERIFY(SchedeProva::scriviFile(path, junk + "\r\n[Dati Buono]\r\nValore=7,50\r\nValore=9,00\r\n" + junk));
        IniProfile::writeString(path, QStringLiteral("Dati Buono"), QStringLiteral("Valore"), QStringLiteral("8,00"));
        QCOMPARE(IniProfile::readString(path, QStringLiteral("Dati Buono"), QStringLiteral("Valore")),
                 QStringLiteral("8,00"));
        // Just the first Valore line differs. The last junk line had no line break and gains one,
        // as the rewritten file ends in CR LF.
        QCOMPARE(SchedeProva::contenuto(path),
                 junk + "\r\n[Dati Buono]\r\nValore=8,00\r\nValore=9,00\r\n" + junk + "\r\n");
    }

    // A file that is one unbroken run of junk gains the section at its end.
    void writeIntoJunk()
    {
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("Mensa.ini"));
        // With no line break in the junk, the write has to end that line itself before the section
        // header can start on a new one.
        const QByteArray junk = junkLine(3000, 9);
        QVERIFY(SchedeProva::scriviFile(path, junk));
        IniProfile::writeString(path, QStringLiteral("Dati Buono"), QStringLiteral("Valore"), QStringLiteral("8,00"));
        QCOMPARE(IniProfile::readString(path, QStringLiteral("Dati Buono"), QStringLiteral("Valore")),
                 QStringLiteral("8,00"));
        QVERIFY(SchedeProva::contenuto(path).startsWith(junk + "\r\n"));
    }
};

// Runs with a QCoreApplication and no GUI. The moc output is included below because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestBadIni)
#include "tst_badini.moc"
