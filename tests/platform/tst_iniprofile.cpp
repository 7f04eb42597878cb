/*
 * Pins down how settings text is looked up and rewritten. The lookup and applyWrites tests work on
 * strings alone, while the others go through readString, writeString and writeStrings on files in
 * a temporary folder and compare the stored bytes. Lookups ignore case and outer blanks; writes
 * give CR LF line ends, keep unrelated lines and throw IoError when refused or failed, leaving the
 * old content in place.
 */
#include "text/Cp1252.h"
#include "platform/Errors.h"
#include "text/IniProfile.h"
#include "support/SchedeProva.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestIniProfile : public QObject
{
    Q_OBJECT
private slots:
    void lookupRules_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // One text serves most rows. Inizio stands in both sections with different values, so a
        // lookup that ignored the section would show up.
        const QString file = QStringLiteral("[Dati Buono]\r\nInizio=01/09/2024\r\n  Valore  =  7,50  \r\n"
                                            "Luogo=\"Bar Roma\"\r\nCondizioni='No alcolici'\r\nMezzo=\"aperto\r\n"
                                            "[Altro]\r\nInizio=x\r\n");
        QTest::newRow("plain") << file << "Dati Buono" << "Inizio" << "01/09/2024";
        QTest::newRow("section case") << file << "DATI buono" << "inizio" << "01/09/2024";
        QTest::newRow("blanks around") << file << "Dati Buono" << "Valore" << "7,50";
        QTest::newRow("double quotes") << file << "Dati Buono" << "Luogo" << "Bar Roma";
        QTest::newRow("single quotes") << file << "Dati Buono" << "Condizioni" << "No alcolici";
        // A single quote mark at one end is part of the value; only a matching pair is removed.
        QTest::newRow("unmatched quote kept") << file << "Dati Buono" << "Mezzo" << "\"aperto";
        QTest::newRow("other section") << file << "Altro" << "Inizio" << "x";
        QTest::newRow("missing key") << file << "Dati Buono" << "Scadenza" << "";
        // Valore exists under Dati Buono, so this row also shows that a missing section does not
        // fall back to another one.
        QTest::newRow("missing section") << file << "Accesso" << "Valore" << "";
        QTest::newRow("LF lines") << QStringLiteral("[A]\nk=v\n") << "A" << "k" << "v";
        // Blanks inside the brackets do not count: "[ A ]" is found as "a".
        QTest::newRow("blank section header") << QStringLiteral("[ A ]\r\nk=v") << "a" << "K" << "v";
    }
    void lookupRules()
    {
        QFETCH(QString, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(IniProfile::lookup(content, section, key), expected);
    }

    void longValueIsCut()
    {
        const QString value(3000, QLatin1Char('x'));
        // The text is cut to its first 2047 characters and the call still succeeds; a long value
        // is no error for the reader.
        QCOMPARE(IniProfile::lookup(QStringLiteral("[S]\r\nk=") + value, QStringLiteral("S"), QStringLiteral("k")).size(),
                 2047);
    }

    void missingFileReadsEmpty()
    {
        QTemporaryDir dir;
        const QString v = IniProfile::readString(dir.filePath(QStringLiteral("none.ini")), QStringLiteral("A"),
                                                 QStringLiteral("b"));
        QVERIFY(v.isEmpty());
        // isEmpty() is true for a null string as well, so this second check is what tells the two
        // apart.
        QVERIFY(!v.isNull());
    }

    void newFileHasSectionThenKeysInOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mensa.ini"));
        // The file does not exist yet. The null value of Scadenza must still write its line, as
        // "Scadenza=", and the accented letter must be stored as the single byte 0xE0, not as
        // UTF-8.
        IniProfile::writeStrings(path, QStringLiteral("Dati Buono"),
                                 {{QStringLiteral("Inizio"), QStringLiteral("01/09/2024")},
                                  {QStringLiteral("Scadenza"), QString()},
                                  {QStringLiteral("Luogo"), QStringLiteral("Citt\u00E0")}});
        QCOMPARE(SchedeProva::contenuto(path),
                 QByteArray("[Dati Buono]\r\nInizio=01/09/2024\r\nScadenza=\r\nLuogo=Citt\xE0\r\n"));
    }

    void writeKeepsOtherLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.ini"));
        // The input has bare LF line ends; the first write already turns them all into CR LF.
        QVERIFY(SchedeProva::scriviFile(path, "; commento\n[Accesso]\nValore=AB\nAltro=1\n\n[Dati Buono]\nvalore=3\n"));
        // Section and key are matched without regard to case. The header keeps its spelling, but
        // the key line is written anew with the caller's, so "Valore=AB" becomes "VALORE=CD".
        IniProfile::writeString(path, QStringLiteral("accesso"), QStringLiteral("VALORE"), QStringLiteral("CD"));
        IniProfile::writeString(path, QStringLiteral("Dati Buono"), QStringLiteral("Luogo"), QStringLiteral("Bar"));
        // A section not yet in the file goes to the end, set off by a blank line.
        IniProfile::writeString(path, QStringLiteral("Nuova"), QStringLiteral("k"), QStringLiteral("v"));
        QCOMPARE(SchedeProva::contenuto(path),
                 QByteArray("; commento\r\n[Accesso]\r\nVALORE=CD\r\nAltro=1\r\n\r\n"
                            "[Dati Buono]\r\nvalore=3\r\nLuogo=Bar\r\n\r\n[Nuova]\r\nk=v\r\n"));
        QCOMPARE(IniProfile::readString(path, QStringLiteral("ACCESSO"), QStringLiteral("valore")), QStringLiteral("CD"));
    }

    void keyAddedAtEndOfItsSection()
    {
        // The new key goes above the blank line that closes [A]. Placed after it, the key would
        // still belong to [A] but stand right against the header of [B].
        const QString out = IniProfile::applyWrites(QStringLiteral("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"), QStringLiteral("A"),
                                                     {{QStringLiteral("z"), QStringLiteral("3")}});
        QCOMPARE(out, QStringLiteral("[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"));
    }

    // A value with a line break would write lines of its own: it is refused
    // and the file stays as it was.
    void lineBreakInValueRefused_data()
    {
        QTest::addColumn<QString>("value");
        // Written as it is, this value would put a second Condizioni line above the real one, and
        // since the first of two equal keys counts, it would replace "Solo pranzo" for readers.
        QTest::newRow("CR LF") << QStringLiteral("Bar\r\nCondizioni=HACK");
        QTest::newRow("LF") << QStringLiteral("Bar\nValore=999");
        // A lone CR must be refused too, because the reader takes it as a line break.
        QTest::newRow("CR") << QStringLiteral("Bar\r[Altro]");
    }
    void lineBreakInValueRefused()
    {
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mensa.ini"));
        const QByteArray before("[Dati Buono]\r\nLuogo=Bar\r\nCondizioni=Solo pranzo\r\n");
        QVERIFY(SchedeProva::scriviFile(path, before));
        // The valid Valore pair comes first on purpose: the unchanged file below shows that one
        // bad value stops the whole batch, with nothing written for the pairs before it.
        QVERIFY_THROWS_EXCEPTION(IoError, IniProfile::writeStrings(path, QStringLiteral("Dati Buono"),
                                                                   {{QStringLiteral("Valore"), QStringLiteral("7,50")},
                                                                    {QStringLiteral("Luogo"), value}}));
        QCOMPARE(SchedeProva::contenuto(path), before);
    }

    void failedWriteLeavesFileWhole()
    {
        QTemporaryDir dir;
        // A folder in place of the file: the write must fail and leave the folder.
        const QString path = dir.filePath(QStringLiteral("blocked.ini"));
        // A folder bearing the file's name blocks the write whatever the rights of the user
        // running the test.
        QVERIFY(QDir().mkpath(path));
        QVERIFY_THROWS_EXCEPTION(IoError, IniProfile::writeString(path, QStringLiteral("A"), QStringLiteral("b"),
                                                                  QStringLiteral("c")));
        // A path through a regular file cannot be written either.
        const QString plain = dir.filePath(QStringLiteral("plain"));
        QVERIFY(SchedeProva::scriviFile(plain, "x"));
        QVERIFY_THROWS_EXCEPTION(IoError, IniProfile::writeString(plain + QStringLiteral("/y.ini"), QStringLiteral("A"),
                                                                  QStringLiteral("b"), QStringLiteral("c")));
        // The regular file used as if it were a folder must keep its single byte.
        QCOMPARE(SchedeProva::contenuto(plain), QByteArray("x"));
    }
};

// No application object is created; these tests need no event loop, just strings and files.
QTEST_APPLESS_MAIN(TestIniProfile)
#include "tst_iniprofile.moc"
